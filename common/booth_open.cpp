/*
 * Opens the booth file under its lock and, while holding it, finishes or undoes what an
 * interrupted replacement or vote left beside the pair. pair_state names the one condition to deal
 * with next, settle deals with it and asks again until the pair is whole, and open_booth_file
 * starts over when the settling put another file in the booth file's place. What was done is
 * gathered as lines for the caller, and a refusal carries its reason. describe_leftovers tells the
 * same cases in words and settles none of them, so its conditions must stay in step with
 * pair_state and settle.
 */
#include "common/booth_open.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "common/booth_record.h"
#include "common/vote_intent.h"

namespace {

std::string quoted(const std::string& name) {
  return "\"" + name + "\"";
}

// Reads errno, so it has to be called before anything else can overwrite the failed call's value.
std::string failed_on(const std::string& name, const std::string& what) {
  return quoted(name) + " cannot be " + what + ": " + std::strerror(errno);
}

// The first BASE.K01 .. BASE.K99 not taken, or "".
std::string aside_name(const BoardFiles& files) {
  for (int k = 1; k <= 99; ++k) {
    char ext[8];
    std::snprintf(ext, sizeof ext, ".K%02d", k);
    const std::string name = sibling_name(files.booth, ext);
    // Only a name reported missing is free; a link or a directory there counts as taken too.
    if (dos_path_kind(name) == DosNameKind::missing) return name;
  }
  return "";
}

bool write_new_file(const std::string& name, const std::string& bytes) {
  DosFile file;
  if (dos_create_new(name, file) != DosStatus::ok) return false;
  // Written means all bytes accepted, flushed and closed without error. Callers go on to replace
  // the original on the strength of this, so a failure at any of the three removes the partial
  // file and returns false.
  bool written = dos_write(file, bytes.data(), bytes.size()) == bytes.size() && dos_flush(file);
  if (dos_close(file) != DosStatus::ok) written = false;
  if (!written) dos_remove(name);
  return written;
}

// What a settling step means for the lock: after `whole` the held file is still the booth file,
// after `booths_replaced` the lock is on a file that no longer bears the name, and after `refused`
// the caller must not go on and `problem` says why.
enum class Settled { whole, booths_replaced, refused };

// Renames `name` (not ours) to the first free BASE.Knn and says so.
bool move_aside(const BoardFiles& files, const std::string& name, const std::string& why,
                std::vector<std::string>& done, std::string& problem) {
  const std::string aside = aside_name(files);
  if (aside.empty()) {
    problem = quoted(name) +
              " cannot be moved aside: " + quoted(sibling_name(files.booth, ".K01")) +
              " to .K99 are all taken";
    return false;
  }
  if (dos_rename(name, aside) != DosStatus::ok) {
    problem = failed_on(name, "moved aside");
    return false;
  }
  // The directory is synced before the move is reported as done.
  dos_sync_directory(aside);
  done.push_back(quoted(name) + " " + why + ": moved aside to " + quoted(aside) +
                 "; look into it, then remove it");
  return true;
}

// A vote a door left between its count and its mark is finished on the held
// booth file; an intent that proves nothing is moved aside, unread.
Settled settle_vote(const BoardFiles& files, DosFile& held, const OpenWait& wait,
                    std::vector<std::string>& done, std::string& problem) {
  // The intent's state is read again here, without the kept record that open_booth_file may have
  // passed to pair_state; if nothing is there any more, there is nothing to settle.
  const VoteRecordState state = vote_record_state(files.vote_intent);
  if (state == VoteRecordState::none) return Settled::whole;
  if (state == VoteRecordState::stranger) {
    return move_aside(files, files.vote_intent, "is no vote record of ours", done, problem)
               ? Settled::whole
               : Settled::refused;
  }
  std::string line;
  switch (replay_vote_intent(files, held, wait, line)) {
    case Replayed::done:
      done.push_back(line);
      return Settled::whole;
    // Here `line` holds the reason the intent proves nothing, and becomes the middle of the "moved
    // aside" message.
    case Replayed::not_proof:
      return move_aside(files, files.vote_intent, line, done, problem) ? Settled::whole
                                                                       : Settled::refused;
    // Leaves the switch with the reason in `line`, which becomes the refusal below. The intent is
    // not moved aside in this case, unlike one that proves nothing.
    case Replayed::failed:
      break;
  }
  problem = line;
  return Settled::refused;
}

// The DOS-era PACK's copy goes back whole (the booth file it replaces kept
// aside first, when it holds anything else); anything else at .TMP is moved
// aside. Nothing is removed.
Settled settle_old_copy(const BoardFiles& files, std::vector<std::string>& done,
                        std::string& problem) {
  std::string copy;
  std::string booths;
  // Reading past locks is allowed because the caller holds the booth file's lock. A missing file
  // reads as empty, so it does not fail here.
  if (!read_whole_unlocked(files.old_copy, copy) || !read_whole_unlocked(files.booth, booths)) {
    problem = failed_on(files.old_copy, "read");
    return Settled::refused;
  }
  // Looked up before any file is changed: with .K01 to .K99 all taken, the settling stops while
  // both files are as they were.
  const std::string aside = aside_name(files);
  if (aside.empty()) {
    problem = quoted(files.old_copy) +
              " cannot be moved aside: " + quoted(sibling_name(files.booth, ".K01")) +
              " to .K99 are all taken";
    return Settled::refused;
  }
  if (!is_old_pack_copy(copy, booths)) {
    return move_aside(files, files.old_copy, "is no file of ours", done, problem)
               ? Settled::whole
               : Settled::refused;
  }
  std::string line = quoted(files.old_copy) +
                     " held the whole booth file left by an interrupted PACK of the DOS era: "
                     "put back as " +
                     quoted(files.booth);
  // An empty booth file, or one equal to the copy, loses nothing when it is replaced, so no aside
  // copy is made.
  if (!booths.empty() && booths != copy) {
    // Must succeed before the rename below, which takes away the only other copy of these bytes.
    if (!write_new_file(aside, booths)) {
      problem = failed_on(aside, "written");
      return Settled::refused;
    }
    line += "; the booth file it replaced is kept as " + quoted(aside);
  }
  if (dos_replace(files.old_copy, files.booth) != DosStatus::ok) {
    problem = failed_on(files.old_copy, "renamed");
    return Settled::refused;
  }
  dos_sync_directory(files.booth);
  done.push_back(line);
  // The caller's lock is now on the file that was replaced, so it has to open the booth file
  // again.
  return Settled::booths_replaced;
}

// Each turn settles one state and looks again, because one leftover can hide another. With .QNW,
// .UTM and .TMP all present, the first turn removes .UTM and .QNW, the second finds .TMP alone and
// treats it as an old PACK's copy, and a vote intent comes last. `held` must be the locked booth
// file, open for writing.
Settled settle(const BoardFiles& files, DosFile& held, const OpenWait& wait,
               std::vector<std::string>& done, std::string& problem) {
  Settled result = Settled::whole;
  for (;;) {
    switch (pair_state(files)) {
      case PairState::whole:
        return result;
      case PairState::foreign:
        for (const std::string* name : {&files.booth_temp, &files.voter_temp, &files.old_copy}) {
          if (dos_path_kind(*name) == DosNameKind::other) {
            problem = quoted(*name) +
                      " is not an ordinary file (a link or a directory?): left alone; remove it "
                      "once you know what it is";
          }
        }
        return Settled::refused;
      case PairState::uncommitted: {
        // .UTM first, so that a stop in between still reads as uncommitted.
        const bool ours_now = dos_path_kind(files.booth_temp) == DosNameKind::file;
        // Without a .QNW this state means a .TMP with a .UTM, so the .TMP is the uncommitted booth
        // file. With a .QNW, a .TMP is not touched in this turn; the next one judges it.
        const std::string& booths = ours_now ? files.booth_temp : files.old_copy;
        for (const std::string* name : {&files.voter_temp, &booths}) {
          // Only an input or output error refuses: .UTM may well be missing here, since .QNW alone
          // is enough for this state.
          if (dos_remove(*name) == DosStatus::io_error) {
            problem = failed_on(*name, "removed");
            return Settled::refused;
          }
        }
        dos_sync_directory(files.booth);
        done.push_back("Removed " + quoted(booths) + " left by an interrupted run");
        // Leaves the switch, not the loop: the pair is looked at again.
        break;
      }
      case PairState::committed:
        // Reached only when .UTM stands without .QNW and .TMP, so the booth file is already the
        // new one and the voter file can only go forward.
        if (dos_replace(files.voter_temp, files.voter) != DosStatus::ok) {
          problem = failed_on(files.voter_temp, "renamed over " + quoted(files.voter));
          return Settled::refused;
        }
        dos_sync_directory(files.voter);
        done.push_back("Completed " + quoted(files.voter) + " from " + quoted(files.voter_temp) +
                       " left by an interrupted run");
        break;
      case PairState::old_pack: {
        const Settled old = settle_old_copy(files, done, problem);
        if (old == Settled::refused) return old;
        // Remembered across turns: a later turn may find the pair whole, but the caller must still
        // hear that its lock is on the replaced file.
        if (old == Settled::booths_replaced) result = old;
        break;
      }
      case PairState::vote_pending:
        // The held file is no longer the booth file: finished on the open
        // that follows.
        if (result == Settled::booths_replaced) return result;
        // Both a finished vote and an intent moved aside count as settled; the next turn checks
        // that nothing is left.
        if (settle_vote(files, held, wait, done, problem) == Settled::refused) {
          return Settled::refused;
        }
        break;
    }
  }
}

// A booth file missing beside a .TMP is made, empty and locked, only to
// settle the .TMP under its lock.
void settle_beside_missing(const BoardFiles& files, const OpenWait& wait, BoothOpened& opened) {
  if (dos_path_kind(files.booth) != DosNameKind::missing ||
      dos_path_kind(files.old_copy) != DosNameKind::file) {
    return;
  }
  DosFile made;
  // Creating fails if the name has appeared since the check above. Nothing is settled then, and
  // the caller's next open takes the file that is there.
  if (dos_create_new(files.booth, made) != DosStatus::ok) return;  // another program did
  // The result is not needed: a refusal shows in `opened.refusal`, and the caller opens the booth
  // file by name again whether or not it was replaced.
  settle(files, made, wait, opened.settled, opened.refusal);
  dos_close(made);
}

}  // namespace

