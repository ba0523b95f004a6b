// Which DOS multitasker the local tools run under, and how they give the rest
// of a time slice back to it.
//
// The checks go through a small probe of the machine's services, so that the
// choice can be tested against any answers a machine might give. The host
// probe (multitasker_posix.cpp) answers as a machine with no DOS multitasker;
// there being no DOS either, it names the host system instead of DOS.
#pragma once

#include <cstdint>
#include <string>

enum class MultitaskerKind : std::int16_t {
  dos = 0,          // plain DOS
  os2_dos = 1,      // DOS box of OS/2
  desqview = 2,     // DESQview
  windows_std = 3,  // Windows in standard mode
  windows_386 = 4,  // Windows in 386 enhanced mode
};

constexpr int MultitaskerKindCount = 5;

/// Display names, indexed by MultitaskerKind.
inline constexpr const char* multitasker_names[MultitaskerKindCount] = {
    "DOS", "OS/2 DOS", "DESQview", "Windows Std", "Windows 386",
};

/// Bits of MultitaskerState::found, one per environment.
enum MultitaskerFoundBit : std::uint16_t {
  FoundDos = 1,
  FoundOs2 = 2,
  FoundDesqview = 4,
  FoundWindowsStd = 8,
  FoundWindows386 = 16,
};

struct MultitaskerVersion {
  std::int16_t major = 0;
  std::int16_t minor = 0;
};

/// What the system reports as its DOS version (DOS function 30h). Where there
/// is no DOS, `host_name` names the system that stands in for it and the
/// numbers are that system's release; the OS/2 rule then does not apply.
struct SystemVersion {
  std::uint8_t major = 0;
  std::uint8_t minor = 0;
  std::string host_name;  // empty under DOS
};

/// DESQview's answer to INT 21h AX=2B01h: AL, then BH.BL as its version.
struct DesqviewAnswer {
  std::uint8_t al = 0xFF;
  std::uint8_t bh = 0;
  std::uint8_t bl = 0;
};

/// The ways of giving a time slice back.
enum class ReleaseCall {
  none,
  int2f_1680,  // INT 2Fh AX=1680h: Windows, OS/2
  int15_1000,  // INT 15h AX=1000h: DESQview
  host_yield,  // the host system's scheduler (no DOS here)
};

/// The machine services detection needs. Each call is made at most once per
/// detection.
class MultitaskerProbe {
 public:
  virtual ~MultitaskerProbe() = default;
  virtual SystemVersion dos_version() = 0;
  /// INT 2Fh with AX=4680h; returns AX.
  virtual std::uint16_t int2f_4680() = 0;
  /// INT 2Fh with AX=1600h; returns AX (AL in the low byte, AH in the high).
  virtual std::uint16_t int2f_1600() = 0;
  /// INT 21h with AX=2B01h, CX=4445h, DX=5351h ("DESQ").
  virtual DesqviewAnswer int21_2b01() = 0;
  /// Makes a release call; its result is not looked at.
  virtual void release(ReleaseCall call) = 0;
};

/// The program-wide detection result.
struct MultitaskerState {
  MultitaskerKind current = MultitaskerKind::dos;
  std::uint16_t found = 0;  // MultitaskerFoundBit values
  // The pair of every environment found, chosen or not; 0.0 for the others.
  MultitaskerVersion multitasker_versions[MultitaskerKindCount] = {};
  std::string host_name;  // set when there is no DOS (see SystemVersion)
};

/// Runs the checks against `probe` and fills `state` from nothing.
void detect_multitasker(MultitaskerProbe& probe, MultitaskerState& state);

/// The call that gives a slice back under `state`; none for plain DOS.
ReleaseCall release_call_for(const MultitaskerState& state);

/// Gives the rest of the current time slice back as `state` says.
void release_time_slice(MultitaskerProbe& probe, const MultitaskerState& state);

/// The display name of the current environment: the host's name where there
/// is no DOS.
std::string multitasker_display_name(const MultitaskerState& state);

/// "\n\r \376 Running Under %s %d.%d" for `state`.
std::string running_under_line(const MultitaskerState& state);

// The program-wide forms, on the host probe. detect_multitasker is called
// once, first of all; before it the state is plain DOS 0.0 and
// release_time_slice does nothing.
void detect_multitasker();
void release_time_slice();
std::string running_under_line();
const MultitaskerState& multitasker_state();

/// The probe of this machine.
MultitaskerProbe& host_multitasker_probe();
