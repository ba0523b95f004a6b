// The multitasker probe of a POSIX host: no DOS and no DOS multitasker, so
// every check answers "not here", the system names itself in place of DOS,
// and a time slice goes back to the host's scheduler.
#include <sched.h>
#include <sys/utsname.h>

#include <cstdlib>

#include "common/multitasker.h"

namespace {

// The first two numbers of a release such as "6.1.0-18-amd64"; 0 where the
// release has none.
void parse_release(const char* release, SystemVersion& version) {
  char* end = nullptr;
  long major = std::strtol(release, &end, 10);
  long minor = 0;
  if (end != release && *end == '.') minor = std::strtol(end + 1, nullptr, 10);
  version.major = static_cast<std::uint8_t>(major < 0 || major > 255 ? 0 : major);
  version.minor = static_cast<std::uint8_t>(minor < 0 || minor > 255 ? 0 : minor);
}

class HostMultitaskerProbe : public MultitaskerProbe {
 public:
  SystemVersion dos_version() override {
    SystemVersion version;
    struct utsname names;
    if (uname(&names) == 0) {
      version.host_name = names.sysname;
      parse_release(names.release, version);
    } else {
      version.host_name = "POSIX";
    }
    return version;
  }
  // Unhandled multiplex and DOS calls come back with the registers unchanged.
  std::uint16_t int2f_4680() override { return 0x4680; }
  std::uint16_t int2f_1600() override { return 0x1600; }
  DesqviewAnswer int21_2b01() override { return DesqviewAnswer{}; }
  void release(ReleaseCall) override { sched_yield(); }
};

}  // namespace

MultitaskerProbe& host_multitasker_probe() {
  static HostMultitaskerProbe probe;
  return probe;
}
