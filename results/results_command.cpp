/*
 * Turns the argument list into a ResultsCommand, working left to right, so of two settings for the
 * same field the later one wins; that also holds between --data and a directory in front of the
 * file name. Each argument is either the file name or an option, whose value may follow an equals
 * sign or be the next argument. The first mistake ends the reading with its message, and fields
 * set before it stay set, so the command is usable only when the result is true.
 */
#include "results/results_command.h"

#include <cstdlib>

#include "tools/board_names.h"

namespace {

bool parse_formats(const std::string& list, unsigned& formats) {
  formats = 0;
  std::size_t start = 0;
  // The <= lets an empty piece after a last comma be read as a name and refused: "text," has size
  // 5 and start reaches 5. An empty list fails the same way.
  while (start <= list.size()) {
    std::size_t end = list.find(',', start);
    if (end == std::string::npos) end = list.size();
    const std::string name = list.substr(start, end - start);
    if (name == "text") {
      formats |= results_text;
    } else if (name == "ansi") {
      formats |= results_ansi_bulletin;
    } else if (name == "json") {
      formats |= results_json_file;
    } else if (name == "html") {
      formats |= results_html_page;
    } else {
      return false;
    }
    start = end + 1;
  }
  return formats != 0;
}

bool parse_seconds(const std::string& text, int& seconds) {
  // Six digits at most keep atoi far from overflow.
  if (text.empty() || text.size() > 6) return false;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
  }
  seconds = std::atoi(text.c_str());
  return true;
}

void take_file_name(const std::string& argument, ResultsCommand& command) {
  const std::size_t slash = argument.find_last_of("/\\");
  std::string name = argument;
  if (slash != std::string::npos) {
    // The slash stays on, so that a file at the root keeps "/" as its directory and not an empty
    // one, which would mean TALLY.
    command.data_directory = argument.substr(0, slash + 1);
    name = argument.substr(slash + 1);
  }
  const std::string booth = board_names(name).booth;
  // Takes off a four-character extension such as .QST, which the booth name has to end in.
  command.base = booth.substr(0, booth.size() - 4);
}

}  // namespace

bool parse_results_command(const std::vector<std::string>& args, ResultsCommand& command,
                           std::string& error) {
  bool have_file = false;
  for (std::size_t i = 1; i < args.size(); ++i) {
    const std::string& arg = args[i];
    // A single dash does not make an option: "-x" is read as the file name.
    if (arg.size() < 2 || arg.compare(0, 2, "--") != 0) {
      if (have_file || arg.empty()) {
        error = "one file name only";
        return false;
      }
      take_file_name(arg, command);
      have_file = true;
      continue;
    }
    const std::size_t equals = arg.find('=');
    const std::string option = arg.substr(0, equals);
    const bool takes_value = option == "--data" || option == "--out" || option == "--name" ||
                             option == "--formats" || option == "--board" || option == "--wait";
    std::string value;
    if (takes_value) {
      if (equals != std::string::npos) {
        value = arg.substr(equals + 1);
      } else if (i + 1 < args.size()) {
        // The next argument is taken whatever it looks like: --out --utf8 uses "--utf8" as the
        // directory.
        value = args[++i];
      } else {
        error = option + " needs a value";
        return false;
      }
    } else if (equals != std::string::npos) {
      // A misspelt option with a value is unknown, not a flag given a value.
      const bool flag = option == "--utf8" || option == "--no-creators";
      error = flag ? option + " takes no value" : "unknown option " + option;
      return false;
    }
    if (option == "--data") {
      command.data_directory = value;
    } else if (option == "--out") {
      command.out_directory = value.empty() ? "." : value;
    } else if (option == "--name") {
      if (value.empty() || value.find('/') != std::string::npos) {
        error = "--name is a file name without a directory";
        return false;
      }
      command.out_name = value;
    } else if (option == "--formats") {
      if (!parse_formats(value, command.formats)) {
        error = "--formats lists text, ansi, json, html";
        return false;
      }
    } else if (option == "--board") {
      command.board_name = value;
    } else if (option == "--wait") {
      if (!parse_seconds(value, command.wait_seconds)) {
        error = "--wait needs seconds";
        return false;
      }
    } else if (option == "--utf8") {
      command.utf8_text = true;
    } else if (option == "--no-creators") {
      command.show_creators = false;
    } else {
      error = "unknown option " + option;
      return false;
    }
  }
  return true;
}
