// kit_input_string: one line typed by the caller, with echo and backspace.
#include "kit/input.h"
#include "kit/kit_state.h"
#include "kit/output.h"

// Edits in place, terminating the text after each change, so buffer needs max_length + 1 bytes.
void kit_input_string(char* buffer, int max_length, std::uint8_t min_code, std::uint8_t max_code) {
  if (max_length < 0) max_length = 0;
  int length = 0;
  buffer[0] = '\0';
  while (true) {
    Key key;
    kit_next_key(key, true);
    const std::uint8_t code = key.code;
    if (code == '\r') break;
    // Tested before the code range, so erasing works even with a min_code of 32.
    if (code == 0x08 || code == 0x7F) {
      if (length > 0) {
        buffer[--length] = '\0';
        kit_send_text("\b \b");
      }
      continue;
    }
    // Refused keys get no echo, which keeps the screen matching the buffer.
    if (code < min_code || code > max_code || length >= max_length) continue;
    buffer[length++] = static_cast<char>(code);
    buffer[length] = '\0';
    kit_send_text(std::string_view(&buffer[length - 1], 1));
  }
  kit_send_text("\n\r");
  kit_flush();
}