PairState pair_state(const BoardFiles& files, KeptFixedRecord* kept_record) {
  const DosNameKind booth_temp = dos_path_kind(files.booth_temp);
  const DosNameKind voter_temp = dos_path_kind(files.voter_temp);
  const DosNameKind old_copy = dos_path_kind(files.old_copy);
  if (booth_temp == DosNameKind::other || voter_temp == DosNameKind::other ||
      old_copy == DosNameKind::other) {
    return PairState::foreign;
  }
  if (booth_temp == DosNameKind::file) return PairState::uncommitted;
  if (old_copy == DosNameKind::file) {
    return voter_temp == DosNameKind::file ? PairState::uncommitted : PairState::old_pack;
  }
  if (voter_temp == DosNameKind::file) return PairState::committed;
  // Last: a vote is finished on the pair as it stands once the rest is
  // settled.
  if (vote_record_state(files.vote_intent, kept_record) != VoteRecordState::none) {
    return PairState::vote_pending;
  }
  return PairState::whole;
}

// Rebuilds what a PACK of `copy` would have written, the records not marked deleted, and accepts
// `booths` if it is a beginning of that. With three records (1839 bytes), the second deleted,
// `kept` is 1226 bytes: a booth file cut at 700 bytes passes if those bytes agree, and so does an
// empty one.
bool is_old_pack_copy(const std::string& copy, const std::string& booths) {
  if (copy.size() < BoothRecordSize) return false;
  std::string kept;
  // Only whole records count: from a copy of 1300 bytes two are read, and the last 74 bytes are
  // passed over.
  for (std::size_t at = 0; at + BoothRecordSize <= copy.size(); at += BoothRecordSize) {
    const auto* record = reinterpret_cast<const std::uint8_t*>(copy.data() + at);
    if (!flag_set(decode_booth(record).deleted)) kept.append(copy, at, BoothRecordSize);
  }
  return booths.size() <= kept.size() && kept.compare(0, booths.size(), booths) == 0;
}

