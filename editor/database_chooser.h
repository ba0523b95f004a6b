// The database chooser: lists the booth files of a directory (every file
// whose size is a whole number of records) and lets the sysop pick one, name
// a new one, change the directory or quit.
#pragma once

#include <string>

#include "editor/editor.h"

constexpr int MaxListedDatabases = 40;
constexpr std::size_t SelectionLineLength = 5;

/// Runs the chooser from the current directory. Returns with the editor's
/// database_path set, or with the editor ended (Q, or a name input broken
/// off).
void choose_database(Editor& editor);

/// `directory` and `name` joined by one separator: none is added when the
/// directory already ends in one (a root directory), and a backslash is used
/// only for directories written the DOS way (with a drive or a backslash).
std::string join_directory(const std::string& directory, const std::string& name);

/// The leading decimal number of a selection line, as atoi reads it: leading
/// blanks and one sign allowed, no digits giving 0.
int selection_number(const std::string& line);
