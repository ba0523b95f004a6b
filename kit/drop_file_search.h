// Finding the BBS's drop file and reading it.
#pragma once

#include <string>
#include <vector>

#include "kit/drop_info.h"

enum class DropSearch { found, not_found, malformed };

/// Looks in each directory in turn (names matched without regard to case);
/// the first directory holding any drop file decides. Of several drop files
/// there the newest is taken; files written within a minute of the newest
/// count as one set written by the BBS for this call, of which the richest
/// kind is taken (DOOR32.SYS, EXITINFO.BBS, DOOR.SYS, DORINFOn.DEF,
/// CHAIN.TXT, SFDOORS.DAT, CALLINFO.BBS). A DORINFOn.DEF beside the file
/// gives what the file lacks (sysop and BBS names, node). `node` (0 when
/// unknown) picks DORINFOn.DEF for node n besides DORINFO1.DEF.
DropSearch find_drop_file(const std::vector<std::string>& directories, int node, DropInfo& info,
                          std::string& path);

/// Reads a whole drop file (at most a few megabytes). False when it cannot
/// be read.
bool read_whole_file(const std::string& path, std::string& bytes);
