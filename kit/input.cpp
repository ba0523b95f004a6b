// Keys from the caller: reading the line, decoding, the wait that keeps the
// service step running, and the door's key operations.
#include "kit/input.h"

#include <cctype>
#include <cstring>
#include <vector>

#include "kit/exit.h"
#include "kit/kit_state.h"
#include "kit/output.h"
#include "kit/service.h"
#include "kit/sysop_keys.h"

namespace {

// How long one wait on the line lasts before the service step runs again.
constexpr int wait_slice_ms = 100;

bool scripted_clock() {
  MemoryLine* m = kit_selected_memory_line();
  return m && m->scripted_clock;
}

// Reads what the line has and decodes it into the key queue. Returns false
// when nothing arrived.
bool pull_keys(int timeout_ms) {
  KitState& k = kit_state();
  if (!k.line) return false;
  std::uint8_t buffer[256];
  int n = k.line->read(buffer, sizeof buffer, scripted_clock() ? 0 : timeout_ms);
  if (n < 0) kit_carrier_lost();
  if (n == 0) return false;
  std::vector<Key> keys;
  for (int i = 0; i < n; ++i) key_decoder_feed(k.decoder, buffer[i], keys);
  for (const Key& key : keys) k.keys.push_back(key);
  k.last_input = kit_time_now();
  k.inactivity_warned = false;
  return true;
}

// An unfinished ESC sequence gets the escape time to complete.
void finish_escape() {
  KitState& k = kit_state();
  if (!key_decoder_waiting(k.decoder)) return;
  while (key_decoder_waiting(k.decoder)) {
    if (!pull_keys(k.escape_ms)) break;
  }
  if (key_decoder_waiting(k.decoder)) {
    std::vector<Key> keys;
    key_decoder_flush_escape(k.decoder, keys);
    for (const Key& key : keys) k.keys.push_back(key);
  }
}

// Takes the next key meant for the door, handling the sysop's keys on the
// way. Returns false when the queue holds none.
bool take_door_key(Key& key) {
  KitState& k = kit_state();
  while (!k.keys.empty()) {
    Key next = k.keys.front();
    k.keys.pop_front();
    if (next.type == Key::Type::character) {
      key = next;
      return true;
    }
    if (k.local_mode) {
      kit_handle_sysop_key(next);
    } else if (next.type == Key::Type::alt) {
      // A remote ESC typed just before a key: both are the caller's.
      k.keys.push_front({Key::Type::character, next.code});
      key = {Key::Type::character, 0x1B};
      return true;
    }
    // Arrows and function keys from a remote caller mean nothing to a door.
  }
  return false;
}

}  // namespace

bool kit_next_key(Key& key, bool wait) {
  while (true) {
    if (take_door_key(key)) return true;
    kit_flush();
    kit_service_step();
    bool got = pull_keys(wait ? wait_slice_ms : 0);
    finish_escape();
    if (take_door_key(key)) return true;
    if (!wait) return false;
    // A silent caller on a scripted clock: time passes without real waiting.
    MemoryLine* m = kit_selected_memory_line();
    if (!got && m && m->scripted_clock) m->clock += m->clock_step;
  }
}

char kit_get_key(bool wait) {
  Key key;
  if (!kit_next_key(key, wait)) return 0;
  return static_cast<char>(key.code);
}

char kit_get_answer(const char* keys) {
  const bool wants_enter = std::strchr(keys, '\r') || std::strchr(keys, '\n');
  while (true) {
    char got = kit_get_key(true);
    if (got == '\r' && wants_enter) {
      for (const char* p = keys; *p; ++p) {
        if (*p == '\r' || *p == '\n') return *p;
      }
    }
    const int upper = std::toupper(static_cast<unsigned char>(got));
    for (const char* p = keys; *p; ++p) {
      if (*p == '\r' || *p == '\n') continue;
      if (std::toupper(static_cast<unsigned char>(*p)) == upper) return *p;
    }
  }
}

void kit_clear_keyboard() {
  KitState& k = kit_state();
  k.keys.clear();
  key_decoder_reset(k.decoder);
  if (k.line) k.line->discard_input();
}
