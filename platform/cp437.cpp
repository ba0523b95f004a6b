// Code page 437, the PC's character set, and its Unicode equivalents.
#include "platform/cp437.h"

#include <algorithm>
#include <array>
#include <utility>

namespace {

// Code -> Unicode. The control codes 0x01-0x1F and 0x7F hold the glyphs the
// PC's screen shows for them; cp437_to_unicode gives the plain controls back
// when no glyphs are wanted. 0x20-0x7E are ASCII.
// clang-format off
constexpr std::array<char32_t, 256> Table = {
    0x0000,  // 0x00 null, shown as a blank
    0x263A,  // 0x01 ☺ white smiling face
    0x263B,  // 0x02 ☻ black smiling face
    0x2665,  // 0x03 ♥ black heart suit
    0x2666,  // 0x04 ♦ black diamond suit
    0x2663,  // 0x05 ♣ black club suit
    0x2660,  // 0x06 ♠ black spade suit
    0x2022,  // 0x07 • bullet
    0x25D8,  // 0x08 ◘ inverse bullet
    0x25CB,  // 0x09 ○ white circle
    0x25D9,  // 0x0A ◙ inverse white circle
    0x2642,  // 0x0B ♂ male sign
    0x2640,  // 0x0C ♀ female sign
    0x266A,  // 0x0D ♪ eighth note
    0x266B,  // 0x0E ♫ beamed eighth notes
    0x263C,  // 0x0F ☼ white sun with rays
    0x25BA,  // 0x10 ► black right-pointing pointer
    0x25C4,  // 0x11 ◄ black left-pointing pointer
    0x2195,  // 0x12 ↕ up down arrow
    0x203C,  // 0x13 ‼ double exclamation mark
    0x00B6,  // 0x14 ¶ pilcrow sign
    0x00A7,  // 0x15 § section sign
    0x25AC,  // 0x16 ▬ black rectangle
    0x21A8,  // 0x17 ↨ up down arrow with base
    0x2191,  // 0x18 ↑ upwards arrow
    0x2193,  // 0x19 ↓ downwards arrow
    0x2192,  // 0x1A → rightwards arrow
    0x2190,  // 0x1B ← leftwards arrow
    0x221F,  // 0x1C ∟ right angle
    0x2194,  // 0x1D ↔ left right arrow
    0x25B2,  // 0x1E ▲ black up-pointing triangle
    0x25BC,  // 0x1F ▼ black down-pointing triangle
    0x20, 0x21, 0x22, 0x23, 0x24, 0x25, 0x26, 0x27,   // 0x20-0x27 space ! " # $ % & '
    0x28, 0x29, 0x2A, 0x2B, 0x2C, 0x2D, 0x2E, 0x2F,   // 0x28-0x2F ( ) * + , - . /
    0x30, 0x31, 0x32, 0x33, 0x34, 0x35, 0x36, 0x37,   // 0x30-0x37 0 1 2 3 4 5 6 7
    0x38, 0x39, 0x3A, 0x3B, 0x3C, 0x3D, 0x3E, 0x3F,   // 0x38-0x3F 8 9 : ; < = > ?
    0x40, 0x41, 0x42, 0x43, 0x44, 0x45, 0x46, 0x47,   // 0x40-0x47 @ A B C D E F G
    0x48, 0x49, 0x4A, 0x4B, 0x4C, 0x4D, 0x4E, 0x4F,   // 0x48-0x4F H I J K L M N O
    0x50, 0x51, 0x52, 0x53, 0x54, 0x55, 0x56, 0x57,   // 0x50-0x57 P Q R S T U V W
    0x58, 0x59, 0x5A, 0x5B, 0x5C, 0x5D, 0x5E, 0x5F,   // 0x58-0x5F X Y Z [ \ ] ^ _
    0x60, 0x61, 0x62, 0x63, 0x64, 0x65, 0x66, 0x67,   // 0x60-0x67 ` a b c d e f g
    0x68, 0x69, 0x6A, 0x6B, 0x6C, 0x6D, 0x6E, 0x6F,   // 0x68-0x6F h i j k l m n o
    0x70, 0x71, 0x72, 0x73, 0x74, 0x75, 0x76, 0x77,   // 0x70-0x77 p q r s t u v w
    0x78, 0x79, 0x7A, 0x7B, 0x7C, 0x7D, 0x7E,         // 0x78-0x7E x y z { | } ~
    0x2302,  // 0x7F ⌂ house
    0x00C7,  // 0x80 Ç latin capital letter c with cedilla
    0x00FC,  // 0x81 ü latin small letter u with diaeresis
    0x00E9,  // 0x82 é latin small letter e with acute
    0x00E2,  // 0x83 â latin small letter a with circumflex
    0x00E4,  // 0x84 ä latin small letter a with diaeresis
    0x00E0,  // 0x85 à latin small letter a with grave
    0x00E5,  // 0x86 å latin small letter a with ring above
    0x00E7,  // 0x87 ç latin small letter c with cedilla
    0x00EA,  // 0x88 ê latin small letter e with circumflex
    0x00EB,  // 0x89 ë latin small letter e with diaeresis
    0x00E8,  // 0x8A è latin small letter e with grave
    0x00EF,  // 0x8B ï latin small letter i with diaeresis
    0x00EE,  // 0x8C î latin small letter i with circumflex
    0x00EC,  // 0x8D ì latin small letter i with grave
    0x00C4,  // 0x8E Ä latin capital letter a with diaeresis
    0x00C5,  // 0x8F Å latin capital letter a with ring above
    0x00C9,  // 0x90 É latin capital letter e with acute
    0x00E6,  // 0x91 æ latin small letter ae
    0x00C6,  // 0x92 Æ latin capital letter ae
    0x00F4,  // 0x93 ô latin small letter o with circumflex
    0x00F6,  // 0x94 ö latin small letter o with diaeresis
    0x00F2,  // 0x95 ò latin small letter o with grave
    0x00FB,  // 0x96 û latin small letter u with circumflex
    0x00F9,  // 0x97 ù latin small letter u with grave
    0x00FF,  // 0x98 ÿ latin small letter y with diaeresis
    0x00D6,  // 0x99 Ö latin capital letter o with diaeresis
    0x00DC,  // 0x9A Ü latin capital letter u with diaeresis
    0x00A2,  // 0x9B ¢ cent sign
    0x00A3,  // 0x9C £ pound sign
    0x00A5,  // 0x9D ¥ yen sign
    0x20A7,  // 0x9E ₧ peseta sign
    0x0192,  // 0x9F ƒ latin small letter f with hook
    0x00E1,  // 0xA0 á latin small letter a with acute
    0x00ED,  // 0xA1 í latin small letter i with acute
    0x00F3,  // 0xA2 ó latin small letter o with acute
    0x00FA,  // 0xA3 ú latin small letter u with acute
    0x00F1,  // 0xA4 ñ latin small letter n with tilde
    0x00D1,  // 0xA5 Ñ latin capital letter n with tilde
    0x00AA,  // 0xA6 ª feminine ordinal indicator
    0x00BA,  // 0xA7 º masculine ordinal indicator
    0x00BF,  // 0xA8 ¿ inverted question mark
    0x2310,  // 0xA9 ⌐ reversed not sign
    0x00AC,  // 0xAA ¬ not sign
    0x00BD,  // 0xAB ½ vulgar fraction one half
    0x00BC,  // 0xAC ¼ vulgar fraction one quarter
    0x00A1,  // 0xAD ¡ inverted exclamation mark
    0x00AB,  // 0xAE « left-pointing double angle quotation mark
    0x00BB,  // 0xAF » right-pointing double angle quotation mark
    0x2591,  // 0xB0 ░ light shade
    0x2592,  // 0xB1 ▒ medium shade
    0x2593,  // 0xB2 ▓ dark shade
    0x2502,  // 0xB3 │ box drawings light vertical
    0x2524,  // 0xB4 ┤ box drawings light vertical and left
    0x2561,  // 0xB5 ╡ box drawings vertical single and left double
    0x2562,  // 0xB6 ╢ box drawings vertical double and left single
    0x2556,  // 0xB7 ╖ box drawings down double and left single
    0x2555,  // 0xB8 ╕ box drawings down single and left double
    0x2563,  // 0xB9 ╣ box drawings double vertical and left
    0x2551,  // 0xBA ║ box drawings double vertical
    0x2557,  // 0xBB ╗ box drawings double down and left
    0x255D,  // 0xBC ╝ box drawings double up and left
    0x255C,  // 0xBD ╜ box drawings up double and left single
    0x255B,  // 0xBE ╛ box drawings up single and left double
    0x2510,  // 0xBF ┐ box drawings light down and left
    0x2514,  // 0xC0 └ box drawings light up and right
    0x2534,  // 0xC1 ┴ box drawings light up and horizontal
    0x252C,  // 0xC2 ┬ box drawings light down and horizontal
    0x251C,  // 0xC3 ├ box drawings light vertical and right
    0x2500,  // 0xC4 ─ box drawings light horizontal
    0x253C,  // 0xC5 ┼ box drawings light vertical and horizontal
    0x255E,  // 0xC6 ╞ box drawings vertical single and right double
    0x255F,  // 0xC7 ╟ box drawings vertical double and right single
    0x255A,  // 0xC8 ╚ box drawings double up and right
    0x2554,  // 0xC9 ╔ box drawings double down and right
    0x2569,  // 0xCA ╩ box drawings double up and horizontal
    0x2566,  // 0xCB ╦ box drawings double down and horizontal
    0x2560,  // 0xCC ╠ box drawings double vertical and right
    0x2550,  // 0xCD ═ box drawings double horizontal
    0x256C,  // 0xCE ╬ box drawings double vertical and horizontal
    0x2567,  // 0xCF ╧ box drawings up single and horizontal double
    0x2568,  // 0xD0 ╨ box drawings up double and horizontal single
    0x2564,  // 0xD1 ╤ box drawings down single and horizontal double
    0x2565,  // 0xD2 ╥ box drawings down double and horizontal single
    0x2559,  // 0xD3 ╙ box drawings up double and right single
    0x2558,  // 0xD4 ╘ box drawings up single and right double
    0x2552,  // 0xD5 ╒ box drawings down single and right double
    0x2553,  // 0xD6 ╓ box drawings down double and right single
    0x256B,  // 0xD7 ╫ box drawings vertical double and horizontal single
    0x256A,  // 0xD8 ╪ box drawings vertical single and horizontal double
    0x2518,  // 0xD9 ┘ box drawings light up and left
    0x250C,  // 0xDA ┌ box drawings light down and right
    0x2588,  // 0xDB █ full block
    0x2584,  // 0xDC ▄ lower half block
    0x258C,  // 0xDD ▌ left half block
    0x2590,  // 0xDE ▐ right half block
    0x2580,  // 0xDF ▀ upper half block
    0x03B1,  // 0xE0 α greek small letter alpha
    0x00DF,  // 0xE1 ß latin small letter sharp s
    0x0393,  // 0xE2 Γ greek capital letter gamma
    0x03C0,  // 0xE3 π greek small letter pi
    0x03A3,  // 0xE4 Σ greek capital letter sigma
    0x03C3,  // 0xE5 σ greek small letter sigma
    0x00B5,  // 0xE6 µ micro sign
    0x03C4,  // 0xE7 τ greek small letter tau
    0x03A6,  // 0xE8 Φ greek capital letter phi
    0x0398,  // 0xE9 Θ greek capital letter theta
    0x03A9,  // 0xEA Ω greek capital letter omega
    0x03B4,  // 0xEB δ greek small letter delta
    0x221E,  // 0xEC ∞ infinity
    0x03C6,  // 0xED φ greek small letter phi
    0x03B5,  // 0xEE ε greek small letter epsilon
    0x2229,  // 0xEF ∩ intersection
    0x2261,  // 0xF0 ≡ identical to
    0x00B1,  // 0xF1 ± plus-minus sign
    0x2265,  // 0xF2 ≥ greater-than or equal to
    0x2264,  // 0xF3 ≤ less-than or equal to
    0x2320,  // 0xF4 ⌠ top half integral
    0x2321,  // 0xF5 ⌡ bottom half integral
    0x00F7,  // 0xF6 ÷ division sign
    0x2248,  // 0xF7 ≈ almost equal to
    0x00B0,  // 0xF8 ° degree sign
    0x2219,  // 0xF9 ∙ bullet operator
    0x00B7,  // 0xFA · middle dot
    0x221A,  // 0xFB √ square root
    0x207F,  // 0xFC ⁿ superscript latin small letter n
    0x00B2,  // 0xFD ² superscript two
    0x25A0,  // 0xFE ■ black square
    0x00A0,  // 0xFF no-break space
};
// clang-format on

// Other Unicode characters that stand for the same PC glyph: the Greek
// letters and signs CP437 is often mapped to instead.
constexpr std::pair<char32_t, std::uint8_t> Alternates[] = {
    {0x03B2, 0xE1},  // β greek small letter beta, for ß
    {0x03BC, 0xE6},  // μ greek small letter mu, for µ
    {0x2126, 0xEA},  // Ω ohm sign, for Ω
    {0x2211, 0xE4},  // ∑ n-ary summation, for Σ
    {0x2205, 0xED},  // ∅ empty set, for φ
    {0x2208, 0xEE},  // ∈ element of, for ε
};

using Reverse = std::array<std::pair<char32_t, std::uint8_t>, 128 + 33>;

// The upper half and the screen glyphs, sorted by Unicode for lookup.
Reverse make_reverse() {
  Reverse reverse{};
  std::size_t n = 0;
  for (std::size_t code = 0x80; code <= 0xFF; ++code) {
    reverse[n++] = {Table[code], static_cast<std::uint8_t>(code)};
  }
  for (std::size_t code = 0x01; code <= 0x1F; ++code) {
    reverse[n++] = {Table[code], static_cast<std::uint8_t>(code)};
  }
  reverse[n++] = {Table[0x7F], 0x7F};
  reverse[n++] = {0, 0};  // fills the slot; U+0000 is ASCII and never looked up
  std::sort(reverse.begin(), reverse.end());
  return reverse;
}

}  // namespace

