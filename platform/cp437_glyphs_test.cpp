/*
 * Checks the screens' glyph literals against the converter: a table pairs each with the character
 * it should draw, and cp437_to_unicode must turn its byte into that character.
 */
#include "platform/cp437_glyphs.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "platform/cp437.h"

namespace {

TEST(Cp437Glyphs, EachNameIsTheCharacterItSays) {
  const struct {
    const char* glyph;
    char32_t shown;
  } cases[] = {
      {CP437_HLINE, U'─'},       {CP437_VLINE, U'│'},        {CP437_D_HLINE, U'═'},
      {CP437_D_VLINE, U'║'},     {CP437_D_ULCORNER, U'╔'},   {CP437_D_URCORNER, U'╗'},
      {CP437_D_LLCORNER, U'╚'},  {CP437_D_LRCORNER, U'╝'},   {CP437_D_LTEE, U'╠'},
      {CP437_D_RTEE, U'╣'},      {CP437_D_TTEE, U'╦'},       {CP437_D_BTEE, U'╩'},
      {CP437_D_PLUS, U'╬'},      {CP437_DV_LTEE, U'╟'},      {CP437_DV_RTEE, U'╢'},
      {CP437_LIGHT_SHADE, U'░'}, {CP437_MEDIUM_SHADE, U'▒'}, {CP437_DARK_SHADE, U'▓'},
      {CP437_FULL_BLOCK, U'█'},  {CP437_LOWER_HALF, U'▄'},   {CP437_UPPER_HALF, U'▀'},
      {CP437_SQUARE, U'■'},
  };
  for (const auto& c : cases) {
    // The comparison below reads the first byte alone, so a longer literal would pass it
    // unnoticed.
    ASSERT_EQ(std::char_traits<char>::length(c.glyph), 1u);
    // Where char is signed, '\304' is -60; the cast makes it code 196.
    EXPECT_EQ(cp437_to_unicode(static_cast<std::uint8_t>(c.glyph[0])), c.shown)
        << static_cast<unsigned>(static_cast<std::uint8_t>(c.glyph[0]));
  }
  static_assert(cp437_char(CP437_D_HLINE) == '\315');
}

}  // namespace
