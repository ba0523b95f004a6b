// One networked base as tallynet's commands work on it: its files' names,
// and the booth file held with the side file read.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "common/booth_record.h"
#include "net/booth_hold.h"
#include "net/net_commands.h"
#include "net/side_file.h"

struct HeldBase {
  std::string booth_path;
  std::string side_path;
  DosFile booth;
  std::vector<BoothRecord> records;
  std::map<LocalKey, int> record_at;  // the first record of each key
  SideState side;

  HeldBase() = default;
  HeldBase(const HeldBase&) = delete;
  HeldBase& operator=(const HeldBase&) = delete;
  ~HeldBase() { dos_close(booth); }
};

/// Holds the booth file of `base`, reads its records and its side file. A
/// missing side file, or one of an earlier format, is begun afresh (logged):
/// the next import claims this system's past back from the network.
/// Returns net_exit_done, or the failure (logged).
NetExit hold_base(const NetConfig& config, const std::string& data_dir, const std::string& base,
                  HeldBase& held);

/// Writes the side file while the booth file is still held.
NetExit commit_side(HeldBase& held);

/// The position of the record placed or adopted for `id`, or -1.
int record_of(const HeldBase& held, const QuestionId& id);

/// Appends `record` to the held records (written by the caller).
void add_held_record(HeldBase& held, const BoothRecord& record);
