// --help and --version, answered by every program before it reads or
// creates anything. Only these two whole words count, so the DOS-style
// switches of each program keep their meaning.
#pragma once

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

/// The version every program reports.
extern const char* const TallyVersion;

/// The usage text of each program (one "Usage:" paragraph, switches and exit
/// codes), as --help writes it. `program` is "tallybox", "tallyedit",
/// "tallymaint", "tallyupgrade", "talldoor", "tallyresults" or "tallynet";
/// "" for another name.
const char* program_usage(const std::string& program);

/// When `args` (without the program name) holds "--help" or "--version",
/// writes the usage text or "<program> (Tallybox) <version>" to `out` and
/// returns the exit code 0; otherwise nothing.
std::optional<int> answer_help_or_version(const std::string& program,
                                          const std::vector<std::string>& args,
                                          std::FILE* out = stdout);
