// Any bytes as a configuration file, with a custom drop file made of the same
// bytes. Reading never fails and never crashes; the settings stay within the
// kit's own limits (the constants the reader cuts to, not copies of them).
#include <cstdint>
#include <cstdlib>
#include <string>

#include "kit/config_file.h"

namespace {
void hook(const char* keyword, const char* value) {
  // The kit passes keywords of at most ConfigKeywordMax characters, in upper case.
  std::size_t n = 0;
  for (const char* p = keyword; *p; ++p, ++n) {
    if (*p >= 'a' && *p <= 'z') std::abort();
  }
  if (n == 0 || n > ConfigKeywordMax) std::abort();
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
  if (settings.inactivity_timeout <= 0 || settings.inactivity_timeout > InactivityTimeoutMax) {
    std::abort();
  }
  if (settings.page_duration < 0 || settings.page_duration > PageDurationMax) std::abort();
  for (const std::string* path : {&settings.bbs_dir, &settings.door_dir, &settings.log_file_name,
                                  &settings.swapping_dir, &settings.page_command}) {
    if (path->size() > ConfigPathMax) std::abort();
  }
  if (settings.sysop_name.size() > ConfigNameMax || settings.system_name.size() > ConfigNameMax) {
    std::abort();
  }
  if (reading.custom.info.caller_name.size() > CustomCallerNameMax) std::abort();
  return 0;
}
