// Status and keygen: what the sysop and the network's coordinator read.
#include <cstdio>
#include <ctime>

#include "net/net_commands.h"
#include "net/net_log.h"
#include "net/side_file.h"
#include "net/signing.h"

namespace {

// Formats in local time. std::localtime returns storage that later calls reuse, so the result is
// formatted at once.
std::string when_text(std::uint64_t seconds) {
  const std::time_t t = static_cast<std::time_t>(seconds);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", std::localtime(&t));
  return text;
}

// Each non-empty text begins with its own space, because run_status prints it straight after the
// question with no separator.
const char* place_text(LocalPlace place) {
  switch (place) {
    case LocalPlace::none:
      return "";
    case LocalPlace::placed:
      return "";
    case LocalPlace::waiting:
      return " [waits for room]";
    case LocalPlace::dismissed:
      return " [removed here]";
    case LocalPlace::provisional:
      return " [adopted before the network was heard]";
  }
  return "";
}

}  // namespace

NetExit run_status(const NetConfig& config, const std::string& data_dir) {
  NetExit result = net_exit_done;
  std::printf("Network %s, this system %s\n", config.network.c_str(),
              ftn_address_text(config.self).c_str());
  for (const std::string& base : config.bases) {
    SideState side;
    const SideStatus status = read_side_file(side_file_path(data_dir, base), side);
    std::printf("\nBase %s\n", base.c_str());
    // A base without a side file leaves the exit code alone; any other failure to read is merged
    // into it by worse_exit, and the next bases are still listed.
    if (status == SideStatus::not_found) {
      std::printf("  not exported yet\n");
      continue;
    }
    if (status != SideStatus::ok) {
      std::printf("  side file %s\n", side_status_text(status));
      result = worse_exit(result, net_exit_io);
      continue;
    }
    std::size_t pruned = 0;
    // Adds up ranges, not serials: one range from 5 to 9 counts as 1 although it covers five
    // serials.
    for (const auto& [origin, r] : side.retired) pruned += r.size();
    std::printf("  incarnation %08x, last export %llu, closed questions pruned: %zu range(s)%s\n",
                side.incarnation, static_cast<unsigned long long>(side.exports), pruned,
                side.fresh ? "; begun afresh: signs nothing until a link sent everything" : "");
    for (const LocalKey& key : side.unproven) {
      std::printf("  kept local, its question id not proven: %s\n", key.question.c_str());
    }
    // Goes by the configured members, so a system heard from but no longer configured gets no
    // line. The string from when_text lives to the end of the printf call, which keeps its c_str()
    // valid.
    for (const auto& [address, key] : config.members) {
      auto heard = side.heard.find(address);
      std::printf("  member %-24s %s\n", ftn_address_text(address).c_str(),
                  address == config.self      ? "(this system)"
                  : heard == side.heard.end() ? "never heard from"
                                              : ("last file " + when_text(heard->second)).c_str());
    }
    for (const auto& [id, question] : side.poll.questions) {
      const PollEntry* origin = question.origin_entry();
      auto place = side.places.find(id);
      // The order of the tests matters: the origin's entry may be absent, and a closing carries no
      // text, so text is dereferenced only for an open entry.
      std::printf("  %s %s%s\n", question_id_text(id).c_str(),
                  !origin          ? "(question not received yet)"
                  : origin->closed ? "[closed]"
                                   : origin->text->question.c_str(),
                  place == side.places.end() ? "" : place_text(place->second.place));
      for (const auto& [system, entry] : question.entries) {
        std::printf("      %-24s version %llu, %u votes\n", ftn_address_text(system).c_str(),
                    static_cast<unsigned long long>(entry.version), entry.total);
      }
    }
  }
  return result;
}

// Reads public_key only after KeyMade::made. The Member line is printed to standard output, while
// net_log sends the messages to standard error, so redirecting the output keeps the two apart.
NetExit run_keygen(const NetConfig& config) {
  PublicKey public_key;
  std::string error;
  switch (make_key_file(config.key_file, public_key, error)) {
    case KeyMade::made:
      break;
    case KeyMade::exists:
      net_log(error);
      return net_exit_key_exists;
    case KeyMade::failed:
      net_log(error);
      return net_exit_io;
  }
  net_log("made the key file " + config.key_file);
  std::printf("Member %s %s\n", ftn_address_text(config.self).c_str(),
              hex_text(public_key.data(), public_key.size()).c_str());
  return net_exit_done;
}
