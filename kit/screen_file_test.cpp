// kit_send_screen_file: the variant for each caller, names in any case, ^Z.
#include <gtest/gtest.h>

#include "kit/testing/kit_call.h"

namespace {

// The emulation is the tenth line of door32.sys, so the nine lines before it must keep their
// number.
void caller_with_emulation(TestCall& call, int emulation) {
  call.dir.write("door32.sys", "0\n-1\n38400\nTest BBS\n1\nJoe\nJ\n10\n30\n" +
                                   std::to_string(emulation) + "\n1\n");
}

// The result is stored before kit_exit ends the call. If the call ends earlier, the caller's
// variable keeps its old value.
std::string sent_for(TestCall& call, const char* base, int* result = nullptr) {
  call.line.carrier_lost_at_end = false;
  kit_run_call([&] {
    kit_init();
    int sent = kit_send_screen_file(base);
    if (result) *result = sent;
    kit_exit(0, false);
  });
  return call.sent();
}

// Each file holds its own extension in small letters, so the text sent tells which file was
// picked. The base name is "menu" while most files are in capitals, which tests the search without
// regard to case as well.
TEST(ScreenFile, EachCallerGetsItsVariant) {
  struct Case {
    int emulation;  // DOOR32.SYS: 0 plain, 1 ANSI, 2 AVATAR, 3 RIP
    std::vector<const char*> files;
    const char* expected;
  } cases[] = {
      {1, {"MENU.ANS", "MENU.ASC", "MENU.AVT", "MENU.RIP"}, "ans"},
      {0, {"MENU.ANS", "MENU.ASC"}, "asc"},
      {2, {"MENU.ANS", "MENU.AVT"}, "avt"},
      {2, {"MENU.ANS", "MENU.ASC"}, "ans"},
      {3, {"MENU.RIP", "MENU.ANS"}, "rip"},
      {3, {"MENU.ANS"}, "ans"},
      {1, {"menu.asc"}, "asc"},
      {0, {"MENU.ANS"}, ""},  // ANSI codes are not sent to a plain terminal
  };
  for (const Case& c : cases) {
    TestCall call;
    caller_with_emulation(call, c.emulation);
    for (const char* name : c.files) {
      // Skips the five characters of "MENU.", leaving "ANS" from "MENU.ANS"; a base name of
      // another length would break this.
      std::string ext = std::string(name).substr(5);
      for (char& ch : ext) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
      call.dir.write(name, ext);
    }
    int result = -1;
    EXPECT_EQ(sent_for(call, "menu", &result), c.expected) << c.emulation << " " << c.files[0];
    // An empty expected text stands for no suitable file, where the function must return 0.
    EXPECT_EQ(result, *c.expected ? 1 : 0);
  }
}

TEST(ScreenFile, StopsAtControlZ) {
  TestCall call;
  caller_with_emulation(call, 1);
  // The ^Z itself must not be sent either, so the expected text ends with the line break before
  // it.
  call.dir.write("TALLYBOX.ANS", "\x1b[1;33mHello\r\n\x1aSAUCE00 metadata");
  EXPECT_EQ(sent_for(call, "TALLYBOX"), "\x1b[1;33mHello\r\n");
}

TEST(ScreenFile, ColourAfterAFileIsSentAgain) {
  TestCall call;
  caller_with_emulation(call, 1);
  call.dir.write("A.ANS", "\x1b[31mred");
  call.line.carrier_lost_at_end = false;
  kit_run_call([] {
    kit_init();
    kit_set_colour(0x07);
    kit_send_screen_file("A");
    kit_set_colour(0x07);
    kit_exit(0, false);
  });
  // The second reset is the point: both calls ask for 0x07, and a kit that still believed 0x07 was
  // in force would send nothing and leave the caller in red.
  EXPECT_EQ(call.sent(), "\x1b[0m\x1b[31mred\x1b[0m");
}

}  // namespace
