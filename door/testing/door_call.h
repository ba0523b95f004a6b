// Playing whole calls of the door inside the test process: the kit's
// in-memory line carries the caller's keys and records every byte sent; the
// kit's exit returns to the test with the errorlevel.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "door/door_start.h"
#include "door/testing/door_fixtures.h"
#include "kit/kit.h"
#include "kit/kit_state.h"

/// A caller as a 52-line DOOR.SYS of WildCat's layout describes one.
struct DropCaller {
  std::string name = "Ann Caller";
  int security = 10;
  bool ansi = false;  // "GR" or "NG" on line 20
  std::string sysop = "Sam Sysop";
  int node = 1;
  int minutes = 45;
};

inline std::string door_sys_text(const DropCaller& c) {
  std::vector<std::string> lines(52);
  lines[0] = "COM1:";
  lines[1] = "38400";
  lines[2] = "8";
  lines[3] = std::to_string(c.node);
  lines[4] = "38400";
  lines[5] = "Y";
  lines[6] = "N";
  lines[7] = "Y";
  lines[8] = "Y";
  lines[9] = c.name;
  lines[10] = "Springfield, XX";
  lines[11] = "555-0100";
  lines[12] = "555-0101";
  lines[13] = "";
  lines[14] = std::to_string(c.security);
  lines[15] = "12";
  lines[16] = "12/01/94";
  lines[17] = std::to_string(c.minutes * 60);
  lines[18] = std::to_string(c.minutes);
  lines[19] = c.ansi ? "GR" : "NG";
  lines[20] = "24";
  lines[21] = "N";
  lines[22] = "1";
  lines[23] = "1";
  lines[24] = "12/31/99";
  lines[25] = "7";
  lines[26] = "Z";
  lines[27] = "0";
  lines[28] = "0";
  lines[29] = "0";
  lines[30] = "999999";
  lines[31] = "01/01/70";
  lines[32] = "C:\\WC30\\";
  lines[33] = "C:\\WC30\\GEN\\";
  lines[34] = c.sysop;
  lines[35] = c.name;
  lines[36] = "00:00";
  lines[37] = "Y";
  lines[38] = "N";
  lines[39] = "Y";
  lines[40] = "7";
  lines[41] = "0";
  lines[42] = "12/01/94";
  lines[43] = "14:00";
  lines[44] = "13:00";
  lines[45] = "32768";
  lines[46] = "0";
  lines[47] = "0";
  lines[48] = "0";
  lines[49] = "";
  lines[50] = "0";
  lines[51] = "0";
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  return text;
}

/// Everything one played call left behind.
struct CallResult {
  int errorlevel = -1;
  std::string sent;     // bytes to the caller
  std::string console;  // the kit's sysop console
  bool hung_up = false;
  std::string cwd_after;  // the current directory when the call had ended
};

/// A data directory (which also holds the drop file) and the means to play
/// calls in it. The current directory is put back after every call, also when
/// the call ended before the door could restore it.
class DoorCall : public ::testing::Test {
 protected:
  ScratchDir dir;
  std::string start_dir;
  // Calls run on the kit's scripted clock unless a test needs real time.
  bool scripted_clock = true;
  // The kit sends every blank, as it did before it moved the cursor over
  // blanks the screen shows: what the screens are compared with.
  bool every_blank = false;

  void SetUp() override {
    char here[4096];
    start_dir = ::getcwd(here, sizeof here) ? here : "/";
    ::unsetenv("TALLY");
    ::unsetenv("tally");
  }

  std::string booth_file() const { return dir.file("TALLYBOX.QST"); }
  std::string voter_file() const { return dir.file("TALLYBOX.USR"); }
  std::string log_file(int node = 1) const {
    char name[32];
    std::snprintf(name, sizeof name, "TALLY%03d.LOG", node);
    return dir.file(name);
  }

  void write_booths(const std::vector<BoothRecord>& records) {
    write_bytes(booth_file(), booth_file_bytes(records));
  }
  void write_config(const std::string& text) { write_bytes(dir.file("Tallybox.CFG"), text); }
  void write_drop_file(const DropCaller& caller) {
    write_bytes(dir.file("DOOR.SYS"), door_sys_text(caller));
  }

