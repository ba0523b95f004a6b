// Sequences from xterm (normal and application keypad modes), rxvt, the
// Linux console, PuTTY and tmux. Ctrl with a cursor key is "1;5" in the
// xterm forms. Keys that PC programs cannot tell apart (keypad and editing
// block) give the same PC key.
#include "platform/screen/key_sequences.h"

namespace {

constexpr PcKey ext(std::uint8_t scan) {
  return extended_key(scan);
}

constexpr KeySequence table[] = {
    {"\033[A", ext(scan_up)},                 // xterm cursor keys, normal mode
    {"\033[B", ext(scan_down)},               //
    {"\033[C", ext(scan_right)},              //
    {"\033[D", ext(scan_left)},               //
    {"\033OA", ext(scan_up)},                 // xterm cursor keys, application mode
    {"\033OB", ext(scan_down)},               //
    {"\033OC", ext(scan_right)},              //
    {"\033OD", ext(scan_left)},               //
    {"\033[H", ext(scan_home)},               // xterm Home, normal mode
    {"\033[F", ext(scan_end)},                // xterm End, normal mode
    {"\033OH", ext(scan_home)},               // xterm Home, application mode
    {"\033OF", ext(scan_end)},                // xterm End, application mode
    {"\033[1~", ext(scan_home)},              // VT220, Linux console, tmux, PuTTY Home
    {"\033[4~", ext(scan_end)},               // VT220, Linux console, tmux, PuTTY End
    {"\033[7~", ext(scan_home)},              // rxvt Home
    {"\033[8~", ext(scan_end)},               // rxvt End
    {"\033[2~", ext(scan_insert)},            // Insert
    {"\033[3~", ext(scan_delete)},            // Delete
    {"\033[5~", ext(scan_page_up)},           // Page Up
    {"\033[6~", ext(scan_page_down)},         // Page Down
    {"\033OP", ext(scan_f1)},                 // xterm F1-F4
    {"\033OQ", ext(scan_f2)},                 //
    {"\033OR", ext(scan_f3)},                 //
    {"\033OS", ext(scan_f4)},                 //
    {"\033[11~", ext(scan_f1)},               // rxvt and old xterm F1-F4
    {"\033[12~", ext(scan_f2)},               //
    {"\033[13~", ext(scan_f3)},               //
    {"\033[14~", ext(scan_f4)},               //
    {"\033[[A", ext(scan_f1)},                // Linux console F1-F5
    {"\033[[B", ext(scan_f2)},                //
    {"\033[[C", ext(scan_f3)},                //
    {"\033[[D", ext(scan_f4)},                //
    {"\033[[E", ext(scan_f5)},                //
    {"\033[15~", ext(scan_f5)},               // F5-F12, one code each
    {"\033[17~", ext(scan_f6)},               //
    {"\033[18~", ext(scan_f7)},               //
    {"\033[19~", ext(scan_f8)},               //
    {"\033[20~", ext(scan_f9)},               //
    {"\033[21~", ext(scan_f10)},              //
    {"\033[23~", ext(scan_f11)},              //
    {"\033[24~", ext(scan_f12)},              //
    {"\033[1;5D", ext(scan_ctrl_left)},       // xterm Ctrl-Left
    {"\033[1;5C", ext(scan_ctrl_right)},      // xterm Ctrl-Right
    {"\033[1;5H", ext(scan_ctrl_home)},       // xterm Ctrl-Home
    {"\033[1;5F", ext(scan_ctrl_end)},        // xterm Ctrl-End
    {"\033[5;5~", ext(scan_ctrl_page_up)},    // xterm Ctrl-PgUp
    {"\033[6;5~", ext(scan_ctrl_page_down)},  // xterm Ctrl-PgDn
    {"\033[1;5~", ext(scan_ctrl_home)},       // tmux/VT220-style Ctrl-Home
    {"\033[4;5~", ext(scan_ctrl_end)},        // tmux/VT220-style Ctrl-End
    {"\033Od", ext(scan_ctrl_left)},          // rxvt Ctrl-Left
    {"\033Oc", ext(scan_ctrl_right)},         // rxvt Ctrl-Right
    {"\033[7^", ext(scan_ctrl_home)},         // rxvt Ctrl-Home
    {"\033[8^", ext(scan_ctrl_end)},          // rxvt Ctrl-End
    {"\033[5^", ext(scan_ctrl_page_up)},      // rxvt Ctrl-PgUp
    {"\033[6^", ext(scan_ctrl_page_down)},    // rxvt Ctrl-PgDn
    {"\033[Z", ext(scan_shift_tab)},          // Shift-Tab
};

// A CSI sequence ends with a byte from 0x40 to 0x7E after parameter and
// intermediate bytes (0x20-0x3F); an SS3 sequence is ESC O and one byte.
// The Linux console's "ESC [ [ x" is the one irregular form.
KeyMatch sequence_shape(std::string_view bytes, std::size_t& length) {
  if (bytes.size() < 2) return KeyMatch::need_more;
  if (bytes[1] == 'O') {
    if (bytes.size() < 3) return KeyMatch::need_more;
    length = 3;
    return KeyMatch::unknown;
  }
  if (bytes[1] != '[') return KeyMatch::not_a_sequence;
  std::size_t i = 2;
  if (i < bytes.size() && bytes[i] == '[') {
    if (bytes.size() < 4) return KeyMatch::need_more;
    length = 4;
    return KeyMatch::unknown;
  }
  for (; i < bytes.size(); ++i) {
    auto b = static_cast<unsigned char>(bytes[i]);
    if (b >= 0x40 && b <= 0x7E) {
      length = i + 1;
      return KeyMatch::unknown;
    }
    if (b < 0x20 || b > 0x3F) return KeyMatch::not_a_sequence;
  }
  return KeyMatch::need_more;
}

}  // namespace

std::span<const KeySequence> xterm_key_sequences() {
  return table;
}

KeyMatch match_key_sequence(std::string_view bytes, PcKey& key, std::size_t& length) {
  if (bytes.empty() || bytes[0] != '\033') return KeyMatch::not_a_sequence;
  bool prefix = false;
  for (const KeySequence& row : table) {
    std::string_view seq = row.bytes;
    if (bytes.substr(0, seq.size()) == seq) {
      key = row.key;
      length = seq.size();
      return KeyMatch::key;
    }
    if (bytes.size() < seq.size() && seq.substr(0, bytes.size()) == bytes) prefix = true;
  }
  if (prefix) return KeyMatch::need_more;
  return sequence_shape(bytes, length);
}
