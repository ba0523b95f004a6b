// One reader per drop-file layout. Each fills `info` from the file's text
// (lines) or bytes and returns false when the file is malformed: too short
// for the lines the kind needs, a number that is not a number, no caller
// name. Passwords are skipped, never read.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "kit/drop_info.h"

using DropLines = std::vector<std::string>;

bool read_door_sys(const DropLines& lines, DropInfo& info);
bool read_dorinfo(const DropLines& lines, DropInfo& info);
bool read_exitinfo(std::string_view bytes, DropInfo& info);
bool read_chain_txt(const DropLines& lines, DropInfo& info);
bool read_sfdoors_dat(const DropLines& lines, DropInfo& info);
bool read_callinfo_bbs(const DropLines& lines, DropInfo& info);
bool read_door32_sys(const DropLines& lines, DropInfo& info);

/// The node a DORINFOn.DEF name stands for ("DORINFO1.DEF" 1, "DORINFO0.DEF"
/// 10, "DORINFOA.DEF" 11 ... "DORINFOZ.DEF" 36, "DORINFO12.DEF" 12), or 0.
int dorinfo_node_of_name(const std::string& name);

/// A COM port line ("COM1:", "COM0", "COM2") as a 0-based port; -1 for
/// COM0 (local) and -2 when the line is not of that form.
int drop_com_port(std::string_view line);
