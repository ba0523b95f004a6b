#include "platform/dos_status.h"

#include <cerrno>

const char* dos_status_name(DosStatus status) {
  switch (status) {
    case DosStatus::ok:
      return "ok";
    case DosStatus::not_found:
      return "not found";
    case DosStatus::access_denied:
      return "access denied";
    case DosStatus::io_error:
      return "i/o error";
  }
  return "unknown";
}

DosStatus dos_status_from_errno(int error_number) {
  switch (error_number) {
    case 0:
      return DosStatus::ok;
    case ENOENT:
    case ENOTDIR:
      return DosStatus::not_found;
    // A lock held elsewhere. (EACCES, which some systems also give for a
    // refused lock, means a permission problem everywhere else, so the opens
    // judge that one themselves.)
    case EAGAIN:
      return DosStatus::access_denied;
    default:
      return DosStatus::io_error;
  }
}
