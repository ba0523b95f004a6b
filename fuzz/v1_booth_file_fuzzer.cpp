// The version 1.xx block as the upgrade utility reads it: a file of any
// length, read as far as it goes into a block that starts all zero. Counts
// outside 0..20 must come out clamped so that they can index the tables.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "common/little_endian.h"
#include "common/v1_booth_file.h"

namespace {

bool count_in_range(const std::uint8_t* p, int limit) {
  const auto value = static_cast<std::int16_t>(get_le16(p));
  return value >= 0 && value <= limit;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // Kept between runs: the block is large and the fuzzer runs one input at a time.
  static std::uint8_t in[V1BoothFileSize];
  static std::uint8_t out[V1BoothFileSize];
  static V1BoothFile decoded;
  V1BoothFile* file = &decoded;
  *file = V1BoothFile{};
  std::memset(in, 0, V1BoothFileSize);
  std::memcpy(in, data, size < V1BoothFileSize ? size : V1BoothFileSize);
  decode_v1_booth_file(in, *file);
  if (file->question_count < 0 || file->question_count > V1MaxQuestions) std::abort();
  for (int i = 0; i < V1MaxQuestions; ++i) {
    if (file->answer_counts[i] < 0 || file->answer_counts[i] > V1MaxAnswers) std::abort();
    if (file->questions[i][V1TextFieldSize] != '\0') std::abort();
    if (file->creators[i][V1CreatorFieldSize] != '\0') std::abort();
    for (int j = 0; j < V1MaxAnswers; ++j)
      if (file->answer_texts[i][j][V1TextFieldSize] != '\0') std::abort();
  }

  // Written back, the block differs from the input at most in the counts the
  // decoder had to clamp.
  encode_v1_booth_file(*file, out);
  if (std::memcmp(in, out, V1BoothFileSize) == 0) return 0;
  for (std::size_t at = 0; at < V1BoothFileSize; ++at) {
    if (in[at] == out[at]) continue;
    const std::size_t field = at & ~static_cast<std::size_t>(1);
    const bool question_count = field == 0;
    const bool answer_count = field >= V1AnswerCountsOffset && field < V1AnswerTextsOffset;
    if (question_count && !count_in_range(in, V1MaxQuestions)) continue;
    if (answer_count && !count_in_range(in + field, V1MaxAnswers)) continue;
    std::abort();
  }
  return 0;
}
