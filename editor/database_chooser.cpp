#include "editor/database_chooser.h"

#include <cstdio>
#include <vector>

#include "editor/boxes.h"
#include "editor/input_name.h"
#include "editor/screen_text.h"
#include "platform/cp437_glyphs.h"
#include "platform/dos_dir.h"

namespace {

// A Linux file name may pass DOS's 8.3 twelve characters. Listed whole it
// would push the columns out of line and, 40 of them, scroll the list off
// the screen; it is listed cut, marked with "~" as DOS shows a long name.
// The number picks the file by its whole name.
std::string listed_name(const std::string& name) {
  return name.size() <= 12 ? name : name.substr(0, 11) + "~";
}

// One choice of the chooser: the key in yellow between white brackets, then
// what it does in light blue.
void write_choice(TextScreen& s, const std::string& key, const std::string& text) {
  write_in(s, pc_white, "[");
  write_in(s, pc_yellow, key);
  write_in(s, pc_white, "]");
  write_in(s, pc_light_blue, text);
}

struct Chooser {
  Editor& editor;
  std::string scan_directory;
  std::vector<std::string> database_names;
  int prompt_x = 1, prompt_y = 1;  // the cursor just after "Select > "

  TextScreen& screen() { return editor.screen(); }

  void scan() {
    database_names.clear();
    screen_clear_window(screen());
    write_at(screen(), 2, 3, pc_white, "Scanning File <");
    for (const DosDirEntry& entry : dos_find_files(join_directory(scan_directory, "*.*"))) {
      write_at(screen(), 17, 3, pc_yellow, pad_right(listed_name(entry.name), 12));
      write_in(screen(), pc_white, ">");
      if (entry.size % static_cast<std::int64_t>(BoothRecordSize) == 0 &&
          database_names.size() < MaxListedDatabases)
        database_names.push_back(entry.name);
    }
  }

  void show_list() {
    TextScreen& s = screen();
    screen_clear_window(s);
    write_in(s, pc_white, " Current Directory - ");
    write_in(s, pc_light_green, scan_directory + "\n\r");
    if (database_names.empty()) {
      write_in(s, pc_red, "\n\r\n\r No Tallybox format database file found!\n\r\n\r");
    } else {
      screen_write(s, "\n\r ");
      for (std::size_t k = 1; k <= database_names.size(); ++k) {
        char number[8];
        std::snprintf(number, sizeof number, "%03d", static_cast<int>(k));
        write_choice(s, number, " " + pad_right(listed_name(database_names[k - 1]), 12) + "    ");
        if (k % 3 == 0) screen_write(s, "\n\r ");
      }
    }
    write_in(s, pc_white, "\n\r\n\r ");
    write_choice(s, "D", " for new directory      ");
    write_choice(s, "Q", " to quit      ");
    write_choice(s, "N", " New Database\n\r");
    write_in(s, pc_light_cyan, "\n\r Select > ");
    cursor_on(editor);
    prompt_x = screen_where_x(s);
    prompt_y = screen_where_y(s);
  }

  // The prompt again, with what was typed at it erased.
  void clear_prompt() {
    cursor_on(editor);
    screen_goto(screen(), prompt_x, prompt_y);
    screen_clear_to_end_of_row(screen());
  }

  // Reads the selection line. The line end echoed on the window's last row
  // would scroll the list up one row at every try; the screen is put back as
  // it was with the typed text on the prompt row instead.
  bool read_selection(std::string& line) {
    ScreenCopy before = save_screen(editor);
    std::uint8_t attr = screen().attr;
    if (editor.console.read_line(line, SelectionLineLength) != LineRead::entered) return false;
    restore_screen(editor, before);
    screen_set_attr(screen(), attr);
    screen_goto(screen(), prompt_x, prompt_y);
    screen_write(screen(), line);
    return true;
  }

  std::string ask_directory() {
    ScreenCopy copy = save_screen(editor);
    std::string top = CP437_D_ULCORNER + repeat(cp437_char(CP437_D_HLINE), 17) +
                      "[ Change Directory ]" + repeat(cp437_char(CP437_D_HLINE), 15) +
                      CP437_D_URCORNER;
    draw_frame(editor, 13, 8, 54, 4, top);
    write_at(screen(), 15, 10, pc_white, "Please enter the new directory");
    write_at(screen(), 16, 11, pc_yellow, "> ");
    screen_goto(screen(), 18, 11);
    std::string answer = input_name(editor, 47);
    if (answer.empty() && !editor.ended()) restore_screen(editor, copy);
    return answer;
  }

  std::string ask_name() {
    ScreenCopy copy = save_screen(editor);
    draw_frame(editor, 25, 6, 25, 4,
               CP437_D_ULCORNER CP437_D_HLINE
               "[ New Database Name ]" CP437_D_HLINE CP437_D_URCORNER);
    write_at(screen(), 27, 8, pc_white, "Please enter the Name");
    write_at(screen(), 28, 9, pc_yellow, "> ");
    screen_goto(screen(), 30, 9);
    std::string answer = input_name(editor, 8);
    if (answer.empty() && !editor.ended()) restore_screen(editor, copy);
    return answer;
  }

  // One pass over a directory. True when a new pass is wanted.
  bool pass() {
    scan();
    show_list();
    for (;;) {
      std::string line;
      if (!read_selection(line)) {
        editor_exit(editor, exit_broken_off);
        return false;
      }
      const char first = line.empty() ? '\0' : line[0];
      if (first == 'D' || first == 'd') {
        std::string directory = ask_directory();
        if (editor.ended()) return false;
        if (!directory.empty()) {
          scan_directory = directory;
          return true;
        }
        clear_prompt();
      } else if (first == 'Q' || first == 'q') {
        editor_exit(editor, exit_normal);
        return false;
      } else if (first == 'N' || first == 'n') {
        std::string name = ask_name();
        if (editor.ended()) return false;
        if (!name.empty()) {
          editor.database_path = join_directory(scan_directory, name + ".QST");
          return false;
        }
        clear_prompt();
      } else {
        int k = selection_number(line);
        if (k >= 1 && k <= static_cast<int>(database_names.size())) {
          editor.database_path = join_directory(scan_directory, database_names[k - 1]);
          return false;
        }
        invalid_key_box(editor);
        clear_prompt();
      }
    }
  }
};

bool is_separator(char c) {
  return c == '\\' || c == '/';
}

}  // namespace

std::string join_directory(const std::string& directory, const std::string& name) {
  if (directory.empty()) return name;
  if (is_separator(directory.back())) return directory + name;
  const bool dos_style =
      directory.find('\\') != std::string::npos || (directory.size() >= 2 && directory[1] == ':');
  return directory + (dos_style ? '\\' : '/') + name;
}

int selection_number(const std::string& line) {
  std::size_t i = 0;
  while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
  bool negative = false;
  if (i < line.size() && (line[i] == '+' || line[i] == '-')) negative = line[i++] == '-';
  long value = 0;
  for (; i < line.size() && line[i] >= '0' && line[i] <= '9' && value < 1000000; ++i)
    value = value * 10 + (line[i] - '0');
  return static_cast<int>(negative ? -value : value);
}

void choose_database(Editor& editor) {
  Chooser chooser{editor, dos_current_directory(), {}};
  while (chooser.pass()) {
  }
}
