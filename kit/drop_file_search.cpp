// The search for the drop file, the choice among several, and the merge of
// a DORINFOn.DEF written beside another kind.
#include "kit/drop_file_search.h"

#include <sys/stat.h>

#include <algorithm>

#include "kit/drop_file_lines.h"
#include "kit/drop_file_readers.h"
#include "kit/exitinfo_layout.h"
#include "platform/dos_dir.h"
#include "platform/dos_file.h"
#include "platform/dos_path.h"
#include "platform/ordinary_file.h"

namespace {

// Cap on the bytes read_whole_file accepts. That function has callers outside this search too, so
// changing the number changes their limit as well.
constexpr std::int64_t max_drop_file = 8 * 1024 * 1024;
// Compared inclusively: a file 60 seconds older than the newest still belongs to its set, one 61
// seconds older does not.
constexpr long same_set_seconds = 60;

// The order is the preference: in find_drop_file the lowest value wins within a set, so a new kind
// goes in at the place it deserves. not_drop marks a name to skip and is never stored in a
// Candidate.
enum Rank { door32, exitinfo, door_sys, dorinfo, chain, sfdoors, callinfo, not_drop };

struct Candidate {
  std::string path;
  std::string name;
  Rank rank;
  std::time_t modified;
};

// With node 5, DORINFO5.DEF and DORINFO1.DEF qualify and DORINFO3.DEF does not; with node 0 each
// valid DORINFOn.DEF does. The test for of_name > 0 matters because dorinfo_node_of_name gives 0
// for unrelated names, which would otherwise pass whenever the node is unknown.
Rank rank_of(const std::string& name, int node) {
  const std::string upper = drop_upper(name);
  if (upper == "DOOR32.SYS") return door32;
  if (upper == "EXITINFO.BBS") return exitinfo;
  if (upper == "DOOR.SYS") return door_sys;
  if (upper == "CHAIN.TXT") return chain;
  if (upper == "SFDOORS.DAT") return sfdoors;
  if (upper == "CALLINFO.BBS") return callinfo;
  const int of_name = dorinfo_node_of_name(name);
  if (of_name == 1 || (of_name > 0 && (node == 0 || of_name == node))) return dorinfo;
  return not_drop;
}

// A directory ending in a colon gets no slash, since "C:" plus "/" would mean the root of the
// drive and not its current directory.
std::string join(const std::string& dir, const std::string& name) {
  if (dir.empty() || dir == ".") return name;
  char last = dir.back();
  return last == '/' || last == '\\' || last == ':' ? dir + name : dir + "/" + name;
}

std::vector<Candidate> candidates_in(const std::string& dir, int node) {
  std::vector<Candidate> found;
  for (const DosDirEntry& entry : dos_find_files(join(dir, "*.*"))) {
    Rank rank = rank_of(entry.name, node);
    if (rank == not_drop) continue;
    std::string path = dos_resolve_path(join(dir, entry.name));
    struct stat st;
    // A file that vanishes between the listing and this call is passed over, not treated as an
    // error.
    if (stat(path.c_str(), &st) != 0) continue;
    found.push_back({path, entry.name, rank, st.st_mtime});
  }
  return found;
}

// The DORINFO of this node if there is one, else DORINFO1.DEF.
const Candidate* dorinfo_beside(const std::vector<Candidate>& all, int node) {
  // The fallback while the node's own file is still being looked for: the first DORINFO listed,
  // replaced by DORINFO1.DEF when that turns up. The result points into `all`, so the vector must
  // outlive it unchanged.
  const Candidate* any = nullptr;
  for (const Candidate& c : all) {
    if (c.rank != dorinfo) continue;
    if (node > 0 && dorinfo_node_of_name(c.name) == node) return &c;
    if (!any || dorinfo_node_of_name(c.name) == 1) any = &c;
  }
  return any;
}

bool read_candidate(const Candidate& c, DropInfo& info) {
  std::string bytes;
  if (!read_whole_file(c.path, bytes)) return false;
  // EXITINFO.BBS is binary and has to leave before the split into lines, which would drop line-end
  // bytes and stop at a ^Z.
  if (c.rank == exitinfo) return read_exitinfo(bytes, info);
  const DropLines lines = drop_file_split_lines(bytes);
  switch (c.rank) {
    case door32:
      return read_door32_sys(lines, info);
    case door_sys:
      return read_door_sys(lines, info);
    case dorinfo:
      if (!read_dorinfo(lines, info)) return false;
      // read_dorinfo sets no node, so it comes from the name: DORINFO0.DEF gives 10.
      info.node = dorinfo_node_of_name(c.name);
      return true;
    case chain:
      return read_chain_txt(lines, info);
    case sfdoors:
      return read_sfdoors_dat(lines, info);
    case callinfo:
      return read_callinfo_bbs(lines, info);
    default:
      return false;
  }
}

// What a DORINFOn.DEF beside the chosen file adds to it.
void merge_beside(const std::vector<Candidate>& all, const Candidate& chosen, int node,
                  DropInfo& info) {
  if (chosen.rank == dorinfo) return;
  // The node passed in wins over the one the chosen file gave.
  const Candidate* beside = dorinfo_beside(all, node > 0 ? node : info.node);
  // Read into a record of its own, so a malformed DORINFO leaves `info` as the chosen file filled
  // it.
  DropInfo extra;
  if (!beside || !read_candidate(*beside, extra)) return;
  if (info.sysop_name.empty()) info.sysop_name = extra.sysop_name;
  if (info.system_name.empty()) info.system_name = extra.system_name;
  if (info.node == 0) info.node = extra.node;
  if (info.com_port < 0) info.com_port = extra.com_port;
  // Synchronet's QuickBBS-layout EXITINFO holds the level's allowance, not
  // the minutes left; its DORINFO has the real figure.
  if (info.kind == DropFileKind::exitinfo_quickbbs) info.minutes_left = extra.minutes_left;
}

}  // namespace

