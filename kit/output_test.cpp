// Output through a whole call on the in-memory line: the exact bytes.
#include "kit/output.h"

#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <string>
#include <vector>

#include "kit/colour_description.h"
#include "kit/kit_state.h"
#include "kit/testing/kit_call.h"
#include "kit/testing/rendered_screens.h"

using namespace std::string_literals;

namespace {

// A DOOR32.SYS for a caller on standard I/O with the given emulation.
void door32_caller(TestCall& call, int emulation) {
  call.dir.write("door32.sys", "0\n-1\n38400\nTest BBS\n1\nJoe Caller\nJoeC\n10\n30\n" +
                                   std::to_string(emulation) + "\n1\n");
}

// What the caller receives from `body`, run in a call that then quits.
template <typename Body>
std::string received(TestCall& call, Body body) {
  call.line.carrier_lost_at_end = false;
  int level = kit_run_call([&] {
    kit_init();
    body();
    kit_exit(0, false);
  });
  EXPECT_EQ(level, 0);
  return call.sent();
}

void menu_row() {
  kit_printf(
      "`bright yellow bright red` V `dark gray`\334 `cyan` Vote\n\r`white` \337\337\337\n\r");
}

TEST(Output, AnsiCallerGetsTheShortestChanges) {
  TestCall call;
  door32_caller(call, 1);
  EXPECT_EQ(received(call, menu_row),
            "\x1b[0;1;33;41m V \x1b[0m\xdc \x1b[36m Vote\n\r\x1b[0m \xdf\xdf\xdf\n\r"s);
}

TEST(Output, AvatarCallerGetsAvatarCodes) {
  TestCall call;
  door32_caller(call, 2);
  EXPECT_EQ(received(call, menu_row),
            "\x16\x01\x4e V \x16\x01\x07\xdc \x16\x01\x03 Vote\n\r\x16\x01\x07 \xdf\xdf\xdf\n\r"s);
}

TEST(Output, PlainCallerGetsNoColourBytesButTheBoxCharacters) {
  TestCall call;
  door32_caller(call, 0);
  std::string bytes = received(call, [] {
    menu_row();
    kit_set_colour(0x1F);
    kit_clear_screen();
    kit_repeat_char('\304', 3);
  });
  EXPECT_EQ(bytes, " V \xdc  Vote\n\r \xdf\xdf\xdf\n\r\x0c\xc4\xc4\xc4"s);
  EXPECT_EQ(bytes.find('\x1b'), std::string::npos);
}

TEST(Output, UnchangedAttributeSendsNothing) {
  TestCall call;
  call.local("Sysop");
  EXPECT_EQ(received(call,
                     [] {
                       kit_printf("`bright white`a`bright white`b");
                       kit_set_colour(0x0F);
                       kit_printf("`BRIGHT WHITE`c");
                     }),
            "\x1b[0;1mabc");
}

TEST(Output, ColourDescriptionsInsideTexts) {
  TestCall call;
  call.local("Sysop");
  EXPECT_EQ(received(call,
                     [] {
                       kit_printf("a``b");
                       kit_printf("x`bright red");
                       kit_printf("`red`%s!", "name`cyan`x");
                     }),
            // An empty description gives 0x07; a description cut by the text's
            // end still applies; a caller's "%s" text obeys the same rule.
            "a\x1b[0mb"
            "x\x1b[1;31m"
            "\x1b[0;31m"
            "name\x1b[36mx!");
}

// More different descriptions than the kit keeps parsed, each used twice
// over in turn: every one still gives the colour its words describe.
TEST(Output, ManyDescriptionsInTurnEachGiveTheirOwnColour) {
  const char* colours[] = {"black",   "Blue",   "GREEN", "cyan",  "red",
                           "magenta", "Yellow", "white", "brown", "grey"};
  std::vector<std::string> descriptions;
  for (const char* bright : {"", "bright "}) {
    for (const char* fg : colours) {
      for (const char* bg : {"", " on blue", " on RED", " on a very long background word"}) {
        descriptions.push_back(std::string(bright) + fg + bg);
      }
    }
  }
  TestCall by_text;
  door32_caller(by_text, 1);
  const std::string through_printf = received(by_text, [&] {
    for (int pass = 0; pass < 2; ++pass) {
      for (const std::string& d : descriptions) kit_printf(("`" + d + "`x").c_str());
    }
  });
  TestCall by_attribute;
  door32_caller(by_attribute, 1);
  const std::string through_attribute = received(by_attribute, [&] {
    for (int pass = 0; pass < 2; ++pass) {
      for (const std::string& d : descriptions) {
        kit_set_colour(colour_description_attribute(d));
        kit_display_string("x");
      }
    }
  });
  EXPECT_EQ(through_printf, through_attribute);
  EXPECT_GT(through_printf.size(), 4 * descriptions.size());
}

TEST(Output, PrintfStopsAt511Characters) {
  TestCall call;
  call.local("Sysop");
  std::string long_text(600, 'x');
  EXPECT_EQ(received(call, [&] { kit_printf("%s", long_text.c_str()); }), std::string(511, 'x'));
}

TEST(Output, DisplayStringShowsBackquotes) {
  TestCall call;
  call.local("Sysop");
  EXPECT_EQ(received(call, [] { kit_display_string("`bright red`\n\r"); }), "`bright red`\n\r");
}

TEST(Output, ClearScreenHomesTheCursorUnlessTheCallerTurnedItOff) {
  TestCall ansi;
  door32_caller(ansi, 1);
  // The terminal's colour is not known yet: the clear's is set first.
  EXPECT_EQ(received(ansi, kit_clear_screen), "\x1b[0m\x1b[2J\x1b[H");

  TestCall avatar;
  door32_caller(avatar, 2);
  EXPECT_EQ(received(avatar,
                     [] {
                       kit_set_colour(0x0E);
                       kit_clear_screen();
                       kit_set_colour(0x0E);  // AVATAR's clear set its own colour
                     }),
            "\x16\x01\x0e\x0c\x16\x01\x0e");

  TestCall custom;
  custom.dir.write("caller.txt", "Joe\n0\n");
  custom.config(
      "CustomFileName caller.txt\nCustomFileLine UserName\nCustomFileLine ScreenClearing\n");
  EXPECT_EQ(received(custom, kit_clear_screen), "");
}

TEST(Output, RepeatIsOneAvatarSequence) {
  TestCall avatar;
  door32_caller(avatar, 2);
  EXPECT_EQ(received(avatar,
                     [] {
                       kit_repeat_char('\333', 79);
                       kit_repeat_char('x', 0);
                     }),
            "\x19\xdb\x4f");
  TestCall ansi;
  door32_caller(ansi, 1);
  EXPECT_EQ(received(ansi, [] { kit_repeat_char('-', 5); }), "-----");
}

TEST(Output, Utf8CallersOnRequest) {
  TestCall call;
  door32_caller(call, 1);
  call.config("SendUTF8\n");
  EXPECT_EQ(received(call,
                     [] {
                       kit_printf("\315\272\n\r");
                       kit_repeat_char('\261', 2);
                     }),
            "\xe2\x95\x90\xe2\x95\x91\n\r\xe2\x96\x92\xe2\x96\x92");
}

// Blanks the caller's screen already shows become cursor moves where that
// is shorter; the screen the caller sees stays cell for cell what the
// blanks themselves would show (read through a terminal emulator).
TEST(Output, BlanksTheScreenShowsBecomeCursorMoves) {
  struct Case {
    const char* what;
    int emulation;
    std::function<void()> body;
    std::string expected;
  };
  const std::string clear = "\x1b[0m\x1b[2J\x1b[H";
  const Case cases[] = {
      {"after a clear, ten blanks", 1,
       [] {
         kit_clear_screen();
         kit_printf("ab          cd\n\r");
       },
       clear + "ab\x1b[10Ccd\n\r"},
      {"four blanks are no longer than the move", 1,
       [] {
         kit_clear_screen();
         kit_printf("ab    cd");
       },
       clear + "ab    cd"},
      {"across colours of one background", 1,
       [] {
         kit_clear_screen();
         kit_printf("`white`a   `cyan`   b");
       },
       clear + "a\x1b[6C\x1b[36mb"},
      {"blanks on blue are not what a clear in black left", 1,
       [] {
         kit_clear_screen();
         kit_printf("`white on blue`a      b");
       },
       clear + "\x1b[44ma      b"},
      {"a clear in blue leaves no cell known", 1,
       [] {
         kit_set_colour(0x17);
         kit_clear_screen();
         kit_printf("a      b");
       },
       "\x1b[0;44m\x1b[2J\x1b[Ha      b"},
      {"blue blanks the door wrote itself", 1,
       [] {
         kit_clear_screen();
         kit_printf("`white on blue`      \r      x");
       },
       clear + "\x1b[44m      \r\x1b[6Cx"},
      {"blanks before the next row's start are left out", 1,
       [] {
         kit_clear_screen();
         kit_printf("ab   \n\rcd       \n\r");
       },
       clear + "ab\n\rcd\n\r"},
      {"held blanks come out before the caller is waited for", 1,
       [] {
         kit_clear_screen();
         kit_printf("Name:      ");
       },
       clear + "Name:\x1b[6C"},
      {"the last column is written, not moved over", 1,
       [] {
         kit_clear_screen();
         kit_repeat_char('x', 70);
         kit_printf("          y");
       },
       clear + std::string(70, 'x') + "\x1b[9C y"},
      {"nothing is known after a scroll", 1,
       [] {
         kit_clear_screen();
         for (int row = 0; row < 23; ++row) kit_printf("\n\r");
         kit_printf("      a\n\r      b");
       },
       clear +
           [] {
             std::string rows;
             for (int row = 0; row < 23; ++row) rows += "\n\r";
             return rows + "\x1b[6Ca\n\r      b";
           }()},
      {"nor after a screen file", 1,
       [] {
         kit_clear_screen();
         kit_send_screen_file("menu");
         kit_printf("      b");
       },
       clear + "\x1b[1;32mhello\r\n      b"},
      {"nor after a sequence inside a text", 1,
       [] {
         kit_clear_screen();
         kit_printf("\x1b[5;5H      b");
       },
       clear + "\x1b[5;5H      b"},
      {"UTF-8 callers alike", 1,
       [] {
         door_control.caller_utf8 = true;
         kit_clear_screen();
         kit_printf("\333      \333");
       },
       clear + "\xe2\x96\x88\x1b[6C\xe2\x96\x88"},
      // Other callers keep their own forms.
      {"AVATAR repeats", 2,
       [] {
         kit_clear_screen();
         kit_printf("ab      cd   e");
       },
       "\x0c"
       "ab\x19 \x06"
       "cd   e"},
      {"but not inside AVATAR codes of a screen file", 2,
       [] {
         kit_clear_screen();
         kit_send_screen_file("menu");
       },
       "\x0c\x16\x01\x20    x"},
      {"plain callers get the blanks", 0,
       [] {
         kit_clear_screen();
         kit_printf("ab      cd");
       },
       "\x0c"
       "ab      cd"},
  };
  for (const Case& c : cases) {
    std::string sent[2];
    for (int moves = 0; moves < 2; ++moves) {
      TestCall call;
      door32_caller(call, c.emulation);
      call.dir.write("menu.ans", "\x1b[1;32mhello\r\n");
      call.dir.write("menu.avt", "\x16\x01\x20    x");
      kit_state().cursor_moves = moves == 1;
      sent[moves] = received(call, c.body);
    }
    EXPECT_EQ(sent[1], c.expected) << c.what;
    if (c.emulation == 1) {
      EXPECT_EQ(rendered_screens(sent[1], c.expected.find('\xe2') != std::string::npos),
                rendered_screens(sent[0], c.expected.find('\xe2') != std::string::npos))
          << c.what;
    }
  }
}

// Drawn histories of clears, colours (some on other backgrounds, some
// flashing), texts full of blanks, line breaks that scroll, backspaces and
// writes up to the last column: every one looks the same with cursor moves.
TEST(Output, DrawnHistoriesLookTheSameWithCursorMoves) {
  const std::uint8_t colours[] = {0x07, 0x0F, 0x03, 0x0E, 0x1F, 0x17, 0x47, 0x87, 0x70};
  const char pieces[] = {' ', ' ', ' ', ' ', ' ', 'a', '\xdb', '\r', '\n', '\b'};
  auto history = [&](unsigned seed) {
    std::mt19937 draw(seed);
    kit_set_colour(0x07);
    kit_clear_screen();
    for (int step = 0; step < 60; ++step) {
      const unsigned what = draw() % 20;
      if (what == 0) {
        kit_clear_screen();
      } else if (what < 4) {
        kit_set_colour(colours[draw() % sizeof colours]);
      } else if (what < 6) {
        kit_repeat_char(draw() % 2 ? ' ' : '-', static_cast<std::uint8_t>(draw() % 90));
      } else if (what == 6) {
        kit_flush();  // as before a wait for the caller
      } else {
        std::string text;
        for (unsigned n = draw() % 30; n > 0; --n) text += pieces[draw() % sizeof pieces];
        kit_display_string(text.c_str());
      }
    }
  };
  std::string sent[2];
  for (unsigned seed = 1; seed <= 60; ++seed) {
    for (int moves = 0; moves < 2; ++moves) {
      TestCall call;
      door32_caller(call, 1);
      kit_state().cursor_moves = moves == 1;
      // Each call starts with a colour and a clear, so that the calls can
      // follow one another on one terminal.
      sent[moves] += received(call, [&] { history(seed); });
    }
  }
  EXPECT_LT(sent[1].size(), sent[0].size());
  EXPECT_EQ(rendered_screens(sent[1]), rendered_screens(sent[0]));
}

// A screen much larger than the buffer that holds output between waits: it
// is written out as it fills, blanks are held across those writes, and the
// caller still sees what the blanks themselves would show.
TEST(Output, ScreensLargerThanTheBufferLookTheSame) {
  auto screens = [] {
    for (int screen = 0; screen < 12; ++screen) {
      kit_clear_screen();
      for (int row = 0; row < 22; ++row) {
        kit_printf("`white`%02d                              `cyan`ab", row);
        kit_printf("          `bright white`cd                    \n\r");
      }
    }
    // One text longer than all of that, at once.
    kit_clear_screen();
    kit_display_string(std::string(20000, 'x').c_str());
  };
  std::string sent[2];
  for (int moves = 0; moves < 2; ++moves) {
    TestCall call;
    door32_caller(call, 1);
    kit_state().cursor_moves = moves == 1;
    sent[moves] = received(call, screens);
  }
  ASSERT_GT(sent[1].size(), 3u * 8192);
  EXPECT_LT(sent[1].size(), sent[0].size());
  EXPECT_EQ(sent[1].substr(sent[1].size() - 20000), std::string(20000, 'x'));
  EXPECT_EQ(rendered_screens(sent[1]), rendered_screens(sent[0]));
}

}  // namespace
