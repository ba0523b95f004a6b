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

/// Keywords are read up to this many characters.
constexpr std::size_t ConfigKeywordMax = 32;
/// A custom drop file's caller name, first and last name together, is cut to this.
constexpr std::size_t CustomCallerNameMax = 35;

/// A custom drop file being read line by line as "CustomFileLine" lines
/// come (its layout is the configuration's).
struct CustomDropFile {
  bool used = false;  // a custom drop file was opened: it is the drop file
  bool open = false;
  std::vector<std::string> lines;
  std::size_t next = 0;
  DropInfo info;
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
};

/// One line of at most 256 characters, without its line end: comment
/// removed, keyword and value split, the keyword applied, then the hook.
void config_apply_line(ConfigReading& reading, std::string_view line);

/// A whole file's text: lines split at LF (CR before it dropped, a ^Z ends
/// the text), longer lines taken in pieces of 256 characters.
void config_apply_text(ConfigReading& reading, std::string_view text);

/// Opens `name` in the current directory (when a directory in the name fails,
/// the bare name after the last "\" or ":" once more) and applies it.
/// Returns false when no file could be opened.
bool config_read_file(const std::string& name, ConfigReading& reading);

/// Applies one "CustomFileLine" type to the next line of the custom file.
void custom_drop_file_line(CustomDropFile& custom, std::string_view type);

/// The caller data a custom drop file starts from.
DropInfo custom_drop_file_defaults();
