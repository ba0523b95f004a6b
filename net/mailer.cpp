/*
 * Names exchange files, places them where the mailer picks them up and finds those it has
 * received. send_to_link() chooses between two ways: a file box, where the file alone is enough,
 * and an outbound directory, where a line in the node's flow file must point to it. The outbound
 * way holds the node's .bsy file while it works, and both ways write through
 * write_file_atomically(). Incoming files are recognized by name alone, with
 * is_exchange_file_name() as the one test.
 */
#include "net/mailer.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "net/file_bytes.h"

namespace {

std::string lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// The point is written even when it is 0, so the address always takes four numbers:
// "netvote-2-1-2-0-" for NETVOTE at 2:1/2.
std::string sender_prefix(const std::string& base, const FtnAddress& a) {
  return lower(base) + "-" + std::to_string(a.zone) + "-" + std::to_string(a.net) + "-" +
         std::to_string(a.node) + "-" + std::to_string(a.point) + "-";
}

// A directory that cannot be opened gives an empty list, the same as one without files. readdir()
// promises no order, hence the sort.
std::vector<std::string> names_in(const std::string& directory) {
  std::vector<std::string> names;
  if (DIR* dir = ::opendir(directory.c_str())) {
    while (const dirent* e = ::readdir(dir)) names.emplace_back(e->d_name);
    ::closedir(dir);
  }
  std::sort(names.begin(), names.end());
  return names;
}

bool all_digits(const std::string& s) {
  return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) {
    return std::isdigit(static_cast<unsigned char>(c));
  });
}

// The Binkley-style outbound name of a node: net and node as 4 hex digits,
// a point in a ".pnt" directory of its node.
std::string flow_stem(const std::string& outbound, const FtnAddress& a) {
  char node[16];
  // 2:300/17 gives "012c0011", and its point 4 "012c0011.pnt/00000004". The zone is not part of
  // the name, so links to equal net and node numbers in two zones need different directories.
  std::snprintf(node, sizeof node, "%04x%04x", a.net, a.node);
  if (a.point == 0) return outbound + "/" + node;
  char point[16];
  std::snprintf(point, sizeof point, "%08x", a.point);
  return outbound + "/" + node + ".pnt/" + point;
}

// Older files not sent yet stay: each carries entries the others do not.
SendStatus send_to_filebox(const NetLink& link, const std::string& name,
                           const std::vector<std::uint8_t>& bytes, std::string& error) {
  ::mkdir(link.directory.c_str(), 0770);
  // The result of mkdir() is not looked at: the box usually exists, and if it could not be made,
  // this write fails and says why.
  if (!write_file_atomically(link.directory + "/" + name, bytes, error)) return SendStatus::failed;
  return SendStatus::sent;
}

SendStatus send_to_outbound(const NetLink& link, const std::string& name,
                            const std::vector<std::uint8_t>& bytes, std::string& error) {
  const std::string stem = flow_stem(link.directory, link.address);
  ::mkdir(link.directory.c_str(), 0770);
  ::mkdir(directory_of(stem).c_str(), 0770);
  const std::string busy = stem + ".bsy";
  // O_EXCL lets just one program create the file, so creating it is taking the lock. On busy
  // nothing has been written yet and the caller can try again later.
  const int bsy = ::open(busy.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0660);
  if (bsy < 0) {
    if (errno == EEXIST) return SendStatus::busy;
    error = "cannot create " + busy + ": " + std::strerror(errno);
    return SendStatus::failed;
  }
  const std::string pid = std::to_string(::getpid()) + "\n";
  (void)!::write(bsy, pid.data(), pid.size());
  ::close(bsy);

  // Stays failed until both the file and its flow line are written. From here on there is no early
  // return, so the .bsy file is removed on each path.
  SendStatus status = SendStatus::failed;
  const std::string spool = link.directory + "/tallynet";
  ::mkdir(spool.c_str(), 0770);
  const std::string file = spool + "/" + name;
  // The file comes before the line, so the flow file never names a file that is not there yet.
  if (write_file_atomically(file, bytes, error)) {
    // "^": binkd deletes the file once it is sent.
    const std::string line = "^" + file + "\n";
    const std::string flo = stem + ".flo";
    // O_APPEND keeps the lines already waiting for this node.
    const int fd = ::open(flo.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0660);
    // A short write counts as failure, since a cut line would name the wrong path.
    if (fd >= 0 && ::write(fd, line.data(), line.size()) == static_cast<ssize_t>(line.size()) &&
        ::fsync(fd) == 0) {
      status = SendStatus::sent;
    } else {
      error = "cannot add to " + flo + ": " + std::strerror(errno);
      ::unlink(file.c_str());
    }
    if (fd >= 0) ::close(fd);
  }
  ::unlink(busy.c_str());
  return status;
}

}  // namespace

std::string exchange_file_name(const std::string& base, const FtnAddress& sender,
                               std::uint64_t export_number) {
  return sender_prefix(base, sender) + std::to_string(export_number) + ".tnx";
}

std::string exchange_file_name(const std::string& base, const FtnAddress& sender,
                               std::uint32_t incarnation, std::uint64_t export_number) {
  char stem[16];
  std::snprintf(stem, sizeof stem, "%08x-", incarnation);
  return sender_prefix(base, sender) + stem + std::to_string(export_number) + ".tnx";
}

bool is_exchange_file_name(const std::string& name) {
  if (name.empty() || name[0] == '.') return false;
  std::string n = lower(name);
  // The first ".tn" decides: in "x.tnx.12" the stem is "x", the kind "x" and the rest ".12". At
  // least one character must follow ".tn".
  const std::size_t ext = n.find(".tn");
  if (ext == std::string::npos || ext == 0 || ext + 4 > n.size()) return false;
  const char kind = n[ext + 3];
  if (kind != 'x' && !std::isdigit(static_cast<unsigned char>(kind))) return false;
  const std::string rest = n.substr(ext + 4);
  // The rest is empty or a dot with digits; "x.tnx." and "x.tnx.1x" are refused.
  if (!rest.empty() && !(rest[0] == '.' && all_digits(rest.substr(1)))) return false;
  // No dot, space or slash may stand in the stem.
  return std::all_of(n.begin(), n.begin() + static_cast<std::ptrdiff_t>(ext), [](char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_';
  });
}

SendStatus send_to_link(const NetLink& link, const std::string& base, const FtnAddress& self,
                        const std::string& name, const std::vector<std::uint8_t>& bytes,
                        std::string& error) {
  if (link.kind == NetLink::Kind::filebox) {
    (void)base;
    (void)self;
    return send_to_filebox(link, name, bytes, error);
  }
  return send_to_outbound(link, name, bytes, error);
}

std::vector<std::string> inbound_exchange_files(const std::string& directory) {
  std::vector<std::string> files;
  for (const std::string& name : names_in(directory)) {
    if (is_exchange_file_name(name)) files.push_back(name);
  }
  return files;
}
