/*
 * Sends a tool's explanation to standard error; the failure form builds its text first, then hands
 * it to the plain form, which flushes the console before printing.
 */
#include "tools/sysop_note.h"

#include <cstdio>

#include "platform/dos_reason.h"

void sysop_note(ToolConsole& console, const char* program, const std::string& text) {
  console_flush(console);
  std::fprintf(stderr, "\n%s: %s\n", program, text.c_str());
  std::fflush(stderr);
}

void sysop_failure_note(ToolConsole& console, const char* program, const std::string& operation,
                        const std::string& path, DosStatus status, int error_number) {
  sysop_note(console, program, dos_failure_text(operation, path, status, error_number));
}
