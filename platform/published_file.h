// Writing a file that other programs read while it is being replaced (a web
// server serving a page, a BBS showing a bulletin): a reader finds the old
// whole file or the new whole file, never a part of either.
#pragma once

#include <string>
#include <string_view>

#include "platform/dos_status.h"

/// Writes `bytes` as the file `path` (a POSIX path): first to a new hidden
/// file beside it (".name.XXXXXX", so a web server that hides dot files does
/// not serve it), flushed to the disk, then renamed over `path`, and the
/// directory flushed. The file gets mode 0644 less the umask: readable by
/// every account, never writable by others. On failure the temporary file is removed and `path` is
/// as it was. Returns ok, or how the write failed.
DosStatus publish_file(const std::string& path, std::string_view bytes);
