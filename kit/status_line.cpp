// The four status-line looks. The keys shown are the sysop keys of
// sysop_keys.cpp: Alt-H hang up, Alt-D return to the BBS, Alt-C chat,
// Alt-J shell, Alt-P paging on/off/hours, Up and Down one minute more or less.
#include "kit/status_line.h"

#include <strings.h>

#include <cstdio>

#include "platform/cp437_glyphs.h"

namespace {

struct Personality {
  const char* name;
  unsigned char attribute;
  // printf layout with, in order: caller name, minutes left, node, security,
  // paging word.
  const char* layout;
};

// Each layout fits 79 columns with the largest values (a 5-digit time and
// level, node 999), so the row never wraps.
const Personality personalities[] = {
    {"Default", 0x1F,
     " %-19.19s%5d min Node %-3d Sec %-5d Page %-5s" CP437_VLINE "Alt:H D C J P \030\031"},
    {"PCBoard", 0x70, " (%-17.17s) Left:%5d Node:%-3d Lvl:%-5d Pg:%-5s AltH/D/C/J/P \030\031"},
    {"Wildcat", 0x4E,
     " %-20.20s " CP437_D_VLINE "%4d mins " CP437_D_VLINE " Node %-3d " CP437_D_VLINE
     " Sec %-5d " CP437_D_VLINE " %-5s " CP437_D_VLINE " AltHDCJP \030\031"},
    {"RemoteAccess", 0x3F,
     " %-19.19s Left:%5d N%-3d S%-5d Pg:%-5s [AltH]ang [AltD]BBS CJP\030\031"},
};

const char* paging_word(int page_mode) {
  switch (page_mode) {
    case 0:
      return "off";
    case 1:
      return "on";
    default:
      return "hours";
  }
}

}  // namespace

int status_personality_index(const char* name) {
  for (int i = 0; i < static_cast<int>(sizeof personalities / sizeof personalities[0]); ++i) {
    if (strcasecmp(personalities[i].name, name) == 0) return i;
  }
  return -1;
}

std::string status_line_text(int personality, const StatusFacts& facts, int columns) {
  const Personality& p = personalities[personality];
  char text[256];
  std::snprintf(text, sizeof text, p.layout, facts.caller_name.c_str(), facts.minutes_left,
                facts.node, facts.security, paging_word(facts.page_mode));
  std::string row = text;
  std::size_t width = columns > 1 ? static_cast<std::size_t>(columns - 1) : 0;
  row.resize(width, ' ');
  return row;
}

unsigned char status_line_attribute(int personality) {
  return personalities[personality].attribute;
}
