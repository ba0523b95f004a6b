// kit_page_sysop through a whole call with a scripted clock.
#include <gtest/gtest.h>

#include "kit/kit_test_call.h"

namespace {

std::string page(TestCall& call, const std::string& config, int page_mode = 2) {
  call.dir.write("door32.sys", "0\n-1\n38400\nTest BBS\n1\nJoe Caller\nJ\n10\n30\n0\n1\n");
  call.config(config);
  call.log_to("TALLY001.LOG");
  call.line.carrier_lost_at_end = false;
  kit_run_call([&] {
    kit_init();
    door_control.page_mode = static_cast<std::uint8_t>(page_mode);
    kit_page_sysop();
    kit_exit(0, false);
  });
  return call.sent();
}

bool logged(const TestCall& call, const std::string& text) {
  return call.dir.read("TALLY001.LOG").find(text) != std::string::npos;
}

TEST(Paging, WithinTheHoursTheSysopIsPagedForPageDuration) {
  TestCall call;
  call.line.keys = "I need help\r";
  // The call is on a Monday at 21:05.
  std::string sent = page(call, "MondayPagingHours 8:00 22:00\nPageDuration 5\n");
  EXPECT_NE(sent.find("I need help\n\rPaging system operator.....\n\r"), std::string::npos) << sent;
  EXPECT_NE(sent.find("does not appear to be available"), std::string::npos);
  EXPECT_TRUE(logged(call, "User paging system operator\r\n"));
  EXPECT_TRUE(logged(call, "Reason for chat: I need help\r\n"));
  EXPECT_EQ(std::count(call.line.console.begin(), call.line.console.end(), '\a'), 5);
}

TEST(Paging, OutsideTheHoursOrSwitchedOffNobodyIsPaged) {
  struct Case {
    const char* config;
    int page_mode;
  } cases[] = {
      {"MondayPagingHours 8:00 21:00\n", 2},
      {"MondayPagingHours 22:00 6:00\n", 2},
      {"", 0},
  };
  for (const Case& c : cases) {
    TestCall call;
    call.line.keys = "why\r";
    std::string sent = page(call, c.config, c.page_mode);
    EXPECT_NE(sent.find("not available for chat at this time"), std::string::npos) << c.config;
    EXPECT_FALSE(logged(call, "User paging system operator")) << c.config;
  }
  TestCall always;
  always.line.keys = "why\r";
  page(always, "MondayPagingHours 8:00 21:00\n", 1);
  EXPECT_TRUE(logged(always, "User paging system operator")) << "page_mode 1 ignores the hours";

  TestCall overnight;
  overnight.line.keys = "why\r";
  page(overnight, "MondayPagingHours 20:00 2:00\n");
  EXPECT_TRUE(logged(overnight, "User paging system operator")) << "hours past midnight";
}

TEST(Paging, AnEmptyReasonPagesNobody) {
  TestCall call;
  call.line.keys = "\r";
  page(call, "");
  EXPECT_FALSE(logged(call, "User paging system operator"));
}

}  // namespace