// On success `file` is open, locked and settled. Callers must check `refusal` as well as `status`:
// after a refused settling the file is closed, yet `status` can still be ok from the open. For
// example, with an old PACK's copy and a pending vote, the first round puts the copy back and the
// second finishes the vote on the newly opened file.
BoothOpened open_booth_file(const BoardFiles& files, BoothUse use, const OpenWait& wait,
                            DosFile& file, KeptFixedRecord* kept_record) {
  BoothOpened opened;
  // A settling that replaced the booth file leaves the lock on the old one:
  // opened again, once more than any settling can need.
  for (int round = 0; round < 3; ++round) {
    opened.status = open_waiting(files.booth, use == BoothUse::read ? "rb" : "r+b", file, wait);
    // Only a missing booth file can stand beside the DOS-era copy that is
    // to take its place: looked for when the open finds none.
    if (opened.status == DosStatus::not_found && round == 0) {
      settle_beside_missing(files, wait, opened);
      if (!opened.refusal.empty()) return opened;
      // Tried again because the settling may just have put the old copy in place as the booth
      // file.
      opened.status = open_waiting(files.booth, use == BoothUse::read ? "rb" : "r+b", file, wait);
    }
    if (opened.status == DosStatus::not_found && use == BoothUse::create) {
      // "a+b" never cuts a file another program made meanwhile.
      DosFile made;
      opened.status = open_waiting(files.booth, "a+b", made, wait);
      if (opened.status == DosStatus::ok) dos_close(made);
      if (opened.status == DosStatus::ok)
        opened.status = open_waiting(files.booth, "r+b", file, wait);
    }
    if (opened.status != DosStatus::ok) return opened;
    // Held: no replacement is under way, what is beside the pair is left.
    // One look at each name in the common case.
    const PairState state = pair_state(files, kept_record);
    if (state == PairState::whole) return opened;
    // Settling may write to the booth file, so a reader's handle is exchanged for a writable one.
    // The lock is let go in between, and another program may settle the pair first; settle
    // therefore looks at the state afresh instead of being handed `state`.
    if (!file.writable) {
      dos_close(file);
      opened.status = open_waiting(files.booth, "r+b", file, wait);
      if (opened.status != DosStatus::ok) return opened;
    }
    const Settled settled = settle(files, file, wait, opened.settled, opened.refusal);
    if (settled == Settled::whole) return opened;
    // Closed for a refusal and for a replaced booth file alike; only the second goes round again.
    dos_close(file);
    if (settled == Settled::refused) return opened;
  }
  opened.refusal = quoted(files.booth) + " keeps being replaced while it is settled";
  return opened;
}

