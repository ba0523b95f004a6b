#include "platform/screen/curses_keys.h"

#include <curses.h>

#include "platform/screen/key_sequences.h"

namespace {

struct FixedKey {
  int code;
  PcKey key;
};

// The keys every terminfo description may name.
const FixedKey fixed_keys[] = {
    {KEY_UP, extended_key(scan_up)},          {KEY_DOWN, extended_key(scan_down)},
    {KEY_LEFT, extended_key(scan_left)},      {KEY_RIGHT, extended_key(scan_right)},
    {KEY_HOME, extended_key(scan_home)},      {KEY_END, extended_key(scan_end)},
    {KEY_PPAGE, extended_key(scan_page_up)},  {KEY_NPAGE, extended_key(scan_page_down)},
    {KEY_IC, extended_key(scan_insert)},      {KEY_DC, extended_key(scan_delete)},
    {KEY_A1, extended_key(scan_home)},       // keypad upper left
    {KEY_A3, extended_key(scan_page_up)},    // keypad upper right
    {KEY_C1, extended_key(scan_end)},        // keypad lower left
    {KEY_C3, extended_key(scan_page_down)},  // keypad lower right
    {KEY_BTAB, extended_key(scan_shift_tab)}, {KEY_BACKSPACE, plain_key(key_backspace)},
    {KEY_ENTER, plain_key(key_enter)},        {KEY_F(1), extended_key(scan_f1)},
    {KEY_F(2), extended_key(scan_f2)},        {KEY_F(3), extended_key(scan_f3)},
    {KEY_F(4), extended_key(scan_f4)},        {KEY_F(5), extended_key(scan_f5)},
    {KEY_F(6), extended_key(scan_f6)},        {KEY_F(7), extended_key(scan_f7)},
    {KEY_F(8), extended_key(scan_f8)},        {KEY_F(9), extended_key(scan_f9)},
    {KEY_F(10), extended_key(scan_f10)},      {KEY_F(11), extended_key(scan_f11)},
    {KEY_F(12), extended_key(scan_f12)},
};

// Extended terminfo capabilities (xterm's and tmux's descriptions carry
// them) whose codes ncurses hands out at start-up.
struct NamedKey {
  const char* capability;
  PcKey key;
};
const NamedKey named_keys[] = {
    {"kLFT5", extended_key(scan_ctrl_left)},    {"kRIT5", extended_key(scan_ctrl_right)},
    {"kHOM5", extended_key(scan_ctrl_home)},    {"kEND5", extended_key(scan_ctrl_end)},
    {"kPRV5", extended_key(scan_ctrl_page_up)}, {"kNXT5", extended_key(scan_ctrl_page_down)},
};

bool usable_string(const char* s) {
  // (char*)-1 is how curses says "not a string capability".
  // NOLINTNEXTLINE(performance-no-int-to-ptr)
  return s != nullptr && s != reinterpret_cast<char*>(-1);
}

}  // namespace

CursesKeyMap curses_key_map() {
  CursesKeyMap map;
  for (const FixedKey& k : fixed_keys) map.keys.emplace(k.code, k.key);
  for (const NamedKey& k : named_keys) {
    const char* seq = tigetstr(k.capability);
    if (!usable_string(seq)) continue;
    int code = key_defined(seq);
    if (code > 0) map.keys.emplace(code, k.key);
  }
  // Our own codes lie above everything ncurses uses.
  int next_code = KEY_MAX + 1;
  for (const KeySequence& row : xterm_key_sequences()) {
    int code = key_defined(row.bytes);
    if (code > 0) {
      map.keys.emplace(code, row.key);  // the terminal's own meaning wins
    } else if (code == 0 && define_key(row.bytes, next_code) == OK) {
      map.keys.emplace(next_code++, row.key);
    }
    // -1: the sequence clashes with a prefix of a known key; the fallback
    // matcher sees it if it ever arrives.
  }
  return map;
}

std::optional<PcKey> curses_pc_key(const CursesKeyMap& map, int code) {
  auto it = map.keys.find(code);
  if (it == map.keys.end()) return std::nullopt;
  return it->second;
}
