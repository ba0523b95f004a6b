/*
 * Runs the program from its arguments to its exit code: parse the command line, read the booth
 * file into tallies, then turn those tallies into bytes for each chosen format and publish them
 * file by file. The steps are ordered so that a bad command line or an unreadable booth file
 * returns before any output file is touched. All formats share one set of tallies and one page
 * description, so their counts and time agree. Messages go to the console, which is flushed before
 * each return.
 */
#include "results/results.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <optional>

#include "common/program_help.h"
#include "net/door_view.h"
#include "platform/cp437_glyphs.h"
#include "platform/dos_env.h"
#include "platform/published_file.h"
#include "results/results_command.h"
#include "results/results_formats.h"
#include "results/results_read.h"

namespace {

// The data directory as tallymaint finds it: TALLY, else tally. Kept as the
// sysop spelled it: names are matched without regard to case only where the
// disk spells them otherwise, and every message shows the path as given.
std::string data_directory(const ResultsCommand& command) {
  if (!command.data_directory.empty()) return command.data_directory;
  std::optional<std::string> value = dos_getenv("TALLY");
  if (!value) value = dos_getenv("tally");
  return value ? *value : "";
}

std::string joined(const std::string& directory, const std::string& name) {
  // No separator for an empty directory: a leading slash would turn the name into a path from the
  // root.
  if (directory.empty()) return name;
  const char last = directory.back();
  return last == '/' || last == '\\' ? directory + name : directory + "/" + name;
}

std::time_t run_time() {
  if (const char* epoch = std::getenv("SOURCE_DATE_EPOCH")) {
    char* end = nullptr;
    const long long seconds = std::strtoll(epoch, &end, 10);
    // The value counts only if it is a whole non-negative number; an empty one, "12x" or "-5"
    // falls back to the clock.
    if (end != epoch && *end == '\0' && seconds >= 0) return static_cast<std::time_t>(seconds);
  }
  return dos_time_now();
}

struct Output {
  ResultsFormat format;
  const char* extension;
};
constexpr Output Outputs[] = {
    {results_text, ".txt"},
    {results_ansi_bulletin, ".ans"},
    {results_json_file, ".json"},
    {results_html_page, ".html"},
};

std::string output_bytes(ResultsFormat format, const std::vector<QuestionTally>& questions,
                         const ResultsPage& page, const ResultsCommand& command) {
  switch (format) {
    case results_text:
      return results_plain(questions, page, command.utf8_text);
    case results_ansi_bulletin:
      return results_ansi(questions, page);
    case results_json_file:
      return results_json(questions, page);
    // The HTML page is the default branch, so a format added to Outputs needs its own case above
    // or it would be written as HTML.
    default:
      return results_html(questions, page);
  }
}

}  // namespace

int run_tallyresults(ToolConsole& console, const std::vector<std::string>& args) {
  ResultsCommand command;
  std::string error;
  if (!parse_results_command(args, command, error)) {
    console_printf(console, "\n\r " CP437_SQUARE " Invalid Command Line: %s\n\r\n\r",
                   error.c_str());
    console_write(console, program_usage("tallyresults"));
    console_flush(console);
    return results_exit_usage;
  }

  const std::string booth_name = command.base + ".QST";
  const std::string booth_file = joined(data_directory(command), booth_name);
  std::vector<QuestionTally> questions;
  // A networked base shows the network's totals, as the door does.
  const std::string data_dir = data_directory(command);
  SideView side;
  // The side view has to be filled before read_results runs, since network_counts looks into it by
  // reference for the records it is given.
  refresh_side_view(side, side_file_path(data_dir, command.base));
  auto network_counts = [&](const BoothRecord& record) {
    return with_totals(record, network_totals(side, record));
  };
  const DosStatus status =
      read_results(booth_file, command.wait_seconds, questions, network_counts);
  if (status != DosStatus::ok) {
    const char* why = status == DosStatus::access_denied ? "held by another program"
                      : status == DosStatus::not_found   ? "not found"
                                                         : "unreadable";
    console_printf(console, "\n\r " CP437_SQUARE " Error Opening \"%s\" (%s), nothing written\n\r",
                   booth_file.c_str(), why);
    console_flush(console);
    return results_exit_unreadable;
  }
  console_printf(console, "\n\r " CP437_SQUARE " Results of \"%s\": %zu question(s)",
                 booth_file.c_str(), questions.size());

  ResultsPage page;
  page.board_name = command.board_name;
  page.show_creators = command.show_creators;
  page.generated = run_time();
  const std::string stem = command.out_name.empty() ? command.base : command.out_name;
  int exit_code = results_exit_written;
  for (const Output& output : Outputs) {
    // formats is a set of bits: 5 selects 1 and 4, so only the .txt and .json files are written.
    if ((command.formats & output.format) == 0) continue;
    const std::string path = joined(command.out_directory, stem + output.extension);
    const DosStatus written =
        publish_file(path, output_bytes(output.format, questions, page, command));
    if (written == DosStatus::ok) {
      console_printf(console, "\n\r " CP437_SQUARE " Wrote \"%s\"", path.c_str());
    } else {
      console_printf(console, "\n\r " CP437_SQUARE " Unable to write \"%s\" (%s)", path.c_str(),
                     dos_status_name(written));
      // The loop goes on, so one failed file does not keep the others from being written; a later
      // success does not reset the code.
      exit_code = results_exit_write_failed;
    }
  }
  console_write(console, "\n\r");
  console_flush(console);
  return exit_code;
}
