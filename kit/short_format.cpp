/*
 * Formats text for a small set of printf conversions in two passes over the format. The first pass
 * refuses the whole format if it meets a conversion it does not know; the second reads the same
 * conversions again, takes their arguments and writes through Out, which cuts the text at the
 * buffer's end. The check must come first, because after a refusal the caller still needs its
 * argument list untouched. Both passes share read_conversion, so a letter added there also needs
 * its own case in short_format, or its argument would be fetched as a string pointer.
 */
#include "kit/short_format.h"

#include <algorithm>
#include <cstring>

namespace {

struct Conversion {
  bool left = false, zeros = false;
  int width = 0;
  char letter = 0;
};

// Reads one conversion after its '%'; false when it is not one of ours.
bool read_conversion(const char*& at, Conversion& conv) {
  // Flags may come in any order and repeat. A leading 0 is taken here as a flag, so "%05d" gives
  // zeros and width 5.
  for (;; ++at) {
    if (*at == '-') {
      conv.left = true;
    } else if (*at == '0') {
      conv.zeros = true;
    } else {
      break;
    }
  }
  while (*at >= '0' && *at <= '9') {
    conv.width = conv.width * 10 + (*at++ - '0');
    // Checked after each digit, so the product stays at 40969 or less and cannot overflow however
    // long the width is.
    if (conv.width > 4096) return false;
  }
  // If the format ends inside a conversion, the letter is the closing NUL; it is refused without
  // stepping past it.
  conv.letter = *at;
  switch (conv.letter) {
    case 'd':
    case 'i':
    case 'u':
      break;
    case 'c':
    case 's':
      // C leaves the 0 flag undefined for these two letters, so they are left to vsnprintf.
      if (conv.zeros) return false;
      break;
    default:
      return false;
  }
  ++at;
  return true;
}

// Checks the whole format first, so that nothing is taken from `args`
// before the answer is known.
bool all_ours(const char* format) {
  for (const char* at = std::strchr(format, '%'); at; at = std::strchr(at, '%')) {
    if (*++at == '%') {
      ++at;
      continue;
    }
    Conversion conv;
    if (!read_conversion(at, conv)) return false;
  }
  return true;
}

// Keeps one byte back for the NUL, which is why size must not be 0. used_ goes on counting past
// the room, so every write and end() compare it with room_ first.
class Out {
 public:
  Out(char* out, std::size_t size) : out_(out), room_(size - 1) {}
  void put(char c) {
    if (used_ < room_) out_[used_] = c;
    ++used_;
  }
  void put(const char* text, std::size_t length) {
    if (used_ < room_) std::memcpy(out_ + used_, text, std::min(length, room_ - used_));
    used_ += length;
  }
  void pad(char c, int count) {
    for (; count > 0; --count) put(c);
  }
  void end() { out_[std::min(used_, room_)] = '\0'; }

 private:
  char* out_;
  std::size_t room_, used_ = 0;
};

void put_field(Out& out, const Conversion& conv, const char* sign, const char* text,
               std::size_t length) {
  const int sign_length = sign ? 1 : 0;
  // Negative when the text is wider than the field, and pad() then writes nothing: a width is a
  // minimum and never cuts.
  const int fill = conv.width - static_cast<int>(length) - sign_length;
  if (conv.left) {
    if (sign) out.put(*sign);
    out.put(text, length);
    out.pad(' ', fill);
  } else if (conv.zeros) {
    // The sign goes before the zeros: -12 with "%05d" has a fill of 2 and gives "-0012".
    if (sign) out.put(*sign);
    out.pad('0', fill);
    out.put(text, length);
  } else {
    out.pad(' ', fill);
    if (sign) out.put(*sign);
    out.put(text, length);
  }
}

}  // namespace

bool short_format(char* out, std::size_t size, const char* format, va_list args) {
  if (!all_ours(format)) return false;
  Out to(out, size);
  for (const char* at = format; *at;) {
    const char* percent = std::strchr(at, '%');
    if (!percent) {
      to.put(at, std::strlen(at));
      break;
    }
    to.put(at, static_cast<std::size_t>(percent - at));
    at = percent + 1;
    if (*at == '%') {
      to.put('%');
      ++at;
      continue;
    }
    Conversion conv;
    read_conversion(at, conv);
    char digits[24];
    char* end = digits + sizeof digits;
    char* first = end;
    switch (conv.letter) {
      case 'd':
      case 'i':
      case 'u': {
        const char* sign = nullptr;
        unsigned long long value;
        if (conv.letter == 'u') {
          value = va_arg(args, unsigned int);
        } else {
          const long long number = va_arg(args, int);
          if (number < 0) sign = "-";
          // Negating as unsigned 64-bit gives INT_MIN its true size, which an int could not hold.
          value = number < 0 ? 0ULL - static_cast<unsigned long long>(number)
                             : static_cast<unsigned long long>(number);
        }
        // The digits are built backwards from the buffer's end; testing after the first digit
        // makes 0 come out as "0".
        do {
          *--first = static_cast<char>('0' + value % 10);
          value /= 10;
        } while (value != 0);
        put_field(to, conv, sign, first, static_cast<std::size_t>(end - first));
        break;
      }
      case 'c': {
        const char c = static_cast<char>(va_arg(args, int));
        put_field(to, conv, nullptr, &c, 1);
        break;
      }
      default: {
        const char* text = va_arg(args, const char*);
        if (!text) text = "(null)";
        put_field(to, conv, nullptr, text, std::strlen(text));
        break;
      }
    }
  }
  to.end();
  return true;
}
