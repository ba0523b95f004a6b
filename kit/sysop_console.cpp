// The sysop console (kit.h): the sysop's terminal in local mode, standard
// error when a caller is on the line (so the caller never sees it; nothing at all when
// standard error is the caller's own terminal, and no bell unless it is a
// terminal of the sysop's). Usable before the kit has started, as the
// door's start-up needs.
#include "kit/sysop_console.h"

#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "kit/kit_state.h"
#include "kit/output.h"
#include "kit/sysop_note.h"
#include "platform/cp437.h"

bool kit_locale_is_utf8() {
  // The first of these that is set decides, as setlocale would.
  for (const char* name : {"LC_ALL", "LC_CTYPE", "LANG"}) {
    const char* value = std::getenv(name);
    if (value && *value) {
      std::string v = value;
      for (char& c : v) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      return v.find("utf-8") != std::string::npos || v.find("utf8") != std::string::npos;
    }
  }
  return false;
}

void kit_console_write(const char* text) {
  if (MemoryLine* m = kit_selected_memory_line()) {
    m->console += text;
    return;
  }
  KitState& k = kit_state();
  const bool local = door_control.force_local || k.local_mode;
  std::string chosen = text;
  if (!local) {
    const ConsoleReach reach = kit_stderr_reach();
    if (reach == ConsoleReach::nothing) return;  // the sysop's bells are not the caller's
    if (reach != ConsoleReach::sysop_terminal) {
      // A log, which a BBS may also copy to the caller: text, no bells.
      std::erase(chosen, '\a');
      if (chosen.find_first_not_of(" \t\r\n") == std::string::npos) return;
    }
  }
  if (local && k.line) {
    // The console is the caller's own screen here, written behind the
    // line's back; keep the order of what the sysop sees.
    kit_forget_screen();
    kit_flush();
  }
  std::string bytes = kit_locale_is_utf8() ? cp437_to_utf8(chosen) : chosen;
  const int fd = local ? STDOUT_FILENO : STDERR_FILENO;
  std::size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n <= 0) break;
    done += static_cast<std::size_t>(n);
  }
}

bool kit_console_read_line(char* buffer, std::size_t size) {
  if (size == 0) return false;
  std::string line;
  bool got_any = false;
  MemoryLine* m = kit_selected_memory_line();
  while (true) {
    char c;
    if (m) {
      if (m->next_console_key >= m->console_keys.size()) break;
      c = m->console_keys[m->next_console_key++];
    } else if (::read(STDIN_FILENO, &c, 1) != 1) {
      break;
    }
    got_any = true;
    if (c == '\n' || c == '\r') break;
    line += c;
  }
  if (!got_any) return false;
  std::size_t n = line.size() < size - 1 ? line.size() : size - 1;
  std::memcpy(buffer, line.data(), n);
  buffer[n] = '\0';
  return true;
}
