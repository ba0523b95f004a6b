// Bytes on the caller's line: a whole call played through the kit's
// in-memory line, once for an ANSI caller and once for an AVATAR caller. The
// recorded bytes are cut into screens at each clear, and every screen is
// compared with the fewest bytes that show it (wire_cost.h).
//
//   bench_wire [--json]        the figures, as text or JSON
//   bench_wire --dump [avatar] the raw bytes of the ANSI (or AVATAR) call
//
// The call: the opening banner, the main menu, V, the first question of the
// chooser, answer 1 on the voting screen, the boxed results of that
// 15-answer question, then the chooser again, Q, Q. Three of its screens
// are measured alone, then the whole call ("whole tour").
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "bench/fixtures.h"
#include "bench/wire_cost.h"
#include "common/booth_record.h"
#include "door/door_start.h"
#include "kit/kit.h"

namespace {

constexpr int LineSpeed = 2400;

bool write_text(const std::string& path, const std::string& text) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) return false;
  const bool ok = std::fwrite(text.data(), 1, text.size(), file) == text.size();
  return std::fclose(file) == 0 && ok;
}

// Two questions of 15 answers with votes, so that the results are boxed and
// a second question brings the chooser back after the first vote.
bool write_data(const std::string& dir, int emulation) {
  const std::string door32 = "0\n-1\n2400\nBench BBS\n1\nWire Caller\nWire Caller\n10\n60\n" +
                             std::to_string(emulation) + "\n1\n";
  return write_booth_file(dir + "/TALLYBOX.QST", 2, 0) && write_text(dir + "/DOOR32.SYS", door32) &&
         write_text(dir + "/Tallybox.CFG", "ViewUnanswered Yes\n");
}

// The bytes sent during one call.
bool play_call(int emulation, std::string& sent) {
  const std::string dir = make_scratch_dir("wire");
  if (dir.empty() || !write_data(dir, emulation)) return false;
  MemoryLine line;
  line.keys =
      "\r"
      "V"
      "1"
      "1\r"
      "\r"
      "Q"
      "Q";
  line.scripted_clock = true;
  line.clock = 1700000000;
  kit_use_memory_line(&line);
  const int errorlevel = kit_run_call([&] { run_door({"-D" + dir, "-S" + dir}); });
  kit_reset();
  kit_use_memory_line(nullptr);
  remove_scratch_dir(dir);
  sent = line.sent;
  if (errorlevel != 0) std::fprintf(stderr, "bench_wire: the call ended with %d\n", errorlevel);
  return errorlevel == 0;
}

struct Screen {
  const char* name;
  const char* marker;  // text only this screen shows
  std::size_t begin = 0, end = 0;
};

// The cost of sent[begin, end), read with the terminal in the state the
// bytes before it left it.
WireCost cost_of(const std::string& sent, std::size_t begin, std::size_t end,
                 WireEmulation emulation) {
  const WireCost before = measure_wire(sent.substr(0, begin), emulation);
  const WireCost through = measure_wire(sent.substr(0, end), emulation);
  WireCost cost;
  cost.bytes_sent = through.bytes_sent - before.bytes_sent;
  cost.shown = through.shown - before.shown;
  cost.control_bytes = through.control_bytes - before.control_bytes;
  cost.colour_bytes = through.colour_bytes - before.colour_bytes;
  cost.attribute_changes = through.attribute_changes - before.attribute_changes;
  cost.minimum_ansi = through.minimum_ansi - before.minimum_ansi;
  cost.malformed = through.malformed - before.malformed;
  return cost;
}

// A screen runs from the clear before its marker to the next clear; clears
// with nothing shown between them all belong to the screen they begin.
bool find_screens(const std::string& sent, WireEmulation emulation, std::vector<Screen>& screens) {
  const std::vector<std::size_t> starts = screen_clears(sent, emulation);
  for (Screen& screen : screens) {
    const std::size_t at = sent.find(screen.marker);
    if (at == std::string::npos) return false;
    std::size_t first = 0;
    screen.end = sent.size();
    for (std::size_t k = 0; k < starts.size(); ++k) {
      if (starts[k] <= at) first = k;
      if (starts[k] > at) {
        screen.end = starts[k];
        break;
      }
    }
    while (first > 0 && cost_of(sent, starts[first - 1], starts[first], emulation).shown == 0) {
      --first;
    }
    screen.begin = starts.empty() ? 0 : starts[first];
  }
  return true;
}