char32_t cp437_to_unicode(std::uint8_t code, bool screen_glyphs) {
  if (!screen_glyphs && (code < 0x20 || code == 0x7F)) return code;
  return Table[code];
}

void cp437_append_utf8(std::uint8_t code, std::string& out, bool screen_glyphs) {
  char32_t ch = cp437_to_unicode(code, screen_glyphs);
  if (ch < 0x80) {
    out += static_cast<char>(ch);
  } else if (ch < 0x800) {
    out += static_cast<char>(0xC0 | (ch >> 6));
    out += static_cast<char>(0x80 | (ch & 0x3F));
  } else {
    // Every character in the table lies in the Basic Multilingual Plane.
    out += static_cast<char>(0xE0 | (ch >> 12));
    out += static_cast<char>(0x80 | ((ch >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (ch & 0x3F));
  }
}

std::string cp437_to_utf8(std::string_view cp437_text, bool screen_glyphs) {
  std::string out;
  out.reserve(cp437_text.size());
  for (char c : cp437_text) cp437_append_utf8(static_cast<std::uint8_t>(c), out, screen_glyphs);
  return out;
}

int unicode_to_cp437(char32_t ch) {
  if (ch < 0x80) return static_cast<int>(ch);
  static const Reverse reverse = make_reverse();
  auto at = std::lower_bound(reverse.begin(), reverse.end(), std::make_pair(ch, std::uint8_t{0}));
  if (at != reverse.end() && at->first == ch) return at->second;
  for (const auto& [alternate, code] : Alternates) {
    if (alternate == ch) return code;
  }
  return -1;
}
