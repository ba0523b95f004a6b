// What a caller's terminal shows for the bytes a call sent, read through a
// real terminal emulator (python3-pyte, 80 x 25): one picture before each
// screen clear and one at the end, with the cursor's place. Two ways of
// sending one screen compare equal when the caller could not tell them
// apart: a blank cell shows only its background, and a terminal's default
// colours are the ANSI-BBS ones (grey on black).
#pragma once

#include <cstdio>
#include <string>

#include "platform/testing/temp_dir.h"

inline std::string rendered_screens(const std::string& sent, bool utf8 = false) {
  static constexpr const char* script = R"PY(
import sys, pyte

class Screen(pyte.Screen):
    # A clear gives every cell the current colours, as terminals do (pyte's
    # own recolours only the cells written before).
    def erase_in_display(self, how=0, *args, **kwargs):
        super().erase_in_display(how, *args, **kwargs)
        if how in (2, 3):
            for y in range(self.lines):
                for x in range(self.columns):
                    self.buffer[y][x] = self.cursor.attrs

data = open(sys.argv[1], 'rb').read().decode(sys.argv[2], errors='replace')
screen = Screen(80, 25)
stream = pyte.Stream(screen)

def looks(ch):
    blink = getattr(ch, 'blink', False)  # not every pyte follows flashing
    fg = 'white' if ch.fg == 'default' else ch.fg
    bg = 'black' if ch.bg == 'default' else ch.bg
    if ch.reverse:
        fg, bg = bg, fg
    if ch.data in ('', ' '):
        return '_/%s%s' % (bg, '*' if blink else '')
    return '%s/%s/%s%s%s' % (ch.data, fg, bg, '+' if ch.bold else '', '*' if blink else '')

def picture(title):
    print(title)
    for y in range(25):
        print(' '.join(looks(screen.buffer[y][x]) for x in range(80)))

pieces = data.split('\x1b[2J')
for n, piece in enumerate(pieces):
    if n > 0:
        picture('before clear %d' % n)
        stream.feed('\x1b[2J')
    stream.feed(piece)
picture('at the end, cursor at %d,%d' % (screen.cursor.y, screen.cursor.x))
)PY";
  TestTempDir dir;
  dir.write("render.py", script);
  dir.write("sent", sent);
  const std::string command = "/usr/bin/python3 " + (dir / "render.py") + " " + (dir / "sent") +
                              (utf8 ? " utf-8" : " cp437");
  std::FILE* python = ::popen(command.c_str(), "r");
  if (!python) return "(no terminal emulator)";
  std::string out;
  char buffer[4096];
  for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, python)) > 0;)
    out.append(buffer, n);
  if (::pclose(python) != 0) out += "(the terminal emulator failed)";
  return out;
}