std::vector<Screen> the_screens() {
  return {{"main menu", "Vote on a Topic"},
          {"voting screen", "Enter answer number"},
          {"boxed results", " Press Enter"}};
}

}  // namespace

int main(int argc, char** argv) {
  const bool json = argc > 1 && std::strcmp(argv[1], "--json") == 0;
  if (argc > 1 && std::strcmp(argv[1], "--dump") == 0) {
    std::string sent;
    play_call(argc > 2 ? 2 : 1, sent);
    std::fwrite(sent.data(), 1, sent.size(), stdout);
    return 0;
  }
  std::string ansi_sent, avatar_sent;
  if (!play_call(1, ansi_sent) || !play_call(2, avatar_sent)) return 1;
  std::vector<Screen> ansi_screens = the_screens();
  std::vector<Screen> avatar_screens = the_screens();
  if (!find_screens(ansi_sent, WireEmulation::ansi, ansi_screens) ||
      !find_screens(avatar_sent, WireEmulation::avatar, avatar_screens)) {
    std::fprintf(stderr, "bench_wire: a screen is missing from the call\n");
    return 1;
  }
  // The whole call as well, from its first byte to its last.
  ansi_screens.push_back({"whole tour", "", 0, ansi_sent.size()});
  avatar_screens.push_back({"whole tour", "", 0, avatar_sent.size()});
  // Both callers must have been shown the same screens.
  bool ok = shown_screens(ansi_sent, WireEmulation::ansi) ==
            shown_screens(avatar_sent, WireEmulation::avatar);
  if (json) std::printf("{\"screens\": [");
  for (std::size_t s = 0; s < ansi_screens.size(); ++s) {
    const WireCost ansi =
        cost_of(ansi_sent, ansi_screens[s].begin, ansi_screens[s].end, WireEmulation::ansi);
    const WireCost avatar =
        cost_of(avatar_sent, avatar_screens[s].begin, avatar_screens[s].end, WireEmulation::avatar);
    if (ansi.malformed || avatar.malformed) ok = false;
    const double ratio = static_cast<double>(ansi.bytes_sent) / ansi.minimum_ansi;
    if (json) {
      std::printf(
          "%s{\"screen\": \"%s\", \"ansi_bytes\": %lld, \"minimum_ansi\": %lld, "
          "\"avatar_bytes\": %lld, \"shown\": %lld, \"avatar_shown\": %lld, "
          "\"attribute_changes\": %lld, \"ansi_colour_bytes\": %lld, \"ansi_control_bytes\": %lld, "
          "\"malformed\": %lld, \"ansi_seconds_2400\": %.2f, \"avatar_seconds_2400\": %.2f}",
          s ? ", " : "", ansi_screens[s].name, static_cast<long long>(ansi.bytes_sent),
          static_cast<long long>(ansi.minimum_ansi), static_cast<long long>(avatar.bytes_sent),
          static_cast<long long>(ansi.shown), static_cast<long long>(avatar.shown),
          static_cast<long long>(ansi.attribute_changes), static_cast<long long>(ansi.colour_bytes),
          static_cast<long long>(ansi.control_bytes),
          static_cast<long long>(ansi.malformed + avatar.malformed),
          line_seconds(ansi.bytes_sent, LineSpeed), line_seconds(avatar.bytes_sent, LineSpeed));
    } else {
      std::printf(
          "%-14s ANSI %5lld bytes (minimum %5lld, %.3f x, %5.2f s at 2400)  AVATAR %5lld bytes "
          "(%5.2f s)  shown %lld/%lld\n",
          ansi_screens[s].name, static_cast<long long>(ansi.bytes_sent),
          static_cast<long long>(ansi.minimum_ansi), ratio,
          line_seconds(ansi.bytes_sent, LineSpeed), static_cast<long long>(avatar.bytes_sent),
          line_seconds(avatar.bytes_sent, LineSpeed), static_cast<long long>(ansi.shown),
          static_cast<long long>(avatar.shown));
    }
  }
  if (json) std::printf("], \"consistent\": %s}\n", ok ? "true" : "false");
  if (!ok) std::fprintf(stderr, "bench_wire: the two callers were not shown the same screens\n");
  return ok ? 0 : 1;
}
