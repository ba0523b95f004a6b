// Any bytes as every kind of drop file. A reader may refuse the file, but it
// must never crash, and what it accepts must be a caller a door can use.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "kit/drop_file_lines.h"
#include "kit/drop_file_readers.h"

namespace {

// A name is never empty, and never more than the file held.
void check(const DropInfo& info, std::size_t file_size) {
  if (info.caller_name.empty()) std::abort();
  if (info.caller_name.size() > file_size) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  const DropLines lines = drop_file_split_lines(bytes);
  bool (*const readers[])(const DropLines&, DropInfo&) = {read_door_sys,     read_dorinfo,
                                                          read_chain_txt,    read_sfdoors_dat,
                                                          read_callinfo_bbs, read_door32_sys};
  for (auto reader : readers) {
    DropInfo info;
    if (reader(lines, info)) check(info, size);
  }
  // EXITINFO.BBS is binary: pad short inputs up to its size classes too, so
  // the fuzzer reaches the far fields.
  for (std::size_t padded : {size, std::size_t{452}, std::size_t{903}, std::size_t{2363}}) {
    std::string record = bytes;
    if (record.size() < padded) record.resize(padded, '\0');
    DropInfo info;
    if (read_exitinfo(record, info)) check(info, record.size());
  }
  dorinfo_node_of_name(bytes);
  return 0;
}
