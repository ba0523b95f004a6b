// Taking the booth and voter files of a database for a tool that replaces
// them (PACK, RESET): the booth file's lock first, then what an interrupted
// replacement left behind is settled, then the voter file's lock.
#pragma once

#include "common/board_files.h"
#include "maint/maint_command.h"
#include "platform/dos_file.h"
#include "tools/tool_console.h"

// Closes its file however the run ends.
struct OpenFile {
  DosFile file;
  OpenFile() = default;
  OpenFile(const OpenFile&) = delete;
  OpenFile& operator=(const OpenFile&) = delete;
  ~OpenFile() { dos_close(file); }
  bool is_open() const { return file.fd >= 0; }
};

/// The new files of a replacement made so far (.TMP, .UTM), thrown away
/// when the run stops before its commit. The old pair was never touched, so
/// nothing else needs undoing.
struct NewPair {
  const BoardFiles& files;
  OpenFile booths;
  OpenFile voters;
  bool committed = false;
  explicit NewPair(const BoardFiles& f) : files(f) {}
  NewPair(const NewPair&) = delete;
  NewPair& operator=(const NewPair&) = delete;
  ~NewPair();
};

/// "Unable to `what` `name`, Program Terminated", with errno's reason when
/// there is one. Returns maint_exit_file_operation_failed.
int replacement_failed(ToolConsole& console, const char* what, const std::string& name);

/// A failure after the commit: the booth file is replaced already, so the
/// exit code must not say that nothing changed. Turns
/// maint_exit_file_operation_failed into maint_exit_failed_after_change, with
/// a line that says so; other codes pass as they are.
int failed_after_change(ToolConsole& console, int code);

/// The commit of a replacement whose new files are written and flushed: their
/// names made durable, .QNW renamed over the booth file (from then on `made`
/// is committed), and that made durable before the voter file is touched, so
/// that a crash can never bring the .QNW back beside a replaced voter file.
/// One step seam after each of the three. Returns maint_exit_completed, or
/// the exit code after the message (maint_exit_failed_after_change once the
/// rename is done).
int commit_new_booths(ToolConsole& console, const BoardFiles& names, const BoardFiles& files,
                      NewPair& made);

struct HeldPair {
  OpenFile booths;  // always open once hold_booths succeeded
  OpenFile voters;  // open when there is a voter file
};

/// Opens the booth file "r+b" (waiting while it is held), then settles the
/// leftovers of an interrupted replacement, saying what it did. Returns
/// maint_exit_completed, or the exit code after the message.
int hold_booths(ToolConsole& console, const BoardFiles& names, const BoardFiles& files,
                HeldPair& pair);

/// Opens the voter file "r+b" (waiting while it is held). A missing voter
/// file is no failure: pair.voters stays closed. Returns maint_exit_completed
/// or maint_exit_voter_not_openable after `heading` (when given) and the
/// message.
int hold_voters(ToolConsole& console, const BoardFiles& names, const BoardFiles& files,
                HeldPair& pair, const char* heading = nullptr);
