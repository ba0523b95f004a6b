// Output to the caller: text in CP437 (or UTF-8 for callers who asked for
// it), colour changes, clearing and repeats. Everything goes into one buffer
// that is written when the kit waits for the caller, when it grows large, and
// at the exit, so a screen costs a few system calls, not one per byte.
#include "kit/output.h"

#include <algorithm>
#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "kit/colour_description.h"
#include "kit/colour_encoding.h"
#include "kit/exit.h"
#include "kit/kit_state.h"
#include "kit/short_format.h"
#include "kit/sysop_keys.h"
#include "kit/text_scan.h"
#include "platform/cp437.h"

namespace {

constexpr std::size_t flush_threshold = 4096;
constexpr std::size_t printf_limit = 511;

bool colour_capable() {
  return door_control.caller_avatar || door_control.caller_ansi;
}

// The door's texts use a few dozen colour descriptions over and over, so
// each is parsed once and then looked up by its text.
struct KnownDescription {
  char text[23];
  std::uint8_t length = 0xFF;  // none kept here yet
  std::uint8_t attribute = 0;
};
constexpr std::size_t known_slots = 256;

std::uint8_t described_attribute(std::string_view description) {
  static KnownDescription known[known_slots];
  if (description.size() > sizeof known[0].text) return colour_description_attribute(description);
  // The few the door uses differ in length or at their ends or middle; any
  // that share a slot are told apart below.
  std::uint32_t key = static_cast<std::uint32_t>(description.size());
  if (!description.empty()) {
    key |=
        static_cast<std::uint32_t>(static_cast<unsigned char>(description.front())) << 8 |
        static_cast<std::uint32_t>(static_cast<unsigned char>(description.back())) << 16 |
        static_cast<std::uint32_t>(static_cast<unsigned char>(description[description.size() / 2]))
            << 24;
  }
  const std::size_t hash = key * 2654435761u >> 24;
  KnownDescription& slot = known[hash % known_slots];
  if (slot.length == description.size() &&
      std::memcmp(slot.text, description.data(), description.size()) == 0) {
    return slot.attribute;
  }
  slot.attribute = colour_description_attribute(description);
  slot.length = static_cast<std::uint8_t>(description.size());
  std::memcpy(slot.text, description.data(), description.size());
  return slot.attribute;
}

// Cursor moves over cells the caller's screen already shows blank: ANSI
// callers only (AVATAR and plain callers keep their own forms).
bool moves_cursor(const KitState& k) {
  return k.cursor_moves && door_control.caller_ansi && !door_control.caller_avatar;
}

inline void append(KitState& k, const char* bytes, std::size_t count) {
  k.pending.append(bytes, count);
  if (k.pending.size() >= flush_threshold) kit_flush();
}

inline void append(KitState& k, std::string_view bytes) {
  append(k, bytes.data(), bytes.size());
}

// A screen changes colour a few hundred times, between a handful of
// attributes: each change's ANSI bytes are worked out once and then looked
// up by the pair of attributes, with no string made for them on the way.
struct KnownChange {
  std::uint32_t key = 0xFFFFFFFF;  // none kept here yet
  std::uint8_t length = 0;
  char bytes[LongestAnsiColourSequence];
};
constexpr std::size_t known_changes = 256;

const KnownChange& known_change(KnownChange& slot, std::uint32_t key,
                                std::optional<std::uint8_t> from, std::uint8_t to) {
  std::string bytes;
  append_ansi_colour_sequence(bytes, from, to);
  // No change is longer than the room kept for it (the min is a guard).
  slot.key = key;
  slot.length = static_cast<std::uint8_t>(std::min(bytes.size(), sizeof slot.bytes));
  std::memcpy(slot.bytes, bytes.data(), slot.length);
  return slot;
}

std::string_view ansi_change(std::optional<std::uint8_t> from, std::uint8_t to) {
  static KnownChange known[known_changes];
  const std::uint32_t key = (from ? *from : 0x100u) << 8 | to;
  KnownChange& slot = known[(key * 2654435761u >> 8) % known_changes];
  const KnownChange& change = slot.key == key ? slot : known_change(slot, key, from, to);
  return std::string_view(change.bytes, change.length);
}

// Before the line is open, output goes to the sysop's console, which takes
// C strings.
void console_write(std::string_view bytes) {
  kit_console_write(std::string(bytes).c_str());
}

// Colours and clears: sequences whose effect on the screen the kit follows.
void send_sequence(KitState& k, std::string_view bytes) {
  if (k.line) {
    append(k, bytes);
  } else {
    console_write(bytes);
  }
}

void append_utf8(KitState& k, std::string_view cp437) {
  std::string utf8;
  utf8.reserve(cp437.size() + cp437.size() / 2);
  for (char c : cp437) cp437_append_utf8(static_cast<std::uint8_t>(c), utf8, false);
  append(k, utf8);
}

// Text is appended hundreds of times a screen, mostly in CP437 as it is.
inline void append_text(KitState& k, const char* from, const char* to) {
  if (from == to) return;
  const auto count = static_cast<std::size_t>(to - from);
  if (door_control.caller_utf8) {
    append_utf8(k, std::string_view(from, count));
  } else {
    append(k, from, count);
  }
}

inline void append_text(KitState& k, std::string_view cp437) {
  append_text(k, cp437.data(), cp437.data() + cp437.size());
}

// The shortest cursor move is four bytes: no fewer blanks are moved over.
constexpr int blanks_never_moved = 4;

// Puts `count` bytes from `bytes` (or as many blanks, when null) at `at` in
// the buffer, where they would have been had they not been held.
void put_back(OutputBuffer& pending, std::size_t at, const char* bytes, std::size_t count) {
  // Held blanks never pass the row's end.
  static constexpr char blanks[] =
      "                                                                                ";
  if (!bytes) bytes = blanks;
  if (at == pending.size()) {
    pending.append(bytes, count);  // nothing came after them: the usual case
  } else {
    pending.insert(at, bytes, count);
  }
}

// The held blanks go out as one cursor move where the first of them was
// held (it may come before line breaks and colours that followed, which do
// not depend on the column), or, where that is not shorter, as the blanks
// themselves, each where it was held.
void send_held_blanks(KitState& k) {
  if (k.held_blanks == 0) return;
  const int count = k.held_blanks;
  if (count <= blanks_never_moved) {
    for (auto it = k.held.rbegin(); it != k.held.rend(); ++it) {
      put_back(k.pending, it->at, nullptr, static_cast<std::size_t>(it->count));
    }
  } else {
    // Held blanks never pass the row's end: the count has two digits at most.
    char move[5] = {'\x1b', '['};
    std::size_t length = 2;
    if (count >= 10) move[length++] = static_cast<char>('0' + count / 10);
    move[length++] = static_cast<char>('0' + count % 10);
    move[length++] = 'C';
    put_back(k.pending, k.held.front().at, move, length);
  }
  k.held.clear();
  k.held_blanks = 0;
}

void hold_blanks(KitState& k, int count) {
  if (k.held.empty() || k.held.back().at != k.pending.size()) {
    k.held.push_back({k.pending.size(), 0});
  }
  k.held.back().count += count;
  k.held_blanks += count;
}

void drop_held_blanks(KitState& k) {
  k.held.clear();
  k.held_blanks = 0;
}

// Most of a text is characters and the few blanks between words, which go
// out as they are while nothing is held: where such a stretch ends (at a
// control, or at blanks that may be held: more than a few, or at the text's
// end or a line's, when `holding`).
const char* plain_stretch_end(const char* at, const char* end, bool holding) {
  for (;;) {
    at = after_glyphs(at, end);
    if (at == end || *at != ' ') return at;
    const char* blanks = after_blanks(at, end);
    if (holding &&
        (blanks - at > blanks_never_moved || blanks == end || *blanks == '\r' || *blanks == '\n')) {
      return at;
    }
    at = blanks;
  }
}

// Text for an ANSI caller, against what its screen shows: blanks it shows
// already are held, the rest is sent, a stretch of characters at a time.
// Only where blanks are held is the text cut into pieces; the rest goes to
// the buffer as it came.
void send_tracked_text(KitState& k, std::string_view cp437) {
  const char* const end = cp437.data() + cp437.size();
  const char* start = cp437.data();  // what is not yet in the buffer
  const char* at = start;
  // Once the record is lost, nothing is followed until the next clear: the
  // rest goes as it came.
  while (at < end && (k.screen.known || k.held_blanks > 0)) {
    if (k.held_blanks == 0) {
      const char* plain = plain_stretch_end(at, end, k.shown_attribute.has_value());
      if (plain != at) {
        caller_screen_write_text(k.screen, at, static_cast<int>(plain - at), k.shown_attribute);
        at = plain;
        continue;
      }
    }
    const char byte = *at;
    if (is_shown_glyph(static_cast<std::uint8_t>(byte))) {
      if (k.held_blanks > 0) {
        append_text(k, start, at);
        start = at;
        send_held_blanks(k);
      }
      const char* glyphs = after_glyphs(at + 1, end);
      caller_screen_write_glyphs(k.screen, static_cast<int>(glyphs - at));
      at = glyphs;
      continue;
    }
    if (byte == ' ' && k.shown_attribute) {
      const char* blanks = after_blanks(at, end);
      const int count = static_cast<int>(blanks - at);
      // A few blanks that something other than a line's end follows in
      // this text would go out as blanks anyway: they are not held.
      if (k.held_blanks == 0 && count <= blanks_never_moved && blanks != end && *blanks != '\r' &&
          *blanks != '\n') {
        caller_screen_write_blanks(k.screen, count, *k.shown_attribute);
        at = blanks;
        continue;
      }
      const int shown = caller_screen_blanks_ahead(k.screen, *k.shown_attribute, count);
      if (shown > 0) {
        append_text(k, start, at);
        hold_blanks(k, shown);
        caller_screen_skip(k.screen, shown);
        at += shown;
        start = at;
        continue;
      }
    }
    if (k.held_blanks > 0 && byte != '\n') {
      append_text(k, start, at);
      start = at;
      if (byte == '\r') {
        drop_held_blanks(k);  // the carriage return goes to the row's start anyway
      } else {
        send_held_blanks(k);
      }
    }
    caller_screen_follow(k.screen, static_cast<std::uint8_t>(byte), k.shown_attribute);
    ++at;
  }
  append_text(k, start, end);
}

// Text for an AVATAR caller: a run of four or more of one character goes
// as AVATAR's repeat, which draws the same cells in three bytes. A text
// with codes of its own (a screen file) goes as it is: a run may be part
// of a code.
void send_avatar_text(KitState& k, std::string_view cp437) {
  constexpr std::size_t shortest_run = 4, longest_run = 255;
  if (cp437.find_first_of("\x16\x19\x1b") != std::string_view::npos) {
    append(k, cp437);
    return;
  }
  std::size_t start = 0;
  for (std::size_t i = 0; i < cp437.size();) {
    std::size_t run = 1;
    while (i + run < cp437.size() && run < longest_run && cp437[i + run] == cp437[i]) ++run;
    if (run >= shortest_run && static_cast<std::uint8_t>(cp437[i]) >= 0x20) {
      append(k, cp437.substr(start, i - start));
      append(k, avatar_repeat_sequence(cp437[i], static_cast<std::uint8_t>(run)));
      start = i + run;
    }
    i += run;
  }
  append(k, cp437.substr(start));
}

// The door's texts and colours come a few at a time from each of its
// texts: the kit's state is looked up once for all of them.
void send_text(KitState& k, std::string_view cp437) {
  if (!k.line) {
    console_write(cp437);
    return;
  }
  if (moves_cursor(k)) {
    send_tracked_text(k, cp437);
  } else if (door_control.caller_avatar && !door_control.caller_utf8) {
    send_avatar_text(k, cp437);
  } else {
    append_text(k, cp437);
  }
}

void send_avatar_colour(KitState& k, std::uint8_t attribute) {
  send_sequence(k, avatar_colour_sequence(attribute));
}

// A screen changes colour a few hundred times: ANSI's changes take a path
// that makes no string on the way.
void set_colour(KitState& k, std::uint8_t attribute) {
  if (!colour_capable()) return;
  k.attribute = attribute;
  if (k.shown_attribute == attribute) return;
  if (door_control.caller_avatar) {
    send_avatar_colour(k, attribute);
  } else {
    send_sequence(k, ansi_change(k.shown_attribute, attribute));
  }
  k.shown_attribute = attribute;
}

}  // namespace

