/*
 * Answers the two informational switches from a constant table of usage texts.
 * answer_help_or_version walks the arguments; on a match it writes to the given stream, flushes it
 * and hands back 0. For the help text it goes through program_usage, which searches the table by
 * program name. An empty optional means neither word was found, so the calling program can go on
 * with its normal start. Nothing is stored between calls.
 */
#include "common/program_help.h"

// The second const would give this name internal linkage; the extern declaration in the included
// header makes it visible to other files. The "2.00" in tallyupgrade's usage text is a separate
// literal and does not follow a change made here.
const char* const TallyVersion = "2.00";

namespace {

// One row of the table. Both members point at string literals, which live as long as the program,
// so program_usage can hand out the pointer without a copy and nobody has to free it.
struct Usage {
  const char* program;
  // Adjacent literals are joined into one string, with a comma only after the last. std::fputs
  // adds no line feed, so each line, the last included, carries its own.
  const char* text;
};

// clang-format off
const Usage usages[] = {
  {"tallybox",
   "Usage: tallybox [switches]\n"
   "The voting-booth door; the BBS starts it for a caller.\n"
   "\n"
   "  -S<dir>     directory of the BBS's drop file (default: the start directory)\n"
   "  -D<dir>     data directory (default: $TALLY, $tally, the start directory)\n"
   "  -P<name>    use the database <name>.QST/<name>.USR instead of TALLYBOX\n"
   "  -C<level>   callers of security level <level> are managers\n"
   "  -NOPAGE     no P (page the sysop) in the menu\n"
   "  -NOHANG     no G (hang up) in the menu\n"
   "  -NOQUE      with AllowAdd No in Tallybox.CFG: only managers add questions\n"
   "  -DEL        every caller may delete questions (else only managers)\n"
   "  -LOCAL      local call on this terminal (asks for the name)\n"
   "  -LINE<kind> caller's line: STDIO, SOCKET or AUTO (default AUTO)\n"
   "  Switches may begin with '/' as well; case does not matter.\n"
   "\n"
   "Errorlevels: 0 Q or G; 1 carrier lost or the voter file is unusable;\n"
   "2 sysop hang-up; 3 time limit; 4 inactivity; 5 sysop returned the caller;\n"
   "10 no drop file found; 11 the drop file cannot be read or is malformed;\n"
   "12 the data directory (-D, $TALLY, $tally) cannot be entered.\n"
   "See tallybox(1) and tallybox.cfg(5).\n"},
  {"tallyedit",
   "Usage: tallyedit [booth file]\n"
   "The sysop's full-screen editor for booth files (.QST). Without a file\n"
   "it lists the booth files of the current directory to choose from; a\n"
   "file that does not exist is created.\n"
   "\n"
   "Exit codes: 0 done; 1 no usable terminal; 2 broken off; 3 the booth file\n"
   "can be neither opened nor created (the reason goes to standard error).\n"
   "See tallyedit(1).\n"},
  {"tallymaint",
   "Usage: tallymaint PACK|RESET|CHECK|LIST [name]\n"
   "       tallymaint RESTORE [n] [name]\n"
   "  PACK     drop deleted questions and renumber the callers' votes\n"
   "  RESET    set every vote counter to 0 and remove the voter file\n"
   "  CHECK    report what is wrong with the board; changes nothing\n"
   "  RESTORE  put back backup n (default 1, the newest) of PACK or RESET\n"
   "  LIST     list the backups with their numbers, dates and sizes\n"
   "Not on a terminal (cron, a pipe) every line is dated, without the banner.\n"
   "The files are looked up in $TALLY (or $tally), else the current directory;\n"
   "the default name is TALLYBOX (TALLYBOX.QST and TALLYBOX.USR).\n"
   "\n"
   "Exit codes: 0 done (CHECK: the board is sound); 1 booth file not openable\n"
   "(CHECK: findings); 2 voter file not openable (CHECK: a file could not be\n"
   "read); 3 a leftover that is not an ordinary file is in the way; 4 a file\n"
   "operation failed before the board was changed; 5 RESTORE: no whole backup\n"
   "of that number; 6 a file operation failed after the new booth file was in\n"
   "place (the board was changed); 9 RESET could not remove the voter file;\n"
   "11 invalid command line; 12 $TALLY names no usable directory.\n"
   "See tallymaint(8).\n"},
  {"tallyupgrade",
   "Usage: tallyupgrade [name]\n"
   "Converts the version 1.xx booth file <name>.BBS (default TALLYBOX.BBS)\n"
   "into the version 2.00 booth file <name>.QST.\n"
   "\n"
   "Exit codes: 0 done; 1 source file not openable; 2 target not creatable;\n"
   "3 writing the target failed; 4 the target exists already.\n"
   "See tallyupgrade(1).\n"},
  {"talldoor",
   "Usage: talldoor [path/]DOOR.SYS string\n"
   "Appends <string> to line 35 of a WildCat 3.xx DOOR.SYS (the sysop's name).\n"
   "\n"
   "Exit codes: 0 done; 1 DOOR.SYS not found or not replaceable; 2 the file\n"
   "had fewer than 52 lines; 3 wrong arguments; 4 the temporary name is taken.\n"
   "See talldoor(1).\n"},
  {"tallyresults",
   "Usage: tallyresults [options] [name]\n"
   "Writes the results of a board as name.txt, .ans, .json and .html; name\n"
   "(default TALLYBOX) is the booth file's base, a directory in front of it\n"
   "the data directory.\n"
   "\n"
   "  --data=DIR       data directory (default: $TALLY, $tally, else here)\n"
   "  --out=DIR        where the files go (default: here)\n"
   "  --name=STEM      the files' name before .txt .ans .json .html\n"
   "  --formats=LIST   some of text,ansi,json,html (default: all)\n"
   "  --utf8           the text file in UTF-8 (default: CP437)\n"
   "  --board=NAME     the board's name: title and SAUCE author\n"
   "  --no-creators    leave out who created each question\n"
   "  --wait=SECONDS   wait for a program holding the file (default: 20)\n"
   "\n"
   "Exit codes: 0 every file asked for was written; 1 the booth file is missing,\n"
   "held past the wait, or unreadable; 2 a file could not be written; 3 invalid\n"
   "command line.\n"
   "See tallyresults(1).\n"},
  {"tallynet",
   "Usage: tallynet export|import|status|keygen [-D<dir>]\n"
   "Network polls through a FidoNet-style mailer (binkd).\n"
   "  export  write this system's signed entries to every link\n"
   "  import  read the exchange files that arrived in the Inbound directory\n"
   "  status  which systems were heard from and when, per question\n"
   "  keygen  make this system's key file and print its Member line\n"
   "  -D<dir> data directory with TALLYNET.CFG (default: $TALLY, else the\n"
   "          current directory)\n"
   "\n"
   "Exit codes: 0 done; 1 unknown command; 2 TALLYNET.CFG missing or wrong, or\n"
   "no usable key file; 3 a booth file stayed held; 4 a file could not be read\n"
   "or written, or the side file is damaged; 5 done, but something was refused\n"
   "or postponed (see TALLYNET.LOG); 6 keygen: a key file exists already.\n"
   "See tallynet(8).\n"},
};
// clang-format on

}  // namespace

