/*
 * Drives the configuration reader with literal lines and texts, and once with a file on disk, then
 * checks what came out: the settings, the calls of the door's hook, the problems named and the
 * custom drop file's caller data. A test builds a Reading, which ties a fresh KitSettings to a
 * ConfigReading, lets the reader work on it and looks at both afterwards. The hook's calls go to
 * one list shared by the tests. Building a Reading empties that list, so it tells of the newest
 * Reading alone.
 */
#include "kit/config_file.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "platform/testing/temp_dir.h"

namespace {

// Kept outside Reading because record_hook is a plain function that is given the keyword and value
// but no Reading.
std::vector<std::pair<std::string, std::string>> hook_calls;
void record_hook(const char* keyword, const char* value) {
  hook_calls.emplace_back(keyword, value);
}

// The inner ConfigReading points at the settings beside it, so a copied Reading would still write
// into the original's settings. Weekday 1 is Monday, as the days are counted from Sunday at 0.
struct Reading {
  KitSettings settings;
  ConfigReading reading;
  explicit Reading(int weekday = 1) {
    // Calls of an earlier Reading are lost here; check them before building a second one in the
    // same test.
    hook_calls.clear();
    reading.settings = &settings;
    reading.hook = record_hook;
    reading.weekday = weekday;
    // A fixed directory lets the DoorDir case check what remembered_dir receives.
    reading.current_dir = "/start";
  }
};

TEST(ConfigFile, LinesReachTheHookAsTheyAreRead) {
  Reading r;
  // Eight lines give six calls: the comment line and the blank line give none. Keywords arrive in
  // upper case, a comment after the value and the blanks around it are gone, but blanks inside the
  // value stay, as in "Jane   Doe". The last line counts without its newline.
  config_apply_text(r.reading,
                    "; a comment line\r\n"
                    "   \t  \r\n"
                    "allowadd No ; callers may not add\r\n"
                    "  ViewUnanswered   Yes please  \t\r\n"
                    "SysopName  Jane   Doe   \n"
                    "DisableLogging No\n"
                    "EmptyValue\n"
                    "Tail without newline");
  std::vector<std::pair<std::string, std::string>> expected = {
      {"ALLOWADD", "No"},          {"VIEWUNANSWERED", "Yes please"},
      {"SYSOPNAME", "Jane   Doe"}, {"DISABLELOGGING", "No"},
      {"EMPTYVALUE", ""},          {"TAIL", "without newline"}};
  EXPECT_EQ(hook_calls, expected);
  EXPECT_EQ(r.settings.sysop_name, "Jane   Doe");
  EXPECT_TRUE(r.settings.disable_logging) << "a flag ignores its value, even No";
}

TEST(ConfigFile, KeywordsOfTheKit) {
  struct Case {
    const char* line;
    // A plain function pointer is enough because the lambdas capture nothing. "InactivityTimeout
    // 0" expects 200, the setting's value before any line is applied, since a zero is not stored.
    // Bright adds 8 to a colour, so yellow 6 becomes 14, and bright white on blue is 15 + 1 * 16 =
    // 0x1F.
    bool (*check)(const KitSettings&);
  } cases[] = {
      {"Node 7", [](const KitSettings& s) { return s.node == 7; }},
      {"BBSDir /bbs/node1", [](const KitSettings& s) { return s.bbs_dir == "/bbs/node1"; }},
      {"InactivityTimeout 0", [](const KitSettings& s) { return s.inactivity_timeout == 200; }},
      {"InactivityTimeout 90", [](const KitSettings& s) { return s.inactivity_timeout == 90; }},
      {"PageDuration 5", [](const KitSettings& s) { return s.page_duration == 5; }},
      {"ChatUserColour bright yellow",
       [](const KitSettings& s) { return s.chat_user_colour == 14; }},
      {"chatusercolour yellow", [](const KitSettings& s) { return s.chat_user_colour == 6; }},
      {"PagePromptColour BRIGHT WHITE BLUE",
       [](const KitSettings& s) { return s.page_prompt_colour == 0x1F; }},
      {"MaximumDoorTime 30", [](const KitSettings& s) { return s.maximum_door_time == 30; }},
      {"PortAddress 3F8", [](const KitSettings& s) { return s.port_address == 0x3F8; }},
      {"LocalMode", [](const KitSettings& s) { return s.local_mode; }},
      {"SendUTF8", [](const KitSettings& s) { return s.send_utf8; }},
      {"DoorDir C:\\DOORS\\VOTE\\",
       [](const KitSettings& s) {
         return s.door_dir == "C:\\DOORS\\VOTE" && s.remembered_dir == "/start";
       }},
      {"DoorDir C:\\", [](const KitSettings& s) { return s.door_dir == "C:\\"; }},
      {"SystemName "
       "A very long BBS name that is longer than thirty-nine",
       [](const KitSettings& s) { return s.system_name.size() == 39; }},
      {"LogFileName other.log",
       [](const KitSettings& s) { return s.log_file_name == "other.log"; }},
  };
  for (const Case& c : cases) {
    // A new Reading for each case keeps one line's setting from satisfying the check of another.
    Reading r;
    config_apply_line(r.reading, c.line);
    EXPECT_TRUE(c.check(r.settings)) << c.line;
  }
}

TEST(ConfigFile, OnlyTodaysPagingHoursCount) {
  Reading monday(1);
  // 8:00 is 8 * 60 = 480 and 22:30 is 22 * 60 + 30 = 1350. Tuesday's line comes last, so if the
  // day were not looked at it would leave 60 and 120.
  config_apply_text(monday.reading, "MondayPagingHours 8:00 22:30\nTuesdayPagingHours 1:00 2:00\n");
  EXPECT_EQ(monday.settings.paging_start, 480);
  EXPECT_EQ(monday.settings.paging_end, 1350);
  Reading sunday(0);
  config_apply_text(sunday.reading, "MondayPagingHours 8:00 22:30\n");
  EXPECT_FALSE(sunday.settings.paging_hours_set);
}

TEST(ConfigFile, LaterLinesWinAndLongLinesSplitAt256) {
  Reading r;
  config_apply_text(r.reading, "PageDuration 5\nPageDuration 9\n");
  EXPECT_EQ(r.settings.page_duration, 9);

  Reading split;
  // "SysopName " has 10 characters and 246 more make 256, so "Node" begins exactly where the line
  // is split.
  std::string line = "SysopName " + std::string(246, 'x') + "Node 12 more";
  ASSERT_EQ(line.substr(256, 4), "Node");
  config_apply_text(split.reading, line + "\r\n");
  EXPECT_EQ(split.settings.node, 12) << "the piece after 256 characters is a line of its own";
  ASSERT_EQ(hook_calls.size(), 2u);
  EXPECT_EQ(hook_calls[1], std::make_pair(std::string("NODE"), std::string("12 more")));
}

TEST(ConfigFile, KeywordIsItsFirst32Characters) {
  Reading r;
  // The keyword has 4 + 40 = 44 characters; 32 of them remain, which is NODE and 28 times Q.
  config_apply_line(r.reading, std::string("Node") + std::string(40, 'Q') + " 5");
  ASSERT_EQ(hook_calls.size(), 1u);
  EXPECT_EQ(hook_calls[0].first, "NODE" + std::string(28, 'Q'));
}

TEST(ConfigFile, CustomDropFileLayout) {
  Reading r;
  r.reading.open_custom = [](const std::string& name,
                             const KitSettings&) -> std::optional<std::string> {
    if (name != "CALLER.TXT") return std::nullopt;
    return std::string("jOHN\r\nsMITH\r\n1:30\r\nYes\r\n50\r\nwhatever\r\n");
  };
  // The file has six lines and seven types ask for one. "1:30" gives 1 * 60 + 30 = 90 minutes.
  // NoSuchType uses up "whatever" without storing it, so the last Security finds no line and 50
  // stays.
  config_apply_text(r.reading,
                    "CustomFileName CALLER.TXT\n"
                    "CustomFileLine UserFirstName\n"
                    "CustomFileLine userlastname\n"
                    "CustomFileLine MinutesLeft\n"
                    "CustomFileLine AVATAR\n"
                    "CustomFileLine Security\n"
                    "CustomFileLine NoSuchType\n"
                    "CustomFileLine Security\n");  // past the end: nothing
  ASSERT_TRUE(r.reading.custom.used);
  const DropInfo& d = r.reading.custom.info;
  EXPECT_EQ(d.caller_name, "John Smith");
  EXPECT_EQ(d.minutes_left, 90);
  EXPECT_TRUE(d.avatar);
  EXPECT_TRUE(d.ansi) << "custom callers start with ANSI on";
  EXPECT_EQ(d.security, 50);
  // No line names the screen length or the city, so these two are the starting values.
  EXPECT_EQ(d.screen_length, 23);
  EXPECT_EQ(d.location, "Unknown Location");
}

TEST(ConfigFile, CustomFileIgnoredInLocalModeOrWhenMissing) {
  Reading local;
  // The callback would deliver a file, so an unused custom shows that force_local is asked first.
  local.reading.force_local = true;
  local.reading.open_custom = [](const std::string&, const KitSettings&) {
    return std::optional<std::string>("x\n");
  };
  config_apply_line(local.reading, "CustomFileName X");
  EXPECT_FALSE(local.reading.custom.used);

  Reading missing;
  missing.reading.open_custom = [](const std::string&, const KitSettings&) {
    return std::optional<std::string>();
  };
  // Only the first line is named: with no file open, the CustomFileLine after it does nothing and
  // is not reported.
  config_apply_text(missing.reading, "CustomFileName X\nCustomFileLine UserName\n");
  ASSERT_EQ(missing.reading.problems.size(), 1u);
  EXPECT_EQ(missing.reading.problems[0].line, 1);
  EXPECT_NE(missing.reading.problems[0].what.find("no custom drop file"), std::string::npos);
  EXPECT_FALSE(missing.reading.custom.used);
}

// Every line that is not read as it was likely meant is named with its line
// number, and still applied as the rules say; sound lines are not named.
TEST(ConfigFile, LinesNotReadAsMeantAreNamed) {
  struct Case {
    const char* line;
    const char* what;  // "" for a sound line
  } cases[] = {
      {"PageDuration abc", "\"abc\" is not a number; read as 0"},
      {"PageDuration 15s", "\"15s\" is not a number; read as 15"},
      {"Node", "no number given; read as 0"},
      {"PortAddress 0x3F8", "is not a hexadecimal number; read as 0"},
      {"MondayPagingHours 8 to 22", "is not two times"},
      {"TuesdayPagingHours 8:00 22:30", ""},
      {"DisableLogging No", "takes no value: \"No\" is ignored and the setting is on"},
      {"ChatUserColour bright purple", "\"purple\" is no colour word; skipped"},
      {"ChatUserColour bright yellow on blue", ""},
      {"Personality Fancy", "is none of Default"},
      {"CallerLine serial", "is none of STDIO, SOCKET, AUTO"},
      {"SysopName", "no name given; no caller has the sysop's rights by name"},
      {"SystemName The Longest Bulletin Board Name Ever Written", "longer than 39"},
      {"BBSDir", "no value given"},
      {"PagDuration 15", "unknown keyword; the line is ignored"},
      {"PageDuration 15", ""},
  };
  for (const Case& c : cases) {
    Reading r;
    // The comment line in front puts the tested line at number 2, which shows that lines without a
    // keyword are counted too.
    config_apply_text(r.reading, std::string("; first line\r\n") + c.line + "\r\n");
    if (!*c.what) {
      // The message is built only when the check fails, so problems[0] is not touched while the
      // list is empty.
      EXPECT_TRUE(r.reading.problems.empty()) << c.line << ": " << r.reading.problems[0].what;
      continue;
    }
    // Must be an ASSERT, as the checks below index the first problem.
    ASSERT_EQ(r.reading.problems.size(), 1u) << c.line;
    EXPECT_EQ(r.reading.problems[0].line, 2) << c.line;
    EXPECT_EQ(r.reading.problems[0].text, c.line);
    EXPECT_NE(r.reading.problems[0].what.find(c.what), std::string::npos)
        << c.line << ": " << r.reading.problems[0].what;
  }
  Reading applied;
  config_apply_text(applied.reading, "PageDuration abc\n");
  EXPECT_EQ(applied.settings.page_duration, 0) << "applied as the kit reads it";
}

// The door judges the keywords the kit lacks.
TEST(ConfigFile, TheDoorJudgesItsOwnKeywords) {
  Reading r;
  // The answer has three meanings: nullptr for a keyword the door does not know, an empty text for
  // a sound value, and otherwise the problem to report. "AllowAd" gets nullptr and so ends up as
  // an unknown keyword.
  r.reading.check = [](const char* keyword, const char* value) -> const char* {
    if (std::string(keyword) != "ALLOWADD") return nullptr;
    return std::string(value) == "Yes" ? "" : "neither Yes nor No";
  };
  config_apply_text(r.reading, "AllowAdd Yes\nAllowAdd Y\nAllowAd Yes\n");
  ASSERT_EQ(r.reading.problems.size(), 2u);
  EXPECT_EQ(r.reading.problems[0].line, 2);
  EXPECT_EQ(r.reading.problems[0].what, "neither Yes nor No");
  EXPECT_EQ(r.reading.problems[1].line, 3);
  EXPECT_EQ(r.reading.problems[1].what, "unknown keyword; the line is ignored");
}

TEST(ConfigFile, ReadFromDiskWithTheBareNameFallback) {
  TestTempDir dir;
  dir.write("Tallybox.CFG", "Node 3\r\n\x1aNode 4\r\n");
  std::string cwd = std::filesystem::current_path();
  // The current directory belongs to the whole process, so it is put back at the end. The checks
  // in between are EXPECTs, which let a failing test still reach that line.
  std::filesystem::current_path(dir.path);
  Reading r;
  int error = 0;
  // The named directory does not exist here; the file is found by its bare name in the current
  // directory.
  EXPECT_EQ(config_read_file("C:\\ELSEWHERE\\Tallybox.CFG", r.reading, error), OrdinaryRead::read);
  EXPECT_EQ(r.settings.node, 3) << "a ^Z ends the text";
  Reading none;
  EXPECT_EQ(config_read_file("missing.cfg", none.reading, error), OrdinaryRead::missing);
  std::filesystem::current_path(cwd);
}

}  // namespace
