// Output to the caller: text in CP437 (or UTF-8 for callers who asked for
// it), colour changes, clearing and repeats. Everything goes into one buffer
// that is written when the kit waits for the caller, when it grows large, and
// at the exit, so a screen costs a few system calls, not one per byte.
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "kit/colour_description.h"
#include "kit/colour_encoding.h"
#include "kit/kit_state.h"
#include "kit/short_format.h"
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
constexpr std::size_t known_slots = 64;

std::uint8_t described_attribute(std::string_view description) {
  static KnownDescription known[known_slots];
  if (description.size() > sizeof known[0].text) return colour_description_attribute(description);
  std::size_t hash = description.size();
  for (char c : description) hash = hash * 31 + static_cast<unsigned char>(c);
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

}  // namespace

void kit_send_raw(std::string_view bytes) {
  KitState& k = kit_state();
  if (!k.line) {
    kit_console_write(std::string(bytes).c_str());
    return;
  }
  k.pending.append(bytes);
  if (k.pending.size() >= flush_threshold) kit_flush();
}

namespace {

// Colour changes and repeats are many and short: on a line they are
// appended to the output buffer where they are made, not built as strings
// first and copied.
void flush_when_full(KitState& k) {
  if (k.pending.size() >= flush_threshold) kit_flush();
}

// A screen changes colour a few hundred times, between a handful of
// attributes: each change's ANSI bytes are worked out once and then looked
// up by the pair of attributes.
struct KnownChange {
  std::uint32_t key = 0xFFFFFFFF;  // none kept here yet
  std::uint8_t length = 0;
  char bytes[15];
};
constexpr std::size_t known_changes = 256;

void append_ansi_change(std::string& out, std::optional<std::uint8_t> from, std::uint8_t to) {
  static KnownChange known[known_changes];
  const std::uint32_t key = (from ? *from : 0x100u) << 8 | to;
  KnownChange& slot = known[(key * 2654435761u >> 8) % known_changes];
  if (slot.key != key) {
    std::string bytes;
    append_ansi_colour_sequence(bytes, from, to);
    if (bytes.size() > sizeof slot.bytes) {
      out += bytes;
      return;
    }
    slot.key = key;
    slot.length = static_cast<std::uint8_t>(bytes.size());
    std::memcpy(slot.bytes, bytes.data(), bytes.size());
  }
  out.append(slot.bytes, slot.length);
}

}  // namespace

void kit_send_text(std::string_view cp437) {
  KitState& k = kit_state();
  if (!k.line) {
    kit_console_write(std::string(cp437).c_str());
    return;
  }
  if (!door_control.caller_utf8) {
    kit_send_raw(cp437);
    return;
  }
  std::string utf8;
  utf8.reserve(cp437.size() + cp437.size() / 2);
  for (char c : cp437) cp437_append_utf8(static_cast<std::uint8_t>(c), utf8, false);
  kit_send_raw(utf8);
}

void kit_flush() {
  KitState& k = kit_state();
  if (!k.line || k.pending.empty()) return;
  // The bytes leave `pending` before the write, since a lost carrier's
  // handling may send more; the buffer is handed back afterwards, so that
  // its room is kept from screen to screen.
  std::string bytes;
  bytes.swap(k.pending);
  const bool written = k.line->write(bytes.data(), bytes.size());
  if (k.pending.empty()) {
    bytes.clear();
    k.pending.swap(bytes);
  }
  if (!written && !k.exiting) kit_carrier_lost();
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

  while (*at) {
    const char* quote = std::strchr(at, '`');
    if (!quote) {
      kit_send_text(at);
      break;
    }
    if (quote > at) kit_send_text(std::string_view(at, static_cast<std::size_t>(quote - at)));
    const char* start = quote + 1;
    const char* end = std::strchr(start, '`');
    std::size_t length = end ? static_cast<std::size_t>(end - start) : std::strlen(start);
    kit_set_colour(described_attribute(std::string_view(start, length)));
    at = end ? end + 1 : start + length;
  }
}

void kit_set_colour(std::uint8_t attribute) {
  KitState& k = kit_state();
  if (!colour_capable()) return;
  k.attribute = attribute;
  if (k.shown_attribute && *k.shown_attribute == attribute) return;
  if (door_control.caller_avatar) {
    kit_send_raw(avatar_colour_sequence(attribute));
  } else if (k.line) {
    append_ansi_change(k.pending, k.shown_attribute, attribute);
    k.shown_attribute = attribute;
    flush_when_full(k);
    return;
  } else {
    kit_send_raw(ansi_colour_sequence(k.shown_attribute, attribute));
  }
  k.shown_attribute = attribute;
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
    kit_send_raw("\x1b[2J\x1b[H");
  } else {
    kit_send_raw("\x0c");
  }
  if (k.status_line) kit_draw_status_line(true);
}

void kit_repeat_char(char ch, std::uint8_t count) {
  if (count == 0) return;
  KitState& k = kit_state();
  if (door_control.caller_avatar && !door_control.caller_utf8) {
    kit_send_raw(avatar_repeat_sequence(ch, count));
  } else if (k.line && !door_control.caller_utf8) {
    k.pending.append(count, ch);
    flush_when_full(k);
  } else {
    kit_send_text(std::string(count, ch));
  }
}
