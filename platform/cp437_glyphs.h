// The CP437 line-drawing, block and shade characters the screens draw with,
// named as curses names its line-drawing set (D_ for double lines, DV_ for a
// double vertical with a single branch), so that a screen's strings say what
// they draw. Each is a string literal, joined with the literals around it:
//   kit_printf("\n\r" CP437_D_ULCORNER);
// cp437_char() gives one as a char. The bytes are the screens' own: a name
// changes nothing that is sent.
#pragma once

// Single lines.
#define CP437_HLINE "\304"  // ─
#define CP437_VLINE "\263"  // │

// Double lines.
#define CP437_D_HLINE "\315"     // ═
#define CP437_D_VLINE "\272"     // ║
#define CP437_D_ULCORNER "\311"  // ╔
#define CP437_D_URCORNER "\273"  // ╗
#define CP437_D_LLCORNER "\310"  // ╚
#define CP437_D_LRCORNER "\274"  // ╝
#define CP437_D_LTEE "\314"      // ╠
#define CP437_D_RTEE "\271"      // ╣
#define CP437_D_TTEE "\313"      // ╦
#define CP437_D_BTEE "\312"      // ╩
#define CP437_D_PLUS "\316"      // ╬

// A double vertical line with a single line branching off.
#define CP437_DV_LTEE "\307"  // ╟
#define CP437_DV_RTEE "\266"  // ╢

// Shades and blocks.
#define CP437_LIGHT_SHADE "\260"   // ░
#define CP437_MEDIUM_SHADE "\261"  // ▒
#define CP437_DARK_SHADE "\262"    // ▓
#define CP437_FULL_BLOCK "\333"    // █
#define CP437_LOWER_HALF "\334"    // ▄
#define CP437_UPPER_HALF "\337"    // ▀
#define CP437_SQUARE "\376"        // ■, the screens' bullet

/// One of the glyphs above as a char: cp437_char(CP437_D_HLINE).
constexpr char cp437_char(const char (&glyph)[2]) {
  return glyph[0];
}
