// The choice of multitasker from the answers of the machine's services.
#include "common/multitasker.h"

#include <cstdio>

namespace {

// The enum's value serves as index into both the versions and the display names, so a new kind
// must keep the three in step.
int index_of(MultitaskerKind kind) {
  return static_cast<int>(kind);
}

// Notes an environment and its version without choosing it; the choice waits until all checks are
// done.
void mark_found(MultitaskerState& state, MultitaskerKind kind, std::uint16_t bit, int major,
                int minor) {
  state.found |= bit;
  state.multitasker_versions[index_of(kind)] = {static_cast<std::int16_t>(major),
                                                static_cast<std::int16_t>(minor)};
}

MultitaskerState program_state;
bool program_detected = false;

}  // namespace

// The state is reset first, so a repeated detection keeps nothing of the previous one.
void detect_multitasker(MultitaskerProbe& probe, MultitaskerState& state) {
  state = MultitaskerState{};

  SystemVersion version = probe.dos_version();
  // The host name is tested before the numbers, because a host release of 10 or more would
  // otherwise be taken for OS/2.
  if (!version.host_name.empty()) {
    state.host_name = version.host_name;
    mark_found(state, MultitaskerKind::dos, FoundDos, version.major, version.minor);
  } else if (version.major < 10) {
    mark_found(state, MultitaskerKind::dos, FoundDos, version.major, version.minor);
  } else {
    // OS/2 reports its own version times ten: 20.10 is OS/2 2.10.
    mark_found(state, MultitaskerKind::os2_dos, FoundOs2, version.major / 10, version.minor);
  }

  // Zero means standard mode. The enhanced-mode check is then skipped, so the two Windows bits are
  // not set together. This call returns no version, hence the fixed 3.0.
  if (probe.int2f_4680() == 0) {
    mark_found(state, MultitaskerKind::windows_std, FoundWindowsStd, 3, 0);
  } else {
    // AL holds the major version and AH the minor: AX = 0A03h gives 3.10. AL of 00h or 80h means
    // that enhanced mode is not running.
    std::uint16_t ax = probe.int2f_1600();
    std::uint8_t al = static_cast<std::uint8_t>(ax & 0xFF);
    std::uint8_t ah = static_cast<std::uint8_t>(ax >> 8);
    // 01h and FFh are Windows/386 2.x, which has no time-slice release.
    if (al != 0x00 && al != 0x01 && al != 0x80 && al != 0xFF)
      mark_found(state, MultitaskerKind::windows_386, FoundWindows386, al, ah);
  }

  DesqviewAnswer dv = probe.int21_2b01();
  // FFh is how DOS rejects an invalid date, so it means that no DESQview took the call.
  if (dv.al != 0xFF) mark_found(state, MultitaskerKind::desqview, FoundDesqview, dv.bh, dv.bl);

  // Lowest priority first, each one found overriding the one before.
  struct Rank {
    std::uint16_t bit;
    MultitaskerKind kind;
  };
  // The order of this table is the priority. With DOS, enhanced-mode Windows and DESQview all
  // found, current passes through each and ends as DESQview.
  static constexpr Rank ranks[] = {
      {FoundDos, MultitaskerKind::dos},
      {FoundWindowsStd, MultitaskerKind::windows_std},
      {FoundWindows386, MultitaskerKind::windows_386},
      {FoundDesqview, MultitaskerKind::desqview},
      {FoundOs2, MultitaskerKind::os2_dos},
  };
  for (const Rank& rank : ranks)
    if (state.found & rank.bit) state.current = rank.kind;
}

ReleaseCall release_call_for(const MultitaskerState& state) {
  switch (state.current) {
    case MultitaskerKind::dos:
      // Plain DOS has nothing to yield to, while a named host shares the same kind but does have a
      // scheduler.
      return state.host_name.empty() ? ReleaseCall::none : ReleaseCall::host_yield;
    case MultitaskerKind::desqview:
      return ReleaseCall::int15_1000;
    case MultitaskerKind::os2_dos:
    case MultitaskerKind::windows_std:
    case MultitaskerKind::windows_386:
      return ReleaseCall::int2f_1680;
  }
  return ReleaseCall::none;
}

void release_time_slice(MultitaskerProbe& probe, const MultitaskerState& state) {
  ReleaseCall call = release_call_for(state);
  if (call != ReleaseCall::none) probe.release(call);
}

std::string multitasker_display_name(const MultitaskerState& state) {
  if (state.current == MultitaskerKind::dos && !state.host_name.empty()) return state.host_name;
  return multitasker_names[index_of(state.current)];
}

std::string running_under_line(const MultitaskerState& state) {
  // The version is that of the chosen environment; those of others found stay in the state but are
  // not shown.
  const MultitaskerVersion& version = state.multitasker_versions[index_of(state.current)];
  std::string name = multitasker_display_name(state);
  // A host name too long for the buffer is cut by snprintf, which still ends the line with a NUL.
  char line[128];
  std::snprintf(line, sizeof line, "\n\r \376 Running Under %s %d.%d", name.c_str(), version.major,
                version.minor);
  return line;
}

void detect_multitasker() {
  detect_multitasker(host_multitasker_probe(), program_state);
  program_detected = true;
}

void release_time_slice() {
  // Until detection has run, the probe is not touched.
  if (program_detected) release_time_slice(host_multitasker_probe(), program_state);
}

std::string running_under_line() {
  return running_under_line(program_state);
}

// The reference is to the live state, so a later detection shows through it.
const MultitaskerState& multitasker_state() {
  return program_state;
}
