// Colour descriptions: words such as "bright yellow on red" turned into a PC
// text attribute. Door texts carry them between backquotes; the configuration
// file's colour values use the same words.
#pragma once

#include <cstdint>
#include <string_view>

/// The attribute a description gives. Starts from grey on black (0x07); the
/// first colour word is the foreground, every later one the background;
/// "BRIGHT" and "FLASHING" set their bits wherever they stand; other words
/// (and all but the first 39 characters of a long word) are ignored. Letter
/// case does not matter; words are separated by blanks or tabs.
std::uint8_t colour_description_attribute(std::string_view description);