// Returns the text of the first row with this name, so a second row for the same program would
// never be reached. The name must match exactly: "tallybox" is found, "TALLYBOX" or "./tallybox"
// is not.
const char* program_usage(const std::string& program) {
  for (const Usage& usage : usages) {
    // The std::string on the left makes this a comparison of contents, not of addresses.
    if (program == usage.program) return usage.text;
  }
  // Not a null pointer, which std::fputs could not take; the --help branch below therefore passes
  // the result on unchecked.
  return "";
}

// Test the result for presence, not for its value: a handled switch yields an optional holding 0,
// which counts as true in a condition. `out` stays open and belongs to the caller.
std::optional<int> answer_help_or_version(const std::string& program,
                                          const std::vector<std::string>& args, std::FILE* out) {
  // The first match in argument order wins: with {"--version", "--help"} just the version line is
  // written. Other arguments are passed over without complaint, so {"-LOCAL", "--help"} still
  // prints the usage text.
  for (const std::string& arg : args) {
    // "--HELP" or "--help=x" does not match and is left for the program's own switches.
    if (arg == "--help") {
      // Written with fputs because the text is data, not a format string: a percent sign in it
      // would come out as it stands.
      std::fputs(program_usage(program), out);
      // Pushes the text out of the stdio buffer before returning, so it does not depend on how the
      // caller ends the process.
      std::fflush(out);
      return 0;
    }
    if (arg == "--version") {
      // For "tallymaint" this gives "tallymaint (Tallybox) 2.00". The name is printed as passed in
      // and is not looked up in the table.
      std::fprintf(out, "%s (Tallybox) %s\n", program.c_str(), TallyVersion);
      std::fflush(out);
      return 0;
    }
  }
  // Also reached with no arguments at all; nothing has been written to `out` by then.
  return std::nullopt;
}
