// Percentages and bar lengths of the results: the door's display and the
// sysop's exports show the same figures.
//
// Records the door did not count itself (edited, converted or damaged) can
// hold votes above total_votes or below zero; the values are held inside
// their columns so the table keeps its shape.
#pragma once

#include <cstdint>

constexpr int PlainBarWidth = 31;
constexpr int BoxedBarWidth = 18;

/// votes * 100 / total_votes, truncated toward zero, held to 0..100.
/// `total_votes` must not be 0.
unsigned result_percent(std::int16_t votes, std::int16_t total_votes);

/// "=" characters of the plain bar for a percentage: 0..31.
int plain_bar_length(unsigned percent);

/// "\376" characters of the boxed bar: 0..18, and 0 when `votes` <= 0.
int boxed_bar_length(std::int16_t votes, unsigned percent);

/// The creation time as the 24-character ctime text plus its line feed:
/// "Mon Dec 05 14:03:07 1994\n", in local time.
void creation_time_text(std::uint32_t created, char out[32]);
