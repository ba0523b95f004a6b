// The PC keyboard's codes as a DOS program reads them one at a time without
// echo: an ordinary key is one code from 1 to 255; an extended key (function,
// cursor and editing keys) is a 0 followed by the key's scan code.
#pragma once

#include <cstdint>

// Plain codes with a special meaning.
constexpr std::uint8_t key_ctrl_c = 3;
constexpr std::uint8_t key_backspace = 8;
constexpr std::uint8_t key_tab = 9;
constexpr std::uint8_t key_enter = 13;
constexpr std::uint8_t key_esc = 27;

// Scan codes of extended keys (the second code after the 0).
constexpr std::uint8_t scan_shift_tab = 0x0F;
constexpr std::uint8_t scan_f1 = 0x3B;
constexpr std::uint8_t scan_f2 = 0x3C;
constexpr std::uint8_t scan_f3 = 0x3D;
constexpr std::uint8_t scan_f4 = 0x3E;
constexpr std::uint8_t scan_f5 = 0x3F;
constexpr std::uint8_t scan_f6 = 0x40;
constexpr std::uint8_t scan_f7 = 0x41;
constexpr std::uint8_t scan_f8 = 0x42;
constexpr std::uint8_t scan_f9 = 0x43;
constexpr std::uint8_t scan_f10 = 0x44;
constexpr std::uint8_t scan_home = 0x47;
constexpr std::uint8_t scan_up = 0x48;
constexpr std::uint8_t scan_page_up = 0x49;
constexpr std::uint8_t scan_left = 0x4B;
constexpr std::uint8_t scan_right = 0x4D;
constexpr std::uint8_t scan_end = 0x4F;
constexpr std::uint8_t scan_down = 0x50;
constexpr std::uint8_t scan_page_down = 0x51;
constexpr std::uint8_t scan_insert = 0x52;
constexpr std::uint8_t scan_delete = 0x53;
constexpr std::uint8_t scan_ctrl_left = 0x73;
constexpr std::uint8_t scan_ctrl_right = 0x74;
constexpr std::uint8_t scan_ctrl_end = 0x75;
constexpr std::uint8_t scan_ctrl_page_down = 0x76;
constexpr std::uint8_t scan_ctrl_home = 0x77;
constexpr std::uint8_t scan_ctrl_page_up = 0x84;
constexpr std::uint8_t scan_f11 = 0x85;
constexpr std::uint8_t scan_f12 = 0x86;

/// One whole key: `extended` with the scan code in `code`, or a plain code.
struct PcKey {
  bool extended = false;
  std::uint8_t code = 0;
  friend bool operator==(const PcKey&, const PcKey&) = default;
};

constexpr PcKey plain_key(std::uint8_t code) {
  return PcKey{false, code};
}
constexpr PcKey extended_key(std::uint8_t scan) {
  return PcKey{true, scan};
}
