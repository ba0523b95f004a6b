// A demonstration data directory: a few sample questions and a configuration
// that shows every result, so that a newcomer can try the door locally.
#pragma once

#include <string>

/// The demonstration directory: $TALLY_DEMO_DIR, else ~/.tallybox-demo.
std::string demo_directory();

/// Creates `dir` with sample questions and a configuration file unless it
/// already holds a booth file. Returns false when the directory or a file
/// cannot be made; `error` then says why.
bool make_demo_data(const std::string& dir, std::string& error);