void kit_send_raw(std::string_view bytes) {
  KitState& k = kit_state();
  if (!k.line) {
    console_write(bytes);
    return;
  }
  // The kit's own sequences other than colours and clears: moves and
  // regions the screen record does not follow.
  kit_forget_screen();
  append(k, bytes);
}

void kit_send_text(std::string_view cp437) {
  send_text(kit_state(), cp437);
}

void kit_flush() {
  KitState& k = kit_state();
  if (!k.line) return;
  // The caller is about to see the screen (or answer it): its cursor must
  // be where the door's text has reached.
  send_held_blanks(k);
  if (k.pending.empty()) return;
  // The bytes leave `pending` before the write, since a lost carrier's
  // handling may send more; the buffer is handed back afterwards, so that
  // its room is kept from screen to screen.
  OutputBuffer bytes;
  bytes.swap(k.pending);
  const bool written = k.line->write(bytes.data(), bytes.size());
  if (k.pending.empty()) {
    bytes.clear();
    k.pending.swap(bytes);
  }
  if (!written && !k.exiting) kit_carrier_lost();
}

void kit_forget_screen() {
  KitState& k = kit_state();
  send_held_blanks(k);
  caller_screen_forget(k.screen);
}

void kit_forget_attribute() {
  kit_state().shown_attribute.reset();
}

