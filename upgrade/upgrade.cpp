#include "upgrade/upgrade.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <memory>

#include "common/board_files.h"
#include "common/booth_open.h"
#include "platform/cp437_glyphs.h"
#include "platform/dos_env.h"
#include "platform/dos_file.h"
#include "tools/sysop_note.h"

namespace {

constexpr std::size_t AnswerCut = 29;

// Reads up to the block's length; what is missing stays zero.
void read_block(DosFile& source, std::uint8_t* block) {
  std::size_t have = 0;
  while (have < V1BoothFileSize) {
    std::size_t got = dos_read(source, block + have, V1BoothFileSize - have);
    if (got == 0) break;
    have += got;
  }
}

int write_failed(ToolConsole& console, const std::string& target) {
  const int error = errno;
  console_printf(console, "\n\r " CP437_SQUARE " Unable to write to \"%s\"", target.c_str());
  sysop_failure_note(console, "tallyupgrade", "write to", target, DosStatus::io_error, error);
  return upgrade_exit_write_failed;
}

}  // namespace

UpgradeNames upgrade_names(const std::string& argument) {
  std::string base = "TALLYBOX";
  // A path is kept whole (names are no longer DOS names of eight letters);
  // only the last name's extension is dropped.
  if (!argument.empty()) {
    const std::size_t name = argument.find_last_of("/\\");
    base = argument.substr(0, argument.find('.', name == std::string::npos ? 0 : name + 1));
  }
  return UpgradeNames{base + ".BBS", base + ".QST"};
}

BoothRecord convert_question(const V1BoothFile& old_file, int index, std::time_t now) {
  BoothRecord record;  // every answer empty, every counter 0
  set_field_text(record.question, field_text(old_file.questions[index]));
  // The decoder has already put the old count into 0..20; the new record has
  // room for 15.
  int answers = std::min<int>(old_file.answer_counts[index], MaxAnswers);
  for (int j = 0; j < answers; ++j) {
    std::string_view text = field_text(old_file.answer_texts[index][j]);
    set_field_text(record.answers[j], text.substr(0, AnswerCut));
  }
  record.answer_count = static_cast<std::int16_t>(answers);
  set_field_text(record.creator, field_text(old_file.creators[index]));
  record.allow_add = 1;
  record.mandatory = 0;
  record.deleted = 0;
  record.created = static_cast<std::uint32_t>(now);
  return record;
}

int run_tallyupgrade(ToolConsole& console, const std::vector<std::string>& args) {
  console_clear(console);
  console_write(console, "\n\r\n\r Tallybox v1.xx to v2.00 upgrade utility\n\r");
  console_write(console, " " + std::string(39, cp437_char(CP437_HLINE)) + "\n\r\n\r");
  UpgradeNames names = upgrade_names("");
  if (args.size() > 1) {
    console_write(console, "\n\r " CP437_SQUARE " Get the FileName from the command Line");
    names = upgrade_names(args[1]);
  }
  console_colour(console, pc_white);
  console_printf(console, "\n\r " CP437_SQUARE " Source File: %-13s     Target File: %s",
                 names.source.c_str(), names.target.c_str());
  console_write(console, "\n\r " CP437_SQUARE " Scanning Source File ");
  console_write(console, "\n\r " CP437_SQUARE " Open Source File");

  DosFile source;
  if (DosStatus status = dos_open(names.source, "rb", source); status != DosStatus::ok) {
    const int error = errno;
    console_printf(console, "\n\r " CP437_SQUARE " Unable to open \"%s\"\n\r",
                   names.source.c_str());
    sysop_failure_note(console, "tallyupgrade", "open", names.source, status, error);
    console_restore(console);
    return upgrade_exit_source_missing;
  }
  // The new booth file is written under a name of its own and takes its
  // name only when complete, so no door ever reads half of it. A booth file
  // that is already there is never replaced: its callers' marks belong to
  // its questions, and the new file's questions would inherit them.
  // A DOS-era PACK's copy beside a missing booth file is put back first:
  // the booths it holds are the board's, not to be upgraded over.
  const BoardFiles files = board_files(names.target, sibling_name(names.target, ".USR"));
  if (dos_path_kind(files.old_copy) != DosNameKind::missing) {
    DosFile settled;
    const BoothOpened looked = open_booth_file(files, BoothUse::read, tool_open_wait(), settled);
    dos_close(settled);
    for (const std::string& line : looked.settled) {
      console_printf(console, "\n\r " CP437_SQUARE " %s", line.c_str());
    }
  }
  if (dos_name_kind(names.target) != DosNameKind::missing) {
    dos_close(source);
    console_printf(console,
                   "\n\r " CP437_SQUARE
                   " \"%s\" exists already, Program Terminated"
                   "\n\r " CP437_SQUARE " Move it away (with its voter file) to convert again",
                   names.target.c_str());
    sysop_note(console, "tallyupgrade",
               "\"" + names.target +
                   "\" exists already and is never replaced (its callers' marks belong to its "
                   "questions); move it away with its voter file to convert again");
    console_restore(console);
    return upgrade_exit_target_exists;
  }
  const std::string temp_name = sibling_name(names.target, ".UPG");
  DosFile target;
  if (DosStatus status = dos_create_new(temp_name, target); status != DosStatus::ok) {
    const int error = errno;
    dos_close(source);
    console_printf(console, "\n\r " CP437_SQUARE " Unable to create \"%s\"", temp_name.c_str());
    sysop_failure_note(console, "tallyupgrade", "create", temp_name, status, error);
    console_restore(console);
    return upgrade_exit_target_not_creatable;
  }

  console_write(console, "\n\r " CP437_SQUARE " Reading Source File");
  auto block = std::make_unique<std::uint8_t[]>(V1BoothFileSize);  // zeroed
  read_block(source, block.get());
  dos_close(source);
  auto old_file = std::make_unique<V1BoothFile>();
  decode_v1_booth_file(block.get(), *old_file);

  int exit_code = upgrade_exit_completed;
  for (int i = 0; i < old_file->question_count; ++i) {
    console_printf(console, "\n\r " CP437_SQUARE " Convert Question %d of %d", i + 1,
                   static_cast<int>(old_file->question_count));
    std::uint8_t bytes[BoothRecordSize];
    encode_booth(convert_question(*old_file, i, dos_time_now()), bytes);
    if (dos_write(target, bytes, BoothRecordSize) != BoothRecordSize) {
      exit_code = write_failed(console, names.target);
      break;
    }
    console_write(console, "... Output to the new database file...");
  }
  bool flushed = dos_flush(target);
  if (dos_close(target) != DosStatus::ok || !flushed) {
    if (exit_code == upgrade_exit_completed) exit_code = write_failed(console, names.target);
  }
  if (exit_code == upgrade_exit_completed && dos_rename(temp_name, names.target) != DosStatus::ok) {
    // Another program made the name meanwhile (a door adding a question).
    console_printf(console, "\n\r " CP437_SQUARE " Unable to rename \"%s\" to \"%s\"",
                   temp_name.c_str(), names.target.c_str());
    exit_code = upgrade_exit_target_exists;
  }
  if (exit_code != upgrade_exit_completed) dos_remove(temp_name);
  dos_sync_directory(names.target);
  console_restore(console);
  return exit_code;
}
