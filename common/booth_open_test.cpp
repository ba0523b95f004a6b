// What the one way into the pair makes of each leftover beside it: every
// case of common/booth_open.h, as the open finds it and as it leaves it.
#include "common/booth_open.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <map>

#include "common/vote_intent.h"
#include "door/testing/door_fixtures.h"

namespace {

// The two booth files differ in their text, so a case that ends with the wrong one in place fails
// on the bytes.
const std::string Old = booth_bytes(make_booth("Old?", {"A", "B"}, {1, 0}));
const std::string New = booth_bytes(make_booth("New?", {"A", "B"}));
// The deleted flag is set before encoding. Old + Gone therefore holds two records of which only
// Old counts as undeleted, the shape of a whole copy taken before a PACK dropped the deleted
// question.
const std::string Gone = [] {
  BoothRecord deleted = make_booth("Gone?", {"A", "B"});
  deleted.deleted = 1;
  return booth_bytes(deleted);
}();
// Both voter files name the same caller and differ only in the mark. That tells a .UTM renamed
// over .USR (NewMarks) from one thrown away (Marks).
const std::string Marks = voter_bytes(make_voter("Ann Caller", {0}));
const std::string NewMarks = voter_bytes(make_voter("Ann Caller", {1}));

// What lies at a name: absent, the bytes of an ordinary file, or no
// ordinary file.
const char* const Absent = "(absent)";
// These words serve both ways: plant takes them as orders and found gives them back as answers.
// They are compared by content, so no case may use one of them as the bytes of an ordinary file.
const char* const Link = "(a link)";
const char* const Directory = "(a directory)";

using Names = std::map<std::string, std::string>;  // extension -> what lies there

// A name left out of `before` is not planted, and one left out of `after` must be absent, so a
// removed leftover is expected simply by not listing it.
struct Case {
  const char* what;
  Names before;
  bool ok;
  Names after;  // every name of the board afterwards
};

// Returns void because the ASSERT macros need it. A failed one leaves only this function, and the
// calling test goes on with the name unplanted.
void plant(const ScratchDir& dir, const std::string& ext, const std::string& what) {
  const std::string path = dir.file("TALLYBOX" + ext);
  if (what == Absent) return;
  // The link leads to an existing ordinary file. Code that followed it would see nothing unusual,
  // so the case passes only if the name itself is examined.
  if (what == Link) {
    write_bytes(dir.file("ELSEWHERE"), "someone's");
    ASSERT_EQ(::symlink(dir.file("ELSEWHERE").c_str(), path.c_str()), 0);
  } else if (what == Directory) {
    ASSERT_EQ(::mkdir(path.c_str(), 0700), 0);
  } else {
    write_bytes(path, what);
  }
}

// Uses lstat, not stat, so that a link is reported as a link and not as the file it leads to. A
// failed look of whatever cause counts as absent.
std::string found(const ScratchDir& dir, const std::string& ext) {
  const std::string path = dir.file("TALLYBOX" + ext);
  struct stat info {};
  if (::lstat(path.c_str(), &info) != 0) return Absent;
  if (S_ISLNK(info.st_mode)) return Link;
  if (S_ISDIR(info.st_mode)) return Directory;
  return read_bytes(path);
}

TEST(BoothOpen, EveryLeftoverBesideThePairAsTheOpenLeavesIt) {
  // Builds the record of a vote stopped midway: `before` is Old decoded, and `after` has one more
  // in votes[1] and in total_votes. The string is made with an explicit length because the encoded
  // bytes may contain NULs.
  const std::string pending_vote = [] {
    const BoothRecord before = decode_booth(reinterpret_cast<const std::uint8_t*>(Old.data()));
    BoothRecord after = before;
    ++after.votes[1];
    ++after.total_votes;
    std::uint8_t bytes[VoteIntentSize];
    encode_vote_intent(make_vote_intent(0, 0, "Ann Caller", before, after), bytes);
    return std::string(reinterpret_cast<const char*>(bytes), sizeof bytes);
  }();
  // The booth file expected once that vote is finished: Old with the same two additions, encoded
  // separately so that it can be compared byte for byte with .QST.
  const std::string counted_vote = [] {
    BoothRecord after = decode_booth(reinterpret_cast<const std::uint8_t*>(Old.data()));
    ++after.votes[1];
    ++after.total_votes;
    return booth_bytes(after);
  }();
  // Only byte 10 differs from the pending record. The cases expect a finished vote to leave
  // exactly these bytes at .VTJ, so the record stays in place and is not removed.
  std::string done_vote = pending_vote;
  done_vote[10] = 0;
  // Two cases show when a replaced booth file is kept: one cut to 100 bytes, less than a 613-byte
  // record, moves to .K01, while an empty one leaves no .K file. The last case needs two
  // settlements in one open: .QNW is dropped, then the vote is finished against Old, not New.
  const Case cases[] = {
      {"nothing beside the pair",
       {{".QST", Old}, {".USR", Marks}},
       true,
       {{".QST", Old}, {".USR", Marks}}},
      {"ours, before its commit: .QNW",
       {{".QST", Old}, {".USR", Marks}, {".QNW", New}},
       true,
       {{".QST", Old}, {".USR", Marks}}},
      {"ours, before its commit: .QNW and .UTM",
       {{".QST", Old}, {".USR", Marks}, {".QNW", New}, {".UTM", NewMarks}},
       true,
       {{".QST", Old}, {".USR", Marks}}},
      {"the release before's, before its commit: .TMP and .UTM",
       {{".QST", Old}, {".USR", Marks}, {".TMP", New}, {".UTM", NewMarks}},
       true,
       {{".QST", Old}, {".USR", Marks}}},
      {"ours, after its commit: .UTM alone",
       {{".QST", New}, {".USR", Marks}, {".UTM", NewMarks}},
       true,
       {{".QST", New}, {".USR", NewMarks}}},
      {"the DOS-era PACK's copy beside a missing booth file",
       {{".USR", Marks}, {".TMP", Old + Gone}},
       true,
       {{".QST", Old + Gone}, {".USR", Marks}}},
      {"the DOS-era PACK's copy beside an empty booth file",
       {{".QST", ""}, {".USR", Marks}, {".TMP", Old + Gone}},
       true,
       {{".QST", Old + Gone}, {".USR", Marks}}},
      {"the DOS-era PACK's copy beside the same booth file",
       {{".QST", Old}, {".USR", Marks}, {".TMP", Old}},
       true,
       {{".QST", Old}, {".USR", Marks}}},
      {"the DOS-era PACK's copy beside a booth file cut short",
       {{".QST", Old.substr(0, 100)}, {".USR", Marks}, {".TMP", Old + Gone}},
       true,
       {{".QST", Old + Gone}, {".USR", Marks}, {".K01", Old.substr(0, 100)}}},
      {"a .TMP that is no copy of the booth file",
       {{".QST", Old}, {".USR", Marks}, {".TMP", "someone's notes"}},
       true,
       {{".QST", Old}, {".USR", Marks}, {".K01", "someone's notes"}}},
      {"a .TMP that is no copy, .K01 taken",
       {{".QST", Old}, {".USR", Marks}, {".TMP", "notes"}, {".K01", "older"}},
       true,
       {{".QST", Old}, {".USR", Marks}, {".K01", "older"}, {".K02", "notes"}}},
      {"a link at .QNW",
       {{".QST", Old}, {".USR", Marks}, {".QNW", Link}},
       false,
       {{".QST", Old}, {".USR", Marks}, {".QNW", Link}}},
      {"a directory at .UTM",
       {{".QST", Old}, {".USR", Marks}, {".UTM", Directory}},
       false,
       {{".QST", Old}, {".USR", Marks}, {".UTM", Directory}}},
      {"a link at .TMP",
       {{".QST", Old}, {".USR", Marks}, {".TMP", Link}},
       false,
       {{".QST", Old}, {".USR", Marks}, {".TMP", Link}}},
      {"a vote left before its count",
       {{".QST", Old}, {".USR", voter_bytes(make_voter("Ann Caller"))}, {".VTJ", pending_vote}},
       true,
       {{".QST", counted_vote},
        {".USR", voter_bytes(make_voter("Ann Caller", {0}))},
        {".VTJ", done_vote}}},
      {"a vote record marked done",
       {{".QST", Old}, {".USR", Marks}, {".VTJ", done_vote}},
       true,
       {{".QST", Old}, {".USR", Marks}, {".VTJ", done_vote}}},
      {"a stranger at the vote record's name",
       {{".QST", Old}, {".USR", Marks}, {".VTJ", "not ours"}},
       true,
       {{".QST", Old}, {".USR", Marks}, {".K01", "not ours"}}},
      {"ours before its commit, and a vote left half done after",
       {{".QST", Old},
        {".USR", voter_bytes(make_voter("Ann Caller"))},
        {".QNW", New},
        {".VTJ", pending_vote}},
       true,
       {{".QST", counted_vote},
        {".USR", voter_bytes(make_voter("Ann Caller", {0}))},
        {".VTJ", done_vote}}},
  };
  // Two .K names are enough because one case finds .K01 taken and must go on to .K02. A new case
  // that leaves another extension must add it here, or it goes unchecked.
  const char* const every[] = {".QST", ".USR", ".QNW", ".UTM", ".TMP", ".VTJ", ".K01", ".K02"};
  for (const Case& c : cases) {
    // Opening to read must settle leftovers just as opening to change does. Each use gets its own
    // directory, since the first open has already altered what was planted.
    for (const BoothUse use : {BoothUse::read, BoothUse::change}) {
      ScratchDir dir;
      for (const auto& [ext, what] : c.before) plant(dir, ext, what);
      const BoardFiles files = board_files(dir.file("TALLYBOX.QST"), dir.file("TALLYBOX.USR"));
      DosFile file;
      const BoothOpened opened = open_booth_file(files, use, tool_open_wait(), file);
      // Noted before dos_close, which runs after refused opens too, so that the handle's state is
      // the one open_booth_file left.
      const bool open = file.fd >= 0;
      dos_close(file);
      const std::string when = std::string(c.what) + (use == BoothUse::read ? ", to read" : "");
      EXPECT_EQ(opened.ok(), c.ok) << when << ": " << opened.refusal;
      EXPECT_EQ(open, c.ok) << when;
      // What was done is told; what stops the database says why.
      EXPECT_EQ(opened.settled.empty(), c.after == c.before) << when;
      EXPECT_EQ(opened.refusal.empty(), c.ok) << when;
      for (const char* ext : every) {
        // Names missing from `after` are checked as well, so an unexpected .K file or a leftover
        // still lying there fails the case.
        const auto kept = c.after.find(ext);
        EXPECT_EQ(found(dir, ext), kept == c.after.end() ? Absent : kept->second)
            << when << ": " << ext;
      }
    }
  }
}

}  // namespace
