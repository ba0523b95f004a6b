/*
 * Builds the one-line message for a failed file operation from a status and a saved errno value.
 * dos_failure_text joins the reason and the advice, and both of these judge access_denied before
 * they look at the number. The caller must save errno before making other calls.
 */
#include "platform/dos_reason.h"

#include <cerrno>
#include <cstring>

std::string dos_failure_reason(DosStatus status, int error_number) {
  if (status == DosStatus::access_denied) return "held by another program";
  // With no errno value the status alone gives the wording, as strerror(0) would describe a
  // success.
  if (error_number == 0) return status == DosStatus::not_found ? "not found" : "input/output error";
  return std::strerror(error_number);
}

const char* dos_failure_advice(DosStatus status, int error_number) {
  if (status == DosStatus::access_denied) {
    return "close tallyedit or wait for tallymaint or the other node, then try again";
  }
  switch (error_number) {
    case ENOENT:
    case ENOTDIR:
      return "check the name and that its directory exists";
    case EACCES:
    case EPERM:
      return "give the user the programs run as read and write rights to the file and its "
             "directory";
    case EROFS:
      return "the file system is mounted read-only; use a writable data directory";
    case ENOSPC:
    case EDQUOT:
      return "free some disk space";
    case ENAMETOOLONG:
      return "use a shorter path";
    case EISDIR:
      return "a directory has the file's name; move it away";
    case ELOOP:
    case EMLINK:
      return "remove the link: a log is written only to a file of its own";
    default:
      return "";
  }
}

std::string dos_failure_text(const std::string& operation, const std::string& path,
                             DosStatus status, int error_number) {
  std::string text =
      "cannot " + operation + " \"" + path + "\": " + dos_failure_reason(status, error_number);
  const char* advice = dos_failure_advice(status, error_number);
  // Empty advice leaves out the "; " too, so not_found with 0 on "X" ends at: "X": not found.
  if (*advice) text += std::string("; ") + advice;
  return text;
}
