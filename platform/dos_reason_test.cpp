/*
 * Runs dos_failure_text over pairs of status and errno value and checks the parts of the line it
 * returns. The reasons are the C library's own English texts, so the test depends on that wording
 * and on the locale.
 */
#include "platform/dos_reason.h"

#include <gtest/gtest.h>

#include <cerrno>

TEST(DosReason, NamesFileOperationReasonAndAdvice) {
  // The EAGAIN row shows that access_denied decides the reason, whatever strerror says of the
  // number.
  struct Case {
    DosStatus status;
    int error_number;
    const char* reason;
    const char* advice_part;  // "" when no advice is expected
  } cases[] = {
      {DosStatus::not_found, ENOENT, "No such file or directory", "directory exists"},
      {DosStatus::access_denied, EAGAIN, "held by another program", "close tallyedit"},
      {DosStatus::io_error, EACCES, "Permission denied", "read and write rights"},
      {DosStatus::io_error, EROFS, "Read-only file system", "read-only"},
      {DosStatus::io_error, ENOSPC, "No space left on device", "disk space"},
      {DosStatus::io_error, ENAMETOOLONG, "File name too long", "shorter path"},
      {DosStatus::io_error, EIO, "Input/output error", ""},
  };
  for (const Case& c : cases) {
    std::string text = dos_failure_text("open", "/data/TALLYBOX.QST", c.status, c.error_number);
    // Searching backwards from position 0 can match only at the start, so this is a prefix test.
    EXPECT_EQ(text.rfind("cannot open \"/data/TALLYBOX.QST\": ", 0), 0u) << text;
    EXPECT_NE(text.find(c.reason), std::string::npos) << text;
    if (*c.advice_part) {
      EXPECT_NE(text.find(c.advice_part), std::string::npos) << text;
    } else {
      // The path and the reason hold no semicolon here, so one could come only from advice.
      EXPECT_EQ(text.find(';'), std::string::npos) << text;
    }
  }
}
