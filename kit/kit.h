// The door kit as a door sees it: the control block and the kit's operations.
//
// A door fills the control block `door_control`, calls kit_init once (which
// reads the configuration file and the BBS's drop file and opens the caller's
// line), talks to the caller through the kit_ operations and ends only through
// kit_exit. Every wait for the caller and every write to the caller can end
// the call from inside the kit (carrier lost, time limit, inactivity, a sysop
// key): the kit then runs kit_exit itself, so such calls may not return.
//
// Texts are CP437 bytes. Line breaks in door texts are "\n\r".
//
// The end of the file holds what tests need to play a whole call inside one
// process: an in-memory line, a scripted clock and an exit that returns to
// the test instead of ending the process.
#pragma once

#include <cstddef>
#include <cstdint>
#include <ctime>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

/// Which drop file kit_init read, and in which layout. The door chooses its
/// status-line personality from it.
enum class DropFileKind {
  none,                  // local mode: no drop file read
  door_sys_pcboard,      // DOOR.SYS, first line "COMn:", ends after the 31 lines
  door_sys_wildcat,      // DOOR.SYS, first line "COMn:", with WildCat's lines 32-52
  door_sys_other,        // DOOR.SYS of another layout
  exitinfo_ra2,          // EXITINFO.BBS of 2363 bytes or more (RemoteAccess 2.x)
  exitinfo_ra_extended,  // EXITINFO.BBS of 1493 to 2362 bytes (RemoteAccess 1.1x)
  exitinfo_quickbbs,     // EXITINFO.BBS of 477 to 1492 bytes (QuickBBS)
  exitinfo_ra_base,      // EXITINFO.BBS of 452 to 476 bytes (RemoteAccess 1.x)
  dorinfo,               // DORINFO1.DEF or DORINFOn.DEF
  chain_txt,             // CHAIN.TXT
  sfdoors_dat,           // SFDOORS.DAT
  callinfo_bbs,          // CALLINFO.BBS
  door32_sys,            // DOOR32.SYS
  custom,                // the layout described by the configuration file
};

/// Which end of the caller's line the kit talks on. Automatic decides from
/// what standard I/O and the socket DOOR32.SYS names are (decide_line in
/// line_situation.h); the other two decide outright.
enum class LineChoice { automatic, standard_io, socket };

/// "STDIO", "SOCKET" or "AUTO" (case ignored); nothing for another word.
std::optional<LineChoice> line_choice_from_word(const std::string& word);

/// Errorlevels of a door that could not start (distinct from every end of a
/// call, so that a BBS can tell a failed door from a normal exit).
constexpr int KitExitNoDropFile = 10;   // no drop file in any directory searched
constexpr int KitExitBadDropFile = 11;  // the drop file cannot be read or is malformed

/// Called by kit_init for every non-empty keyword line of the configuration
/// file, after the kit's own handling of the line. `keyword` arrives in upper
/// case, `value` with its leading and trailing blanks removed (may be "").
using ConfigKeywordHook = void (*)(const char* keyword, const char* value);

/// Asked by kit_init about every keyword line the kit does not take itself,
/// so that a line nobody reads is named to the sysop. Returns nullptr when the
/// keyword is not the door's, "" when it is and its value is sound, else what
/// is wrong with the value and what the door does instead.
using ConfigKeywordCheck = const char* (*)(const char* keyword, const char* value);

/// Called first by kit_exit; the door closes its files there. Its result, if
/// any, is ignored.
using BeforeExitHook = void (*)();

/// The kit's control block. Texts are NUL-terminated CP437; the kit never
/// writes past an array's end and always leaves a NUL in it.
struct DoorControl {
  // --- written by the door before kit_init ------------------------------
  char drop_file_dir[4096] = "";     // searched first for the drop file; a
                                     // "BBSDir" configuration line replaces it
  bool force_local = false;          // no drop file, no line: the sysop's own
                                     // terminal is the caller (caller_baud 0,
                                     // caller_ansi on, minutes_left 60)
  char caller_name[36] = "";         // local mode: the name typed locally;
                                     // after kit_init: the caller's name
  char program_name[40] = "";        // shown in the log's call header
  char config_file_name[4096] = "";  // "" means the kit's default "door.cfg"
  ConfigKeywordHook config_keyword_hook = nullptr;
  ConfigKeywordCheck config_keyword_check = nullptr;  // nullptr: every keyword
                                                      // the kit lacks is unknown
  bool use_config_file = false;                       // read the configuration file in kit_init
  bool use_personalities = false;                     // keep the named status-line personalities
  bool kit_notice_off = false;                        // no start-up notice of the kit's own
  LineChoice line_choice = LineChoice::automatic;     // automatic: the "CallerLine"
                                                      // keyword decides

  // --- written by the door after kit_init -------------------------------
  char log_file_name[4096] = "";  // the log kit_log_open opens (a
                                  // "LogFileName" line only sets the default)
  BeforeExitHook before_exit_hook = nullptr;

