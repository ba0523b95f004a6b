// Any bytes as a configuration file, with a custom drop file made of the same
// bytes. Reading never fails and never crashes; the settings stay in range.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "kit/config_file.h"

namespace {
void hook(const char* keyword, const char* value) {
  // The kit passes keywords of at most 32 characters, in upper case.
  std::size_t n = 0;
  for (const char* p = keyword; *p; ++p, ++n) {
    if (*p >= 'a' && *p <= 'z') std::abort();
  }
  if (n == 0 || n > 32) std::abort();
  (void)value;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  KitSettings settings;
  ConfigReading reading;
  reading.settings = &settings;
  reading.hook = hook;
  reading.weekday = size % 7;
  reading.open_custom = [&](const std::string&, const KitSettings&) {
    return std::optional<std::string>(text);
  };
  config_apply_text(reading, text);
  if (settings.inactivity_timeout <= 0 || settings.page_duration < 0) std::abort();
  if (settings.bbs_dir.size() > 59 || settings.sysop_name.size() > 39) std::abort();
  if (reading.custom.info.caller_name.size() > 35) std::abort();
  return 0;
}
