// The configuration file: keyword lines, read once at the kit's start-up,
// applied in file order, each also handed to the door's hook.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "kit/drop_info.h"
#include "kit/kit.h"
#include "kit/kit_settings.h"
#include "platform/ordinary_file.h"

/// A custom drop file being read line by line as "CustomFileLine" lines
/// come (its layout is the configuration's).
struct CustomDropFile {
  bool used = false;  // a custom drop file was opened: it is the drop file
  bool open = false;
  std::vector<std::string> lines;
  std::size_t next = 0;
  DropInfo info;
};

/// A line that is read as the rules say but not as it was likely meant: an
/// unknown keyword, a value of the wrong form, a text cut short.
struct ConfigProblem {
  int line = 0;      // counted from 1
  std::string text;  // the line's keyword and value as read
  std::string what;  // what is wrong and what is done instead
};

struct ConfigReading {
  KitSettings* settings = nullptr;
  ConfigKeywordHook hook = nullptr;
  int weekday = 0;           // today, 0 = Sunday: picks the paging-hours line
  bool force_local = false;  // the door's local switch
  std::string current_dir;   // remembered when "DoorDir" is read
  // Finds and reads a custom drop file by name (nothing when it is missing).
  std::function<std::optional<std::string>(const std::string& name, const KitSettings& settings)>
      open_custom;
  CustomDropFile custom;
  // The door's judgement of the keywords the kit lacks (kit.h).
  ConfigKeywordCheck check = nullptr;
  int line_number = 0;  // of the line being applied, counted from 1
  std::vector<ConfigProblem> problems;
};

/// One line of at most 256 characters, without its line end: comment
/// removed, keyword and value split, the keyword applied, then the hook.
void config_apply_line(ConfigReading& reading, std::string_view line);

/// A whole file's text: lines split at LF (CR before it dropped, a ^Z ends
/// the text), longer lines taken in pieces of 256 characters.
void config_apply_text(ConfigReading& reading, std::string_view text);

/// Opens `name` in the current directory (when a directory in the name fails,
/// the bare name after the last "\" or ":" once more) and applies it. Only an
/// ordinary file is read, and its open never waits (platform/ordinary_file.h).
/// Returns read, or why nothing was read (`error`: errno of a failed open).
OrdinaryRead config_read_file(const std::string& name, ConfigReading& reading, int& error);

/// What is wrong with `value` for the kit's keyword `keyword` (upper case),
/// "" when nothing is or the keyword is not the kit's. `known` is set when
/// the keyword is the kit's.
std::string config_value_problem(const std::string& keyword, const std::string& value, bool& known);

/// Applies one "CustomFileLine" type to the next line of the custom file.
void custom_drop_file_line(CustomDropFile& custom, std::string_view type);

/// The caller data a custom drop file starts from.
DropInfo custom_drop_file_defaults();
