// DOS file names on a POSIX file system.
//
// Every name a program uses goes through dos_resolve_path: "\" and "/" both
// separate, a drive prefix such as "C:" is accepted and dropped (there are no
// drives here), and each component of a path that exists is matched without
// regard to letter case, an exact match first. A component that does not
// exist keeps the spelling the program gave it, so a new file is created under
// the program's own name. So "C:\VOTE\TALLYBOX.QST" finds /vote/tallybox.qst.
#pragma once

#include <string>

/// Resolves a DOS-style name to the POSIX path it stands for (see above).
/// Relative names stay relative to the current directory.
std::string dos_resolve_path(const std::string& dos_name);

/// True when `name` matches the DOS wildcard `pattern` ("*", "?", case
/// ignored). As in DOS, "*.*" matches every name, with or without an
/// extension, and "NAME.*" also matches "NAME".
bool dos_wildcard_match(const std::string& pattern, const std::string& name);