  // --- filled by kit_init, read by the door -----------------------------
  char sysop_name[40] = "";   // drop file, or "SysopName"
  char system_name[40] = "";  // drop file, or "SystemName"
  char caller_location[26] = "";
  std::int16_t caller_security = 0;
  std::int16_t node_number = 1;  // "TASK", else "Node", else the drop file, else 1
  DropFileKind drop_file_kind = DropFileKind::none;
  char drop_file_path[4096] = "";  // the file read, as a POSIX path ("" if none)
  bool caller_ansi = false;
  bool caller_avatar = false;
  bool caller_rip = false;
  bool caller_utf8 = false;            // send UTF-8 instead of CP437 (configuration)
  bool caller_screen_clearing = true;  // false: kit_clear_screen sends nothing
  std::int16_t caller_screen_length = 24;
  std::int32_t caller_baud = 0;   // 0: local, no modem line
  std::int16_t minutes_left = 0;  // counts down during the call
  std::uint8_t page_mode = 2;     // 0 never, 1 always, 2 within the paging hours
  bool logging_disabled = false;  // "DisableLogging"
};

/// The one control block of the program.
extern DoorControl door_control;

// ---------------------------------------------------------------------------
// Start-up

/// Starts the kit: reads the configuration file (when use_config_file), then
/// the drop file (unless force_local or "LocalMode"), opens the caller's line
/// and starts the call's timers. On a missing or malformed drop file it writes
///   "Critical Error [OpenDoors]: Unable to read door information (drop) file.\n"
/// to the sysop console, then which file or directories and why (the system's
/// reason), also into the log when log_file_name is set, and ends the program
/// with KitExitNoDropFile or KitExitBadDropFile (through the exit handler,
/// without before_exit_hook).
/// Calling it again after it has succeeded does nothing.
void kit_init();

/// Chooses the local status line's look by name: "Default", "PCBoard",
/// "Wildcat" or "RemoteAccess" (case ignored). Returns 1, or 0 for an unknown
/// name (the current look stays).
int kit_set_personality(const char* name);

/// Writes to the sysop console, the kit's side of the door that only the
/// sysop sees (not the tools' console, tools/tool_console.h, nor the editor's,
/// platform/screen/console.h): the sysop's terminal in local mode, standard
/// error otherwise (the caller never sees it: when standard error is the
/// caller's terminal or socket, as under BBSes that run a door on one
/// pseudo-terminal, nothing is written). Usable before kit_init; CP437 is
/// shown as UTF-8 when the locale is UTF-8.
void kit_console_write(const char* text);

/// Tells the sysop what went wrong and what to do: "<program>: <text>" on the
/// sysop console (as kit_console_write) and `text` in the log when a log name
/// is known. Keeps errno. Usable before kit_init.
void kit_sysop_note(const std::string& text);

/// Reads one line typed on the sysop console (the local-mode name prompt),
/// echoed, without its line end, cut to `size` - 1 bytes. Usable before
/// kit_init. Returns false at end of input.
bool kit_console_read_line(char* buffer, std::size_t size);

// ---------------------------------------------------------------------------
// Log

/// Unless logging is disabled: opens log_file_name for appending, writes the
/// call header and "%s entering door" with caller_name. Returns 1 on success
/// or when logging is disabled, 0 when the file cannot be opened (errno says
/// why). The log is created with mode 0660 less the umask and never written
/// through a link: a symbolic or second hard link at its name is refused.
int kit_log_open();

/// Unless logging is disabled: opens the log first if it is not open (header
/// and "entering door" line included), then appends one time-stamped line.
/// Returns 1, or 0 when the log cannot be opened. `text` is written as is.
int kit_log_write(const char* text);

// ---------------------------------------------------------------------------
// Output (all buffered; flushed whenever the kit waits for the caller)

/// printf into at most 511 characters, then sends the text; a backquote starts
/// a colour description that ends at the next backquote or the text's end and
/// sets the attribute it describes (neither is shown).
void kit_printf(const char* format, ...) __attribute__((format(printf, 1, 2)));

/// Sends the text unchanged (backquotes are shown).
void kit_display_string(const char* text);

/// Sends text that must only ever show itself (what callers or other systems
/// wrote): backquotes are shown, and each control code (0x00-0x1F, 0x7F) is
/// sent as the glyph the PC shows for it to UTF-8 callers and as "?" to the
/// rest, whose terminals would obey it.
void kit_display_literal(std::string_view cp437);

/// Makes `attribute` (PC text attribute) current. AVATAR callers get ^V^A,
/// ANSI callers the shortest SGR sequence; nothing is sent when the attribute
/// is already current or the caller has neither.
void kit_set_colour(std::uint8_t attribute);

/// Clears the caller's screen and the local one and homes the cursor, unless
/// the caller's drop file turns screen clearing off.
void kit_clear_screen();