  /// Plays a call with `keys` from the caller; the drop file and the data
  /// are in the scratch directory. `extra` are further door arguments.
  CallResult play(const std::string& keys, std::vector<std::string> extra = {},
                  int open_limit_seconds = OpenWaitStandardSeconds) {
    std::vector<std::string> args = {"-D" + dir.path(), "-S" + dir.path()};
    args.insert(args.end(), extra.begin(), extra.end());
    return play_args(keys, args, "", open_limit_seconds);
  }

  /// Plays a local-mode call by the caller `name`.
  CallResult play_local(const std::string& name, const std::string& keys,
                        std::vector<std::string> extra = {}) {
    std::vector<std::string> args = {"-LOCAL", "-D" + dir.path()};
    args.insert(args.end(), extra.begin(), extra.end());
    return play_args(keys, args, name + "\r");
  }

  CallResult play_args(const std::string& keys, const std::vector<std::string>& args,
                       const std::string& console_keys,
                       int open_limit_seconds = OpenWaitStandardSeconds,
                       const std::string& from = "") {
    if (!from.empty() && ::chdir(from.c_str()) != 0) ADD_FAILURE() << "cannot enter " << from;
    MemoryLine line;
    line.keys = keys;
    line.console_keys = console_keys;
    line.scripted_clock = scripted_clock;
    line.clock = 786636187;
    kit_reset();
    kit_use_memory_line(&line);
    kit_state().cursor_moves = !every_blank;
    CallResult result;
    result.errorlevel = kit_run_call([&] { run_door(args, open_limit_seconds); });
    char here[4096];
    result.cwd_after = ::getcwd(here, sizeof here) ? here : "";
    kit_use_memory_line(nullptr);
    kit_reset();
    if (::chdir(start_dir.c_str()) != 0) ADD_FAILURE() << "cannot return to " << start_dir;
    result.sent = line.sent;
    result.console = line.console;
    result.hung_up = line.hung_up;
    return result;
  }

  /// The texts of the log's lines, without their time stamps; the call
  /// header lines are given as "HEADER".
  std::vector<std::string> log_texts(int node = 1) const {
    std::vector<std::string> texts;
    std::istringstream in(read_bytes(log_file(node)));
    std::string line;
    static const std::regex stamp(R"(^> [ 0-9]\d:\d\d:\d\d  (.*)$)");
    while (std::getline(in, line)) {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      std::smatch m;
      if (line.rfind("----------  ", 0) == 0) {
        texts.push_back("HEADER");
      } else if (std::regex_match(line, m, stamp)) {
        texts.push_back(m[1]);
      } else if (!line.empty()) {
        texts.push_back("?" + line);
      }
    }
    return texts;
  }
};

/// The text a caller's screen shows, without colour and cursor sequences
/// (ANSI CSI sequences, AVATAR ^V sequences, form feeds); AVATAR repeats
/// (^Y, character, count) are spelled out, and so are the blanks a cursor
/// move (ESC [ n C) passes over: the kit moves only over blanks the screen
/// already shows.
inline std::string without_controls(const std::string& sent) {
  std::string out;
  for (std::size_t i = 0; i < sent.size(); ++i) {
    const char c = sent[i];
    if (c == '\031' && i + 2 < sent.size()) {
      out.append(static_cast<unsigned char>(sent[i + 2]), sent[i + 1]);
      i += 2;
    } else if (c == '\033' && i + 1 < sent.size() && sent[i + 1] == '[') {
      i += 2;
      const std::size_t params = i;
      while (i < sent.size() && !(sent[i] >= '@' && sent[i] <= '~')) ++i;
      if (i < sent.size() && sent[i] == 'C') {
        const int n = i > params ? std::atoi(sent.substr(params, i - params).c_str()) : 1;
        out.append(static_cast<std::size_t>(n), ' ');
      }
    } else if (c == '\026' && i + 2 < sent.size()) {
      i += sent[i + 1] == '\001' ? 2 : 1;
    } else if (c != '\f') {
      out += c;
    }
  }
  return out;
}

/// How often `needle` occurs in `hay`.
inline int count_of(const std::string& hay, const std::string& needle) {
  int n = 0;
  for (std::size_t at = hay.find(needle); at != std::string::npos;
       at = hay.find(needle, at + needle.size())) {
    ++n;
  }
  return n;
}
