/*
 * Checks which environment detection settles on, the line shown for it and the call that gives a
 * time slice back. Three tests use a simulated probe whose answers are plain fields and which
 * records what it is asked; the last goes through the real host and compares the result with
 * uname(). Where detection runs, the answers must be in place first: detect_multitasker() turns
 * them into a MultitaskerState, and the line and the release call are then checked from that
 * state.
 */
#include "common/multitasker.h"

#include <gtest/gtest.h>
#include <sys/utsname.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

// Answers as a machine would, and remembers what was asked of it.
class SimulatedProbe : public MultitaskerProbe {
 public:
  SystemVersion version;
  // The call number itself coming back in AX means nobody took the call; the Windows standard case
  // puts 0x0000 here instead.
  std::uint16_t ax_4680 = 0x4680;  // registers unchanged: nobody answered
  std::uint16_t ax_1600 = 0x1600;
  DesqviewAnswer desqview;  // AL = FFh: not there
  // Shows whether the 1600h question was put at all, which the detected kind alone cannot tell.
  bool asked_1600 = false;
  // Keeps every call in order, repeats included, so a second or an unwanted release makes the
  // comparison fail.
  std::vector<ReleaseCall> released;

  SystemVersion dos_version() override { return version; }
  std::uint16_t int2f_4680() override { return ax_4680; }
  std::uint16_t int2f_1600() override {
    asked_1600 = true;
    return ax_1600;
  }
  DesqviewAnswer int21_2b01() override { return desqview; }
  void release(ReleaseCall call) override { released.push_back(call); }
};

// The major version sits in the low byte and the minor in the high byte: 0x0A03 gives 3 and 10,
// shown as "3.10".
constexpr std::uint16_t Windows31Enhanced = 0x0A03;  // AH 10, AL 3
// AL is 00h and so differs from the FFh of an absent DESQview; 2 and 42 appear in the line as
// "2.42".
constexpr DesqviewAnswer Desqview242 = {0x00, 2, 42};

// One simulated machine: the answers its probe gives, followed by what detection, the line and the
// release must make of them.
struct Case {
  const char* name;
  // An empty third value stands for a real DOS. There a major of 20 or 10 means OS/2 and is shown
  // divided by ten, so {20, 30} reads "2.30"; with a host name the numbers are shown as they are.
  SystemVersion version;
  std::uint16_t ax_4680;
  std::uint16_t ax_1600;
  DesqviewAnswer desqview;
  MultitaskerKind kind;
  // Flags for everything that was found, while `kind` is the single winner: under OS/2 with
  // Windows and DESQview present, three flags are set but the kind is os2_dos.
  std::uint16_t found;
  const char* line;
  bool asks_1600;
  // ReleaseCall::none means that the probe must not be called, not that it is called with none.
  ReleaseCall release;
};

const Case cases[] = {
    {"plain DOS 6.22",
     {6, 22, ""},
     0x4680,
     0x1600,
     {},
     MultitaskerKind::dos,
     FoundDos,
     "\n\r \376 Running Under DOS 6.22",
     true,
     ReleaseCall::none},
    {"OS/2 2.30 alone",
     {20, 30, ""},
     0x4680,
     0x1600,
     {},
     MultitaskerKind::os2_dos,
     FoundOs2,
     "\n\r \376 Running Under OS/2 DOS 2.30",
     true,
     ReleaseCall::int2f_1680},
    {"OS/2 wins over DESQview and Windows",
     {20, 30, ""},
     0x4680,
     Windows31Enhanced,
     Desqview242,
     MultitaskerKind::os2_dos,
     FoundOs2 | FoundWindows386 | FoundDesqview,
     "\n\r \376 Running Under OS/2 DOS 2.30",
     true,
     ReleaseCall::int2f_1680},
    {"OS/2 1.x",
     {10, 0, ""},
     0x4680,
     0x1600,
     {},
     MultitaskerKind::os2_dos,
     FoundOs2,
     "\n\r \376 Running Under OS/2 DOS 1.0",
     true,
     ReleaseCall::int2f_1680},
    {"DESQview over Windows 386",
     {6, 22, ""},
     0x4680,
     Windows31Enhanced,
     Desqview242,
     MultitaskerKind::desqview,
     FoundDos | FoundWindows386 | FoundDesqview,
     "\n\r \376 Running Under DESQview 2.42",
     true,
     ReleaseCall::int15_1000},
    {"DESQview alone",
     {5, 0, ""},
     0x4680,
     0x1600,
     Desqview242,
     MultitaskerKind::desqview,
     FoundDos | FoundDesqview,
     "\n\r \376 Running Under DESQview 2.42",
     true,
     ReleaseCall::int15_1000},
    {"Windows 3.1 enhanced",
     {6, 22, ""},
     0x4680,
     Windows31Enhanced,
     {},
     MultitaskerKind::windows_386,
     FoundDos | FoundWindows386,
     "\n\r \376 Running Under Windows 386 3.10",
     true,
     ReleaseCall::int2f_1680},
    // 1600h would answer too, but standard mode is never asked about it.
    {"Windows standard",
     {6, 22, ""},
     0x0000,
     Windows31Enhanced,
     {},
     MultitaskerKind::windows_std,
     FoundDos | FoundWindowsStd,
     "\n\r \376 Running Under Windows Std 3.0",
     false,
     ReleaseCall::int2f_1680},
    {"1600h AL 01h is Windows/386 2.x",
     {6, 22, ""},
     0x4680,
     0x0201,
     {},
     MultitaskerKind::dos,
     FoundDos,
     "\n\r \376 Running Under DOS 6.22",
     true,
     ReleaseCall::none},
    {"1600h AL FFh is Windows/386 2.x",
     {6, 22, ""},
     0x4680,
     0x02FF,
     {},
     MultitaskerKind::dos,
     FoundDos,
     "\n\r \376 Running Under DOS 6.22",
     true,
     ReleaseCall::none},
    {"1600h AL 80h is no Windows",
     {6, 22, ""},
     0x4680,
     0x0080,
     {},
     MultitaskerKind::dos,
     FoundDos,
     "\n\r \376 Running Under DOS 6.22",
     true,
     ReleaseCall::none},
    {"host without DOS",
     {6, 1, "Linux"},
     0x4680,
     0x1600,
     {},
     MultitaskerKind::dos,
     FoundDos,
     "\n\r \376 Running Under Linux 6.1",
     true,
     ReleaseCall::host_yield},
    // A host release of 10 or more is not taken for OS/2.
    {"host release 14.0",
     {14, 0, "FreeBSD"},
     0x4680,
     0x1600,
     {},
     MultitaskerKind::dos,
     FoundDos,
     "\n\r \376 Running Under FreeBSD 14.0",
     true,
     ReleaseCall::host_yield},
};

}  // namespace

