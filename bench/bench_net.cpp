// Network polls at the size of a hobby network: a star of N systems (the hub
// and N - 1 leaves) sharing 200 questions, on every one of which every
// system has voted. The converged state is written straight into every
// system's files (signed as tallynet signs), then rounds are run as a poll
// schedule runs them: the leaves export, the hub imports and exports, the
// leaves import.
//
//   bench_net [--json] [N ...]   (N: the star's sizes, 10 50 200 unless given)
//
// Figures per N: the bytes placed for the mailer in a round where one caller
// on one leaf voted, in the round after it (nothing new), and in a round
// where one caller on every leaf voted; in that last round, the time of the
// hub's import of the N - 1 files.
#include <sodium.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "bench/bench_size.h"
#include "bench/fixtures.h"
#include "net/booth_hold.h"
#include "net/entry_codec.h"
#include "net/local_identity.h"
#include "net/net_commands.h"
#include "net/side_file.h"
#include "net/signing.h"

namespace {

// The base for every time given to the polls: the seeded state is stamped with it, and each round
// passes it plus a growing offset, so the schedule does not follow the wall clock.
constexpr std::time_t Now = 1800000000;
const std::string Network = "benchpolls";
const std::string Base = "NETVOTE";

// One simulated network. The three vectors are parallel, indexed by system number, and index 0 is
// the hub. Everything on disk lies under dir, which main removes itself, as there is no destructor
// to do it.
struct Star {
  std::string dir;
  std::vector<NetConfig> systems;
  std::vector<std::string> data;
  std::vector<SecretKey> keys;
};

// System i becomes node i + 1, so the hub is 2:1/1@benchnet and system 9 is 2:1/10@benchnet.
// node_of undoes this, and the two must change together.
FtnAddress address_of(int i) {
  return *parse_ftn_address("2:1/" + std::to_string(i + 1) + "@benchnet");
}

int node_of(const FtnAddress& a) {
  return a.node - 1;
}

// Only the first answer ever has votes, so total_votes must equal votes[0]. The question text and
// creation time both vary with q, which keeps the records distinct.
BoothRecord record_of_question(int q, std::int16_t yes) {
  BoothRecord r;
  set_field_text(r.question, "Network question number " + std::to_string(q) + "?");
  set_field_text(r.answers[0], "Yes");
  set_field_text(r.answers[1], "No");
  r.answer_count = 2;
  r.votes[0] = yes;
  r.total_votes = yes;
  set_field_text(r.creator, "Bench Creator");
  r.created = 1000000 + static_cast<std::uint32_t>(q);
  return r;
}

// Record n of the vector goes to position n of the file, all under one hold. After a failed write
// the rest are skipped by the short circuit, but the file is still closed.
bool write_booths(const std::string& path, const std::vector<BoothRecord>& records) {
  DosFile f;
  if (hold_booth_file(path, f) != DosStatus::ok) return false;
  bool ok = true;
  for (std::size_t n = 0; n < records.size(); ++n)
    ok = ok && write_held_booth(f, static_cast<int>(n), records[n]);
  dos_close(f);
  return ok;
}

// The hold ends before this returns, so a caller that changes the records takes a new one in
// write_booths. That works here because the polls run one after another in this process.
bool read_booths(const std::string& path, std::vector<BoothRecord>& records) {
  DosFile f;
  if (hold_booth_file(path, f) != DosStatus::ok) return false;
  const bool ok = read_held_booths(f, records);
  dos_close(f);
  return ok;
}

// Every system's files as they stand once the network has converged.
bool make_star(int count, int questions, Star& star) {
  star.dir = make_scratch_dir("net");
  if (star.dir.empty()) return false;
  // Filled while the keys are made and copied into the configurations only after the loop, since
  // each system's member list must hold the public keys of all the others.
  std::map<FtnAddress, PublicKey> members;
  star.keys.resize(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) {
    NetConfig c;
    c.network = Network;
    c.self = address_of(i);
    c.bases = {Base};
    c.inbound = star.dir + "/in" + std::to_string(i);
    c.key_file = star.dir + "/key" + std::to_string(i);
    c.log_file = "";
    star.data.push_back(star.dir + "/data" + std::to_string(i));
    std::filesystem::create_directories(c.inbound);
    std::filesystem::create_directories(star.data.back());
    PublicKey key;
    std::string error;
    // The secret key is needed twice: in its file, which the commands find through the
    // configuration, and in star.keys, with which the seeded entries are signed below.
    if (make_key_file(c.key_file, key, error) != KeyMade::made ||
        !read_key_file(c.key_file, star.keys[static_cast<std::size_t>(i)], error)) {
      std::fprintf(stderr, "bench_net: %s\n", error.c_str());
      return false;
    }
    members[c.self] = key;
    star.systems.push_back(c);
  }
  // A link names the receiver's inbound directory, so what one side exports lands where the other
  // imports and no mailer is needed. Leaves are linked to the hub alone, so news from one leaf
  // reaches another only through the hub.
  for (int i = 1; i < count; ++i) {
    star.systems[0].links.push_back(
        {address_of(i), NetLink::Kind::filebox, star.systems[i].inbound});
    star.systems[i].links.push_back(
        {address_of(0), NetLink::Kind::filebox, star.systems[0].inbound});
  }
  for (NetConfig& c : star.systems) c.members = members;

  // Each system's number is drawn once and used in three places that must agree: the serials of
  // its questions, its own side state, and the marks its neighbours keep about it.
  std::vector<std::uint32_t> incarnation(static_cast<std::size_t>(count));
  for (auto& n : incarnation) n = draw_incarnation();
  PollState poll;
  std::vector<QuestionId> ids;
  for (int q = 0; q < questions; ++q) {
    // Questions are dealt out to the systems in turn. With 10 systems, question 23 comes from
    // system 3 and is numbered 23 / 10 + 1 = 3 there.
    const int origin = q % count;
    const QuestionId id{address_of(origin),
                        make_serial(incarnation[static_cast<std::size_t>(origin)],
                                    static_cast<std::uint32_t>(q / count + 1))};
    ids.push_back(id);
    NetQuestion& question = poll.questions[id];
    question.id = id;
    const BoothRecord record = record_of_question(q, 1);
    for (int s = 0; s < count; ++s) {
      PollEntry e;
      e.id = id;
      e.system = address_of(s);
      e.version = 1;
      e.counts = {1, 0};
      e.total = 1;
      // Only the originating system's entry carries the question's text. The others record the
      // creation time of the booth they placed for it.
      if (s == origin) {
        e.text = question_text_of(record);
      } else {
        e.placed = record.created;
      }
      // Signing comes after the fields are filled in; a field changed later would no longer match
      // the signature.
      sign_entry(Network, Base, e, star.keys[static_cast<std::size_t>(s)]);
      question.entries[e.system] = e;
      // This change number equals side.changes and the sent and acked marks set below, so the
      // seeded entries count as already delivered and the first round carries only its new vote.
      question.changed[e.system] = 1;
    }
  }
  for (int s = 0; s < count; ++s) {
    SideState side;
    side.self = address_of(s);
    side.incarnation = incarnation[static_cast<std::size_t>(s)];
    // Must lie above every number already dealt out. With 200 questions and 10 systems the highest
    // used is 199 / 10 + 1 = 20, and this gives 22.
    side.next_number = static_cast<std::uint32_t>(questions / count + 2);
    side.exports = static_cast<std::uint64_t>(Now);
    side.changes = 1;
    side.poll = poll;
    std::vector<BoothRecord> records;
    for (int q = 0; q < questions; ++q) {
      records.push_back(record_of_question(q, 1));
      // Ties the question's id to the booth just added, by that record's key. The same records are
      // written to the booth file below, so key and file agree.
      side.places[ids[static_cast<std::size_t>(q)]] = {LocalPlace::placed, key_of(records.back())};
    }
    for (const NetLink& link : star.systems[static_cast<std::size_t>(s)].links) {
      LinkMarks& marks = side.links[link.address];
      marks.sent = marks.acked = marks.received = 1;
      marks.last_full = static_cast<std::uint64_t>(Now);
      // The neighbour's number, not this system's own: node_of turns the link's address back into
      // an index.
      marks.incarnation = incarnation[static_cast<std::size_t>(node_of(link.address))];
    }
    const std::vector<std::uint8_t> bytes = encode_side(side);
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before anything reads it or asks its size.
    std::ofstream(side_file_path(star.data[static_cast<std::size_t>(s)], Base), std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
    if (!write_booths(star.data[static_cast<std::size_t>(s)] + "/" + Base + ".QST", records))
      return false;
  }
  return true;
}

// Sizes of the files now waiting in any inbound.
std::map<std::string, std::uintmax_t> waiting(const Star& star) {
  std::map<std::string, std::uintmax_t> files;
  for (const NetConfig& c : star.systems) {
    for (const auto& e : std::filesystem::directory_iterator(c.inbound))
      files[e.path().string()] = e.file_size();
  }
  return files;
}

std::uintmax_t new_bytes(const std::map<std::string, std::uintmax_t>& before,
                         const std::map<std::string, std::uintmax_t>& after) {
  std::uintmax_t sum = 0;
  for (const auto& [path, size] : after) {
    // Only paths absent from the first snapshot count, at their full size. Files that were already
    // waiting, or have gone since, add nothing.
    if (!before.count(path)) sum += size;
  }
  return sum;
}

// Once ok turns false the remaining polls of the round are skipped, so the other figures mean
// something only while it is true.
struct RoundFigures {
  std::uintmax_t bytes = 0;
  std::size_t hub_files = 0;
  double hub_import_seconds = 0;
  bool ok = true;
};

// One caller votes "Yes" on question `q` of each system in `voters`, then one round.
RoundFigures vote_round(Star& star, const std::vector<int>& voters, int q, std::time_t now) {
  RoundFigures f;
  const int count = static_cast<int>(star.systems.size());
  for (int s : voters) {
    const std::string path = star.data[static_cast<std::size_t>(s)] + "/" + Base + ".QST";
    std::vector<BoothRecord> records;
    f.ok = f.ok && read_booths(path, records);
    // Both counts rise together to keep the total equal to the sum of the answers. Only the booth
    // file changes here; finding the new vote is left to the export. q must be below the number of
    // questions, or at() throws.
    ++records.at(static_cast<std::size_t>(q)).votes[0];
    ++records.at(static_cast<std::size_t>(q)).total_votes;
    f.ok = f.ok && write_booths(path, records);
  }
  // The order of the steps matters: all leaves export before the hub imports, so that its single
  // export can pass on everybody's news, and the leaves import last.
  auto before = waiting(star);
  for (int s = 1; s < count; ++s)
    f.ok = f.ok && run_export(star.systems[s], star.data[s], now) == net_exit_done;
  auto after = waiting(star);
  f.bytes += new_bytes(before, after);
  // Counted before the import, so that the figure is the number of files the timed import is
  // given.
  f.hub_files = std::distance(std::filesystem::directory_iterator(star.systems[0].inbound),
                              std::filesystem::directory_iterator{});
  const auto start = std::chrono::steady_clock::now();
  f.ok = f.ok && run_import(star.systems[0], star.data[0], now) == net_exit_done;
  f.hub_import_seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  // A fresh snapshot, so that leaf files still lying in the hub's inbound are not counted a second
  // time with the hub's own export.
  before = waiting(star);
  f.ok = f.ok && run_export(star.systems[0], star.data[0], now) == net_exit_done;
  after = waiting(star);
  f.bytes += new_bytes(before, after);
  for (int s = 1; s < count; ++s)
    f.ok = f.ok && run_import(star.systems[s], star.data[s], now) == net_exit_done;
  return f;
}

struct Figures {
  int systems = 0;
  int questions = 0;
  std::uintmax_t side_bytes = 0;
  RoundFigures one_vote, after, every_leaf, ack_round, quiet_round;
  // Steady traffic: every leaf two votes a round, against the floor of each
  // system's news reaching each other system once.
  std::uintmax_t steady_bytes = 0, steady_floor = 0;
};

// The bytes of one leaf's entry of counts, as its export signs it.
std::size_t count_entry_size(int questions) {
  // A sample entry: leaf 1 after its second vote, on a question of the hub's, hence with a placed
  // time and no text. Only its encoded length is used.
  PollEntry e;
  e.id = {address_of(0), make_serial(1, 1)};
  e.system = address_of(1);
  e.version = 2;
  e.counts = {2, 0};
  e.total = 2;
  e.placed = 1000000 + static_cast<std::uint32_t>(questions);
  WireWriter out;
  write_entry(out, e);
  return out.bytes().size();
}

}  // namespace

// Runs the same sequence of rounds on a new star for each size, then prints all results together.
// The rounds of one star build on each other's files, so their order and rising times are part of
// what is measured.
int main(int argc, char** argv) {
  bool json = false;
  std::vector<int> sizes;
  for (int i = 1; i < argc; ++i) {
    if (std::string(argv[i]) == "--json") {
      json = true;
    } else if (const int n = std::atoi(argv[i]); n >= 2) {
      // A star needs a hub and at least one leaf. Smaller numbers, and words that atoi reads as 0,
      // are passed over without a message.
      sizes.push_back(n);
    }
  }
  // Needed before any key is made or entry signed. A positive result means the library was already
  // initialised, so only a negative one is a failure.
  if (sodium_init() < 0) return 1;
  if (sizes.empty()) sizes = bench_smoke() ? std::vector<int>{3, 5} : std::vector<int>{10, 50, 200};
  const int questions = bench_smoke() ? 20 : 200;
  std::vector<Figures> all;
  bool ok = true;
  for (int n : sizes) {
    Star star;
    if (!make_star(n, questions, star)) return 1;
    Figures f;
    f.systems = n;
    f.questions = questions;
    // Taken before the first round, so this is the size of the hub's seeded state.
    f.side_bytes = std::filesystem::file_size(side_file_path(star.data[0], Base));
    f.one_vote = vote_round(star, {1}, 0, Now + 60);
    f.after = vote_round(star, {}, 0, Now + 90);  // nothing new: nothing should travel
    std::vector<int> leaves;
    for (int s = 1; s < n; ++s) leaves.push_back(s);
    f.every_leaf = vote_round(star, leaves, 1, Now + 120);
    f.ack_round = vote_round(star, {}, 1, Now + 150);    // acknowledgements only
    f.quiet_round = vote_round(star, {}, 1, Now + 180);  // nothing at all
    ok = ok && f.one_vote.ok && f.after.ok && f.every_leaf.ok && f.ack_round.ok && f.quiet_round.ok;
    constexpr int SteadyRounds = 4;
    for (int r = 0; r < SteadyRounds; ++r) {
      // Takes questions 2 to 9, two per r, as 0 and 1 were used above. The times keep rising: r =
      // 0 gives Now + 270 and 300, r = 1 gives 390 and 420.
      for (int q : {2 + 2 * r, 3 + 2 * r}) {
        const RoundFigures steady =
            vote_round(star, leaves, q % questions, Now + 210 + 30 * (2 * r + q));
        ok = ok && steady.ok;
        f.steady_bytes += steady.bytes;
      }
    }
    // Votes per leaf, times leaves, times entry size, times the systems each entry must reach. For
    // 10 systems that is 4 * 2 * 9 * 9 = 648 entries. The cast comes first so that the whole
    // product is computed in the wide type.
    f.steady_floor = static_cast<std::uintmax_t>(SteadyRounds) * 2 * leaves.size() *
                     count_entry_size(questions) * static_cast<std::uintmax_t>(n - 1);
    all.push_back(f);
    remove_scratch_dir(star.dir);
  }
  if (json) {
    std::printf("{\"ok\": %s, \"stars\": [", ok ? "true" : "false");
    for (std::size_t i = 0; i < all.size(); ++i) {
      const Figures& f = all[i];
      std::printf(
          "%s{\"systems\": %d, \"questions\": %d, \"side_file_bytes\": %ju, "
          "\"one_vote_round_bytes\": %ju, \"next_round_bytes\": %ju, "
          "\"every_leaf_round_bytes\": %ju, \"ack_round_bytes\": %ju, "
          "\"quiet_round_bytes\": %ju, \"steady_bytes\": %ju, \"steady_floor_bytes\": %ju, "
          "\"hub_import_files\": %zu, \"hub_import_seconds\": %.6f}",
          i ? ", " : "", f.systems, f.questions, f.side_bytes, f.one_vote.bytes, f.after.bytes,
          f.every_leaf.bytes, f.ack_round.bytes, f.quiet_round.bytes, f.steady_bytes,
          f.steady_floor, f.every_leaf.hub_files, f.every_leaf.hub_import_seconds);
    }
    std::printf("]}\n");
  } else {
    std::printf("%8s %10s %12s %16s %14s %20s %18s\n", "systems", "questions", "side file",
                "1 vote: bytes", "next: bytes", "1 vote/leaf: bytes", "hub import");
    for (const Figures& f : all) {
      std::printf("%8d %10d %10ju B %14ju B %12ju B %18ju B %6zu files %.3f s\n", f.systems,
                  f.questions, f.side_bytes, f.one_vote.bytes, f.after.bytes, f.every_leaf.bytes,
                  f.every_leaf.hub_files, f.every_leaf.hub_import_seconds);
      // The ratio compares all steady traffic, including file framing and acknowledgements, with
      // the bare entries. The empty string only fills the first column as an indent.
      std::printf(
          "%8s after every leaf voted: %ju B (acknowledgements), then %ju B; steady "
          "traffic %ju B against a floor of %ju B (%.2fx)\n",
          "", f.ack_round.bytes, f.quiet_round.bytes, f.steady_bytes, f.steady_floor,
          f.steady_floor ? static_cast<double>(f.steady_bytes) / static_cast<double>(f.steady_floor)
                         : 0.0);
    }
  }
  // The status tells whether every poll succeeded; the byte counts are reported but not judged.
  return ok ? 0 : 1;
}
