// Screen files: the variant that suits the caller's terminal, found without
// regard to case, sent up to a ^Z (what follows it, such as SAUCE data, is
// never sent).
#include <vector>

#include "kit/drop_file_search.h"
#include "kit/kit_state.h"
#include "kit/output.h"
#include "platform/dos_file.h"
#include "platform/dos_path.h"

namespace {

// The extensions to try, best first, for this caller.
std::vector<const char*> variants_for_caller() {
  std::vector<const char*> order;
  if (door_control.caller_rip) order.push_back(".RIP");
  if (door_control.caller_avatar && !door_control.caller_utf8) order.push_back(".AVT");
  if (door_control.caller_ansi || door_control.caller_avatar) order.push_back(".ANS");
  order.push_back(".ASC");
  return order;
}

bool has_extension(const std::string& name) {
  std::size_t dot = name.find_last_of('.');
  std::size_t slash = name.find_last_of("/\\:");
  return dot != std::string::npos && (slash == std::string::npos || dot > slash);
}

void send_file_text(const std::string& bytes) {
  std::size_t end = bytes.find('\x1a');
  // Its own sequences move the cursor and paint cells the kit does not follow.
  kit_forget_screen();
  kit_send_text(std::string_view(bytes).substr(0, end));
  // The file may have changed colours in ways the kit did not follow.
  kit_forget_attribute();
}

}  // namespace

int kit_send_screen_file(const char* base_name) {
  std::vector<std::string> names;
  if (has_extension(base_name)) {
    names.push_back(base_name);
  } else {
    for (const char* extension : variants_for_caller()) {
      names.push_back(std::string(base_name) + extension);
    }
  }
  for (const std::string& name : names) {
    std::string bytes;
    if (dos_file_exists(name) && read_whole_file(name, bytes)) {
      send_file_text(bytes);
      return 1;
    }
  }
  return 0;
}
