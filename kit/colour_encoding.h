// The bytes that change a terminal's colour from one PC attribute to another:
// ANSI SGR sequences and AVATAR codes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

/// The shortest ANSI SGR sequence that takes a terminal showing `from` to
/// `to` ("" when they are equal). Without `from` (the terminal's state is
/// unknown) the sequence resets and sets every part of `to`. Only the SGR
/// codes that ANSI.SYS-era terminals know are used (0, 1, 5, 30-37, 40-47).
std::string ansi_colour_sequence(std::optional<std::uint8_t> from, std::uint8_t to);

/// The longest such sequence: a reset, brightness, flashing and both colours
/// ("\x1b[0;1;5;37;47m").
inline constexpr std::size_t LongestAnsiColourSequence = 14;

/// The same sequence appended to `out`, which the kit's output buffer is:
/// no string is made for it on the way.
void append_ansi_colour_sequence(std::string& out, std::optional<std::uint8_t> from,
                                 std::uint8_t to);

/// AVATAR's "set attribute": ^V ^A with the colour bits, followed by ^V ^B
/// when the attribute is flashing (^V ^A itself clears flashing).
std::string avatar_colour_sequence(std::uint8_t to);

/// AVATAR's repeat: ^Y, the character, the count.
std::string avatar_repeat_sequence(char ch, std::uint8_t count);
