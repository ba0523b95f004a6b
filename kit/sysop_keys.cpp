// The sysop's side of a local call: the status line on the terminal's last
// row, and the sysop keys (hang-up, return to the BBS, chat, shell, time,
// paging).
#include "kit/sysop_keys.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "kit/colour_encoding.h"
#include "kit/exit.h"
#include "kit/kit_state.h"
#include "kit/output.h"
#include "kit/service.h"
#include "kit/status_line.h"

namespace {

void end_chat_line() {
  kit_send_text("\n\r");
}

}  // namespace

// An unknown name returns 0 and leaves the current look in place, so k.personality only receives
// an index that status_personality_index found in the table.
int kit_set_personality(const char* name) {
  int index = status_personality_index(name);
  if (index < 0) return 0;
  KitState& k = kit_state();
  k.personality = index;
  // Forced, because the row comparison sees only text and would miss a change of colour.
  if (k.status_line) kit_draw_status_line(true);
  return 1;
}

void kit_draw_status_line(bool force) {
  KitState& k = kit_state();
  StatusFacts facts{door_control.caller_name, door_control.minutes_left, door_control.node_number,
                    door_control.caller_security, door_control.page_mode};
  std::string row = status_line_text(k.personality, facts, k.columns);
  // An unchanged row sends nothing, so repeated unforced calls cost no output.
  if (!force && row == k.status_shown) return;
  k.status_shown = row;
  // Save the cursor and colour, draw the row outside the scrolling region,
  // restore both: the door's screen is untouched.
  std::string bytes =
      "\x1b"
      "7\x1b[" +
      std::to_string(k.rows) + ";1H";
  bytes += ansi_colour_sequence(std::nullopt, status_line_attribute(k.personality));
  kit_send_raw(bytes);
  kit_send_text(row);
  kit_send_raw(
      "\x1b"
      "8");
}

// Runs its own read loop until Alt-C or ESC, echoing typed characters, then puts back the colour
// that was current on entry.
void kit_sysop_chat() {
  KitState& k = kit_state();
  const std::uint8_t attribute = k.attribute;
  kit_log_write("Entering sysop chat mode");
  // The sysop types what the kit does not lay out (rows may scroll).
  kit_forget_screen();
  kit_set_colour(k.settings.page_prompt_colour);
  kit_send_text(
      "\n\r\n\rThe system operator is here to chat with you. (Alt-C or ESC ends chat)\n\r\n\r");
  kit_set_colour(k.settings.chat_sysop_colour);
  while (true) {
    kit_flush();
    kit_service_step();
    std::uint8_t buffer[64];
    int n = k.line->read(buffer, sizeof buffer, 100);
    if (n < 0) kit_carrier_lost();
    std::vector<Key> keys;
    for (int i = 0; i < n; ++i) key_decoder_feed(k.decoder, buffer[i], keys);
    if (n > 0) k.last_input = kit_time_now();
    // An ESC byte may be the start of a longer key such as Alt-C, so it waits in the decoder. Only
    // a read that brings nothing more turns it into a plain ESC, which ends the chat.
    if (n == 0 && key_decoder_waiting(k.decoder)) key_decoder_flush_escape(k.decoder, keys);
    if (n == 0 && kit_selected_memory_line() && kit_selected_memory_line()->scripted_clock) {
      kit_selected_memory_line()->clock += kit_selected_memory_line()->clock_step;
    }
    for (const Key& key : keys) {
      if ((key.type == Key::Type::alt && (key.code == 'c' || key.code == 'C')) ||
          (key.type == Key::Type::character && key.code == 0x1B)) {
        end_chat_line();
        kit_log_write("Terminating sysop chat mode");
        kit_set_colour(attribute);
        // Keys decoded after the ending key in the same batch are dropped.
        return;
      }
      if (key.type != Key::Type::character) continue;
      if (key.code == '\r') {
        end_chat_line();
      } else if (key.code == 0x08 || key.code == 0x7F) {
        kit_send_text("\b \b");
      } else if (key.code >= 32) {
        kit_send_text(std::string(1, static_cast<char>(key.code)));
      }
    }
  }
}

void kit_sysop_shell() {
  KitState& k = kit_state();
  kit_log_write("Invoking operating system shell");
  kit_send_raw("\x1b[r\x1b[0m\x1b[2J\x1b[H");
  // Sent before the line is restored, so the reset and clear go out ahead of the shell's own
  // output.
  kit_flush();
  // A memory line has no terminal to hand over, so no shell starts, but the screen and log steps
  // still run.
  if (!kit_selected_memory_line()) {
    k.line->restore();
    const char* shell = std::getenv("SHELL");
    if (!shell || !*shell) shell = "/bin/sh";
    pid_t child = fork();
    if (child == 0) {
      execl(shell, shell, static_cast<char*>(nullptr));
      // Reached only if execl fails. _exit keeps the child from running the parent's exit
      // handlers.
      _exit(127);
    }
    if (child > 0) {
      int status;
      // A signal can interrupt the wait; without the retry the line would resume while the shell
      // still runs.
      while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
      }
    }
    k.line->resume();
  }
  kit_log_write("Returning from operating system shell");
  // Scrolling stops one row short of the bottom: with 25 rows this sends 1;24, keeping row 25 for
  // the status line.
  kit_send_raw("\x1b[1;" + std::to_string(k.rows - 1) + "r\x1b[2J\x1b[H");
  kit_forget_attribute();
  kit_set_colour(k.attribute);
  // Time spent in the shell does not count as time since the last input.
  k.last_input = kit_time_now();
  // The clear wiped the row while status_shown may still match it, so an unforced draw could skip
  // it.
  kit_draw_status_line(true);
}

void kit_handle_sysop_key(const Key& key) {
  KitState& k = kit_state();
  if (key.type == Key::Type::up) {
    k.seconds_adjust += 60;
  } else if (key.type == Key::Type::down) {
    k.seconds_adjust -= 60;
  } else if (key.type == Key::Type::alt) {
    switch (key.code) {
      case 'h':
      case 'H':
        // With no break here, this case relies on kit_end_call not returning; otherwise control
        // would run on into Alt-D.
        kit_end_call(2, true, "System operator terminating call, exiting door");
      case 'd':
      case 'D':
        kit_end_call(5, false, "System operator returning user to BBS, exiting door");
      case 'c':
      case 'C':
        kit_sysop_chat();
        break;
      case 'j':
      case 'J':
        kit_sysop_shell();
        break;
      case 'p':
      case 'P':
        // Cycles 0 off, 1 on, 2 hours, then (2 + 1) % 3 = 0, off again.
        door_control.page_mode = static_cast<std::uint8_t>((door_control.page_mode + 1) % 3);
        break;
      default:
        break;
    }
  }
  kit_service_step();
}
