// What the door and tallyresults know of network polls, and all they know:
// for one record of the booth file, whether it is a network question,
// whether it originates on this system, and the network's totals. Read from
// the side file, which holds only entries verified when they were imported,
// so the door needs no keys. The side file is read once and kept while it
// does not change; a record is looked up by the question id the side file
// maps its key to.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <map>
#include <string>

#include "common/booth_record.h"
#include "common/limits.h"
#include "net/side_file.h"

struct NetworkTotals {
  bool network_question = false;  // the question travels the network
  bool originates_here = true;    // own answers and deletion belong here
  // This system's counts plus the latest of every other system, held to what
  // a record's counter shows.
  std::int16_t votes[MaxAnswers] = {};
  std::int16_t total_votes = 0;
};

struct SideView {
  std::string path;
  bool present = false;
  dev_t device = 0;
  ino_t inode = 0;
  off_t size = -1;
  std::int64_t modified_ns = -1;
  SideState side;
  std::map<LocalKey, QuestionId> by_key;  // the records placed or adopted here
};

/// Reads the side file at `path` again when it is another file, or changed
/// since the last look (one stat otherwise).
void refresh_side_view(SideView& view, const std::string& path);

/// The one sum of a question's counts on the network: `record`'s own counts
/// plus every other system's latest entry of `question` (null: not a network
/// question), each total held to 32767.
NetworkTotals question_totals(const NetQuestion* question, const FtnAddress& self,
                              const BoothRecord& record);

/// The totals of `record` as the view knows them.
NetworkTotals network_totals(const SideView& view, const BoothRecord& record);

/// `record` with the network's totals in place of its counts.
BoothRecord with_totals(const BoothRecord& record, const NetworkTotals& totals);

/// One look, for a single record: the side file of `base` in `data_dir` read.
NetworkTotals network_totals(const std::string& data_dir, const std::string& base,
                             const BoothRecord& record);
