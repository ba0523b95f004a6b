/*
 * Builds the record by appending its fields in file order. No offset is checked, so each piece
 * must have its exact width: one byte too many shifts whatever follows.
 */
#include "results/sauce_record.h"

#include <cstdio>

#include "common/little_endian.h"
#include "results/export_text.h"

namespace {

void put_u16(std::string& out, int value) {
  std::uint8_t bytes[2];
  put_le16(bytes, static_cast<std::uint16_t>(value));
  out.append(reinterpret_cast<char*>(bytes), 2);
}

}  // namespace

std::string sauce_record(const SauceInfo& info) {
  std::string out = "SAUCE00";
  out += fitted(cp437_printable(info.title), 35);
  out += fitted(cp437_printable(info.author), 20);
  out += std::string(20, ' ');
  std::tm parts{};
  gmtime_r(&info.date, &parts);
  char date[48];
  // The remainder keeps the year to four digits, as the field has room for eight characters.
  std::snprintf(date, sizeof date, "%04d%02d%02d", (parts.tm_year + 1900) % 10000, parts.tm_mon + 1,
                parts.tm_mday);
  out += date;
  std::uint8_t size[4];
  put_le32(size, info.file_size);
  out.append(reinterpret_cast<char*>(size), 4);
  out += '\x01';
  out += '\x01';
  put_u16(out, info.width);
  // Held at 65535, because the cast to 16 bits would turn 65536 lines into 0.
  put_u16(out, info.lines > 0xFFFF ? 0xFFFF : info.lines);
  out += std::string(4, '\0');
  out += '\0';
  out += '\0';
  std::string font = "IBM VGA";
  font.resize(22, '\0');
  out += font;
  return out;
}
