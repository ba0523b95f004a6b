// The version 1.xx booth file "TALLYBOX.BBS": one block of 39204 bytes.
//
//   offset  size field
//        0     2 question_count  int16, 0..20
//        2  1200 (not read)
//     1202   720 creators        20 x char[36]
//     1922  1200 questions       20 x char[60]
//     3122    40 answer_counts   20 x int16
//     3162 24000 answer_texts    20 x 20 x char[60]; [i][j] at 3162+1200i+60j
//    27162 12042 (not read)
#pragma once

#include <cstddef>
#include <cstdint>

#include "common/record_text.h"

constexpr std::size_t V1BoothFileSize = 39204;
constexpr int V1MaxQuestions = 20;
constexpr int V1MaxAnswers = 20;
constexpr std::size_t V1AnswerCountsOffset = 3122;
constexpr std::size_t V1AnswerTextsOffset = 3162;
constexpr std::size_t V1CreatorFieldSize = 36;
constexpr std::size_t V1TextFieldSize = 60;
constexpr std::size_t V1HeadUnreadSize = 1200;
constexpr std::size_t V1TailUnreadSize = 12042;

struct V1BoothFile {
  // Clamped to 0..20 when decoded.
  std::int16_t question_count = 0;
  std::uint8_t unread_head[V1HeadUnreadSize] = {};  // kept for the encoder
  char creators[V1MaxQuestions][V1CreatorFieldSize + 1] = {};
  char questions[V1MaxQuestions][V1TextFieldSize + 1] = {};
  // Clamped to 0..20 when decoded.
  std::int16_t answer_counts[V1MaxQuestions] = {};
  char answer_texts[V1MaxQuestions][V1MaxAnswers][V1TextFieldSize + 1] = {};
  std::uint8_t unread_tail[V1TailUnreadSize] = {};
};

/// Writes the whole 39204-byte block.
void encode_v1_booth_file(const V1BoothFile& file, std::uint8_t out[V1BoothFileSize]);

/// Reads a block. Counts are clamped to 0..20; texts end at the field's end.
void decode_v1_booth_file(const std::uint8_t in[V1BoothFileSize], V1BoothFile& file);