void kit_display_string(const char* text) {
  kit_send_text(text);
}

void kit_printf(const char* format, ...) {
  char text[printf_limit + 1];
  const char* at = text;
  if (std::strchr(format, '%') == nullptr && std::strlen(format) <= printf_limit) {
    // Most texts have nothing to format: they are their own output.
    at = format;
  } else {
    va_list args;
    va_start(args, format);
    va_list again;
    va_copy(again, args);
    if (!short_format(text, sizeof text, format, args)) {
      std::vsnprintf(text, sizeof text, format, again);
    }
    va_end(again);
    va_end(args);
  }

  KitState& k = kit_state();
  while (*at) {
    const char* quote = std::strchr(at, '`');
    if (!quote) {
      send_text(k, at);
      break;
    }
    if (quote > at) send_text(k, std::string_view(at, static_cast<std::size_t>(quote - at)));
    const char* start = quote + 1;
    const char* end = std::strchr(start, '`');
    std::size_t length = end ? static_cast<std::size_t>(end - start) : std::strlen(start);
    set_colour(k, described_attribute(std::string_view(start, length)));
    at = end ? end + 1 : start + length;
  }
}

void kit_set_colour(std::uint8_t attribute) {
  set_colour(kit_state(), attribute);
}

void kit_clear_screen() {
  KitState& k = kit_state();
  if (!door_control.caller_screen_clearing) return;
  if (door_control.caller_avatar) {
    // AVATAR's clear also sets its own colour, so the next change is sent.
    kit_send_raw("\x0c");
    kit_forget_attribute();
  } else if (door_control.caller_ansi) {
    // Erasing alone leaves a VT100's cursor where it was: home it too.
    // Blanks still held back would only have moved the cursor.
    drop_held_blanks(k);
    // A clear in a colour the kit does not know leaves cells it cannot
    // skip; the door's own colour costs a few bytes and makes them known.
    if (!k.shown_attribute && moves_cursor(k) && (k.attribute & 0xF0) == 0) {
      send_sequence(k, ansi_colour_sequence(std::nullopt, k.attribute));
      k.shown_attribute = k.attribute;
    }
    send_sequence(k, "\x1b[2J\x1b[H");
    caller_screen_cleared(k.screen, door_control.caller_screen_length, k.shown_attribute);
  } else {
    kit_send_raw("\x0c");
  }
  if (k.status_line) kit_draw_status_line(true);
}

void kit_repeat_char(char ch, std::uint8_t count) {
  if (count == 0) return;
  if (door_control.caller_avatar && !door_control.caller_utf8) {
    kit_send_raw(avatar_repeat_sequence(ch, count));
  } else {
    // Box borders are long runs: built on the stack, not the heap.
    char run[255];
    std::memset(run, ch, count);
    kit_send_text(std::string_view(run, count));
  }
}