bool read_whole_file(const std::string& path, std::string& bytes) {
  // Never waits on a FIFO or a device put at a drop file's or a screen's name.
  int error = 0;
  return read_ordinary_file(path, static_cast<std::size_t>(max_drop_file), bytes, error) ==
         OrdinaryRead::read;
}

// A directory without candidates is skipped, but the first one with any settles the result: if its
// chosen file is malformed, neither its other files nor later directories are tried. `path` is set
// by then, so it names the refused file too.
DropSearch find_drop_file(const std::vector<std::string>& directories, int node, DropInfo& info,
                          std::string& path) {
  for (const std::string& dir : directories) {
    std::vector<Candidate> all = candidates_in(dir, node);
    if (all.empty()) continue;
    const std::time_t newest =
        std::max_element(all.begin(), all.end(), [](const Candidate& a, const Candidate& b) {
          return a.modified < b.modified;
        })->modified;
    // Never null after the loop, because the newest file is 0 seconds from itself. For example,
    // with DOOR.SYS at 100 s, DORINFO1.DEF at 130 and CHAIN.TXT at 60, CHAIN.TXT is 70 seconds
    // behind and drops out, and DOOR.SYS wins over DORINFO1.DEF by rank.
    const Candidate* chosen = nullptr;
    for (const Candidate& c : all) {
      if (newest - c.modified > same_set_seconds) continue;
      if (!chosen || c.rank < chosen->rank) chosen = &c;
    }
    // Starts from the defaults, because readers set only what their file carries and merge_beside
    // takes empty or default fields as lacking.
    info = DropInfo{};
    path = chosen->path;
    if (!read_candidate(*chosen, info)) return DropSearch::malformed;
    merge_beside(all, *chosen, node, info);
    return DropSearch::found;
  }
  return DropSearch::not_found;
}