/// Sends `ch` `count` times: one ^Y repeat to AVATAR callers, the characters
/// themselves to others.
void kit_repeat_char(char ch, std::uint8_t count);

/// Sends the screen file `base_name` (no extension; found without regard to
/// case) in the variant that suits the caller: .RIP to RIP callers, .AVT to
/// AVATAR, .ANS to ANSI, .ASC to the rest, falling back along that list to
/// what exists. A name with an extension is sent as named. Stops at a ^Z.
/// Returns 1 when a file was sent, 0 when none was found.
int kit_send_screen_file(const char* base_name);

// ---------------------------------------------------------------------------
// Input (each wait runs the service step, which may end the call)

/// The next key from the caller or the local keyboard, not echoed. With
/// `wait`, runs the service step until a key arrives; without, returns 0 when
/// none is pending. ENTER arrives as '\r' once, whichever of CR, LF, CR LF or
/// CR NUL the terminal sent; NUL bytes and whole ANSI key sequences are dropped.
char kit_get_key(bool wait);

/// Waits for one of `keys` (letter case ignored) and returns it as written in
/// `keys`; not echoed. "\n\r" in `keys` waits for ENTER (returns the first of
/// '\n'/'\r' listed).
char kit_get_answer(const char* keys);

/// Drops every key typed ahead.
void kit_clear_keyboard();

/// Line input: echoes accepted keys, backspace (0x08 or 0x7F) erases, keys
/// outside `min_code`..`max_code` are ignored, at most `max_length` characters;
/// ENTER ends and moves to a new line. `buffer` holds `max_length` + 1 bytes
/// and receives the NUL-terminated text.
void kit_input_string(char* buffer, int max_length, std::uint8_t min_code, std::uint8_t max_code);

// ---------------------------------------------------------------------------
// Paging, service step, exit

/// Asks the caller for the reason, and within page_mode and the paging hours
/// pages the sysop for "PageDuration" seconds; logs "User paging system
/// operator" and "Reason for chat: %s". With a "PageCommand" keyword the page
/// runs that program instead of ringing the console, with the node number,
/// the caller's name and the reason as its three arguments (never through a
/// shell); its exit status 0 within the page's time means "available".
/// Returns when done.
void kit_page_sysop();

/// The service step: flushes output, reads pending input, checks the carrier,
/// the caller's time and inactivity, updates the status line, handles sysop
/// keys and gives up a short time slice. May end the call.
void kit_idle();

/// Ends the call: before_exit_hook, drop-file update, exit line and log close,
/// hang-up when asked and the caller is on a line, terminal restored, then the
/// program ends with `errorlevel`. Never returns.
[[noreturn]] void kit_exit(std::int16_t errorlevel, bool hang_up);

/// The kit's clock (seconds since 1970): the system's, or the scripted one of
/// an in-memory line. Doors that time waits between kit_idle calls use it.
std::time_t kit_time_now();

// ---------------------------------------------------------------------------
// Playing calls inside one process (tests)

/// An in-memory caller's line. Select it with kit_use_memory_line before
/// kit_init; it replaces whichever line the kit would open (standard I/O,
/// socket or local terminal), and also stands for the sysop console.
struct MemoryLine {
  std::string keys;                 // the caller's bytes, read in order
  std::size_t next_key = 0;         // how far the kit has read `keys`
  bool carrier_lost_at_end = true;  // all keys read: the caller hangs up
                                    // (false: the caller just stays silent)
  std::string console_keys;         // typed on the sysop console (name prompt)
  std::size_t next_console_key = 0;

  std::string sent;      // every byte sent to the caller
  std::string console;   // everything written to the sysop console
  bool hung_up = false;  // kit_exit dropped the line

  // Scripted clock: when set, the kit's clock is `clock`, and every wait that
  // finds no key pending (and every kit_idle) moves it on by `clock_step`
  // seconds, so time limits and inactivity fire without real waiting.
  bool scripted_clock = false;
  std::time_t clock = 0;
  int clock_step = 1;
};

/// Uses `line` as the caller's line from the next kit_init on (nullptr: back
/// to the real line). The line must outlive the call.
void kit_use_memory_line(MemoryLine* line);

/// What the program's end does with the errorlevel; the default is std::exit.
/// A handler must not return: a test handler throws or jumps away. If it
/// returns anyway, the kit calls std::exit.
using KitExitHandler = void (*)(int errorlevel);
void kit_set_exit_handler(KitExitHandler handler);

/// Runs `call` (typically the door's main with kit_init inside it) with an
/// exit handler that returns here instead of ending the process. Returns the
/// errorlevel the call ended with, or -1 when `call` returned on its own.
/// Output is flushed to the memory line before it returns.
int kit_run_call(const std::function<void()>& call);

/// Puts the kit and `door_control` back to their state before kit_init
/// (log closed, line released, terminal restored, settings at defaults), so
/// that several calls can run in one process. The memory line selection and
/// the exit handler are kept.
void kit_reset();