TEST(Multitasker, ChoosesByPriorityAndReleasesAccordingly) {
  // One state for every case: detection must start afresh each time.
  MultitaskerState state;
  for (const Case& c : cases) {
    // A new probe for each case, so asked_1600 and released hold nothing from the case before.
    SimulatedProbe probe;
    probe.version = c.version;
    probe.ax_4680 = c.ax_4680;
    probe.ax_1600 = c.ax_1600;
    probe.desqview = c.desqview;

    detect_multitasker(probe, state);
    EXPECT_EQ(state.current, c.kind) << c.name;
    // Flags left over in the shared state would show here: the case that finds OS/2, Windows and
    // DESQview is followed by OS/2 1.x, which must report FoundOs2 alone.
    EXPECT_EQ(state.found, c.found) << c.name;
    EXPECT_EQ(running_under_line(state), c.line) << c.name;
    EXPECT_EQ(probe.asked_1600, c.asks_1600) << c.name;

    release_time_slice(probe, state);
    std::vector<ReleaseCall> expected;
    // For none the list stays empty, so the comparison below demands that no call was made.
    if (c.release != ReleaseCall::none) expected.push_back(c.release);
    EXPECT_EQ(probe.released, expected) << c.name;
  }
}

TEST(Multitasker, FillsThePairOfEveryEnvironmentFound) {
  SimulatedProbe probe;
  probe.version = {6, 22, ""};
  // ax_4680 keeps its default of "nobody answered", so the 1600h answer decides and standard mode
  // stays unfound.
  probe.ax_1600 = Windows31Enhanced;
  probe.desqview = Desqview242;
  MultitaskerState state;
  detect_multitasker(probe, state);

  // The array is indexed by the kind's number; each environment found has its own pair, even when
  // another one wins.
  const MultitaskerVersion* v = state.multitasker_versions;
  EXPECT_EQ(v[int(MultitaskerKind::dos)].major, 6);
  EXPECT_EQ(v[int(MultitaskerKind::dos)].minor, 22);
  EXPECT_EQ(v[int(MultitaskerKind::windows_386)].major, 3);
  EXPECT_EQ(v[int(MultitaskerKind::windows_386)].minor, 10);
  EXPECT_EQ(v[int(MultitaskerKind::desqview)].major, 2);
  EXPECT_EQ(v[int(MultitaskerKind::desqview)].minor, 42);
  // Environments that were not found keep a major of 0.
  EXPECT_EQ(v[int(MultitaskerKind::os2_dos)].major, 0);
  EXPECT_EQ(v[int(MultitaskerKind::windows_std)].major, 0);
}

TEST(Multitasker, ReleaseBeforeDetectionDoesNothing) {
  SimulatedProbe probe;
  // A state that never went through detection holds no release call to make, so the probe must
  // stay untouched.
  release_time_slice(probe, MultitaskerState{});
  EXPECT_TRUE(probe.released.empty());
}

TEST(Multitasker, HostNamesItselfAsUnameReportsIt) {
  struct utsname names;
  ASSERT_EQ(uname(&names), 0);
  // Both start at 0, so a release without a second number gives 0, as the host's probe does;
  // "6.1.0-18-amd64" gives 6 and 1.
  int major = 0, minor = 0;
  std::sscanf(names.release, "%d.%d", &major, &minor);
  std::string expected = std::string("\n\r \xFE Running Under ") + names.sysname + " " +
                         std::to_string(major) + "." + std::to_string(minor);

  // The forms without arguments share the state that multitasker_state() returns, so detection has
  // to run before the checks below.
  detect_multitasker();
  EXPECT_EQ(multitasker_state().current, MultitaskerKind::dos);
  EXPECT_EQ(multitasker_state().found, FoundDos);
  EXPECT_EQ(running_under_line(), expected);
  EXPECT_EQ(release_call_for(multitasker_state()), ReleaseCall::host_yield);
  release_time_slice();  // sched_yield: nothing to see but that it returns
}