// Takes no lock itself, so what it tells is the state at the moment of looking. Unlike pair_state,
// which gives one state at a time, it lists leftovers that would be settled one after another.
std::vector<LeftoverLine> describe_leftovers(const BoardFiles& files) {
  std::vector<LeftoverLine> lines;
  for (const std::string* name : {&files.booth_temp, &files.voter_temp, &files.old_copy}) {
    if (dos_path_kind(*name) == DosNameKind::other) {
      lines.push_back({*name,
                       "not an ordinary file: no program uses the database until it is "
                       "gone"});
    }
  }
  // Nothing else is told beside a foreign name, since settle refuses there before it reaches the
  // other leftovers.
  if (!lines.empty()) return lines;
  const bool new_booths = dos_path_kind(files.booth_temp) == DosNameKind::file;
  const bool new_voters = dos_path_kind(files.voter_temp) == DosNameKind::file;
  const bool old_copy = dos_path_kind(files.old_copy) == DosNameKind::file;
  const std::string pair = quoted(files.booth) + " and " + quoted(files.voter);
  // The same test as the uncommitted state: a .TMP counts as the new booth file only when a .UTM
  // is there and no .QNW is.
  if (new_booths || (old_copy && new_voters)) {
    lines.push_back({new_booths ? files.booth_temp : files.old_copy,
                     "left by a PACK, RESET or RESTORE that stopped before its commit: " + pair +
                         " are the original pair and whole; the next program removes it"});
  } else if (new_voters) {
    lines.push_back({files.voter_temp,
                     "left by a PACK, RESET or RESTORE that stopped after its commit: "
                     "the voter marks wait in it to take the place of " +
                         quoted(files.voter) + " (checked in its place)"});
  }
  // A .TMP not already told of above. Beside a .QNW it gets its own line, because settle removes
  // .QNW and .UTM first and then finds the .TMP alone.
  if (old_copy && (new_booths || !new_voters)) {
    std::string copy;
    std::string booths;
    read_whole_unlocked(files.old_copy, copy);
    read_whole_unlocked(files.booth, booths);
    // The same judgement settle_old_copy makes, so the line foretells what the next program will
    // do.
    if (is_old_pack_copy(copy, booths)) {
      lines.push_back({files.old_copy,
                       "the whole booth file, left by an interrupted PACK of the DOS era, "
                       "beside " +
                           quoted(files.booth) + " " +
                           (booths.empty()   ? "missing or empty"
                            : booths == copy ? "the same"
                                             : "cut or short of booths") +
                           ": the next program puts the copy back (the booth file it replaces "
                           "kept as " +
                           quoted(sibling_name(files.booth, ".Knn")) + ")"});
    } else {
      lines.push_back({files.old_copy, "no file of ours: the next program moves it aside to " +
                                           quoted(sibling_name(files.booth, ".Knn"))});
    }
  }
  const VoteRecordState vote = vote_record_state(files.vote_intent);
  if (vote != VoteRecordState::none) {
    // Stays false for a stranger, which is never asked for proof; it and an unproven intent both
    // get the "moves it aside" ending, as in settle_vote.
    bool proof = false;
    const std::string what = vote == VoteRecordState::pending ? describe_vote_intent(files, proof)
                                                              : "no vote record of ours";
    lines.push_back({files.vote_intent, proof ? what
                                              : what + ": the next program moves it aside to " +
                                                    quoted(sibling_name(files.booth, ".Knn"))});
  }
  return lines;
}
