// Helpers shared by the editor's tests: key scripts, screen reading in body
// coordinates, booth files in a scratch directory.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "common/booth_record.h"
#include "editor/editor.h"
#include "editor/startup.h"
#include "platform/screen/testing/fake_console.h"

namespace editor_test {

/// Queues a key script: plain characters as themselves, named keys in
/// braces: {enter} {esc} {bs} {f1} {f2} {f3} {f9} {f10} {home} {end} {up}
/// {down} {left} {right} {pgup} {pgdn} {ins} {del} {cleft} {cright} {cend}
/// {chome} {ctrlc}.
inline void add_script(FakeConsole& console, const std::string& script) {
  struct Named {
    const char* name;
    PcKey key;
  };
  static const Named names[] = {
      {"enter", plain_key(key_enter)},
      {"esc", plain_key(key_esc)},
      {"bs", plain_key(key_backspace)},
      {"ctrlc", plain_key(key_ctrl_c)},
      {"f1", extended_key(scan_f1)},
      {"f2", extended_key(scan_f2)},
      {"f3", extended_key(scan_f3)},
      {"f9", extended_key(scan_f9)},
      {"f10", extended_key(scan_f10)},
      {"home", extended_key(scan_home)},
      {"end", extended_key(scan_end)},
      {"up", extended_key(scan_up)},
      {"down", extended_key(scan_down)},
      {"left", extended_key(scan_left)},
      {"right", extended_key(scan_right)},
      {"pgup", extended_key(scan_page_up)},
      {"pgdn", extended_key(scan_page_down)},
      {"ins", extended_key(scan_insert)},
      {"del", extended_key(scan_delete)},
      {"cleft", extended_key(scan_ctrl_left)},
      {"cright", extended_key(scan_ctrl_right)},
      {"cend", extended_key(scan_ctrl_end)},
      {"chome", extended_key(scan_ctrl_home)},
  };
  for (std::size_t i = 0; i < script.size(); ++i) {
    if (script[i] != '{') {
      console.add_key(plain_key(static_cast<std::uint8_t>(script[i])));
      continue;
    }
    std::size_t close = script.find('}', i);
    std::string name = script.substr(i + 1, close - i - 1);
    bool found = false;
    for (const Named& n : names)
      if (name == n.name) {
        console.add_key(n.key);
        found = true;
      }
    if (!found) ADD_FAILURE() << "unknown key {" << name << "}";
    i = close;
  }
}

/// `count` characters of body row `y` from column `x`.
inline std::string body_text(const TextScreen& screen, int x, int y, int count) {
  return screen_text(screen, x, y + 3, count);
}
inline std::uint8_t body_attr(const TextScreen& screen, int x, int y) {
  return screen_cell(screen, x, y + 3).attr;
}
/// Body row `y` whole, trailing blanks dropped.
inline std::string body_row(const TextScreen& screen, int y) {
  std::string row = body_text(screen, 1, y, 80);
  row.erase(row.find_last_not_of(' ') + 1);
  return row;
}

constexpr std::uint8_t attr(std::uint8_t background, std::uint8_t text) {
  return static_cast<std::uint8_t>(background << 4 | text);
}

/// A scratch directory, removed with everything in it at the end.
class ScratchDir {
 public:
  ScratchDir() {
    char pattern[] = "/tmp/tallyedit_test_XXXXXX";
    path_ = mkdtemp(pattern);
  }
  ~ScratchDir() { std::filesystem::remove_all(path_); }
  const std::string& path() const { return path_; }
  std::string file(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

inline BoothRecord make_record(const std::string& question, std::vector<std::string> answers,
                               std::vector<int> votes = {}) {
  BoothRecord record;
  set_field_text(record.question, question);
  for (std::size_t i = 0; i < answers.size(); ++i) set_field_text(record.answers[i], answers[i]);
  int total = 0;
  for (std::size_t i = 0; i < votes.size(); ++i) {
    record.votes[i] = static_cast<std::int16_t>(votes[i]);
    total += votes[i];
  }
  record.answer_count = static_cast<std::int16_t>(answers.size());
  record.total_votes = static_cast<std::int16_t>(total);
  set_field_text(record.creator, "Some Caller");
  record.created = 820454400;  // 1996-01-01
  return record;
}

using Bytes = std::vector<std::uint8_t>;

inline Bytes booth_bytes(const std::vector<BoothRecord>& records) {
  Bytes out;
  for (const BoothRecord& record : records) {
    std::uint8_t bytes[BoothRecordSize];
    encode_booth(record, bytes);
    out.insert(out.end(), bytes, bytes + BoothRecordSize);
  }
  return out;
}

inline void write_bytes(const std::string& path, const Bytes& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
}

inline Bytes read_bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

/// A console with a screen snapshot taken at every wait, and an editor on it.
struct Session {
  Session() {
    console.on_wait = [this](const TextScreen& screen) { snapshots.push_back(screen); };
    editor.now = [] { return static_cast<std::time_t>(1700000000); };
  }
  FakeConsole console;
  Editor editor{console};
  std::vector<TextScreen> snapshots;

  /// The screen at the last wait: what the sysop saw when the script ran out.
  const TextScreen& last() const { return snapshots.back(); }
};

/// A booth file of `records` in a scratch directory and an editor session
/// that runs on it.
struct EditorOnFile {
  ScratchDir dir;
  std::string path = dir.file("POLL.QST");
  Bytes stored;
  Session s;
  int code = -1;

  explicit EditorOnFile(const std::vector<BoothRecord>& records) : stored(booth_bytes(records)) {
    write_bytes(path, stored);
  }
  /// Runs the editor on the file until the script runs out; `last()` is then
  /// the screen the sysop saw at that moment.
  const TextScreen& run(const std::string& script) {
    add_script(s.console, script);
    code = run_editor(s.editor, {path});
    return s.last();
  }
  int pauses() const {
    int n = 0;
    for (const auto& wait : s.console.waits) n += wait.kind == FakeConsole::Wait::pause;
    return n;
  }
};

}  // namespace editor_test
