// Hard links and directories, for backups that keep a replaced file's own
// data under a second name instead of a copy of it. Paths are spelled as on
// the disk (no search for another letter case).
#pragma once

#include <string>

#include "platform/dos_file.h"
#include "platform/dos_status.h"

/// Gives the file at `existing` the further name `new_path` (which must not
/// exist: access_denied). A file system without hard links, or the two names
/// on different ones, gives io_error with errno telling which.
DosStatus dos_hard_link(const std::string& existing, const std::string& new_path);

/// True when `path` names the very file `file` has open (same device and
/// inode), following a symbolic link at the name.
bool dos_names_open_file(const std::string& path, DosFile& file);

/// True when the two names lead to the same file.
bool dos_same_file(const std::string& a, const std::string& b);

/// True when `path` is a directory (not through a symbolic link).
bool dos_is_directory(const std::string& path);

/// Creates the directory `path` (mode 0770 less the umask); an existing name
/// gives access_denied.
DosStatus dos_make_directory(const std::string& path);

/// Removes the empty directory `path`.
DosStatus dos_remove_directory(const std::string& path);

/// True when `path` is an ordinary file with no other name.
bool dos_single_link(const std::string& path);

/// Gives the open file the mode a new file gets (0660 less the umask): for a
/// file taken over rather than created.
bool dos_give_new_file_mode(DosFile& file);
