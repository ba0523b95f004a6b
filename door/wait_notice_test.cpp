// A caller whose door waits for a held booth file is told so.
#include "door/wait_notice.h"

#include "door/testing/door_call.h"
#include "platform/dos_file.h"

namespace {

class WaitNoticeTest : public DoorCall {};

TEST_F(WaitNoticeTest, ACallerWaitingForAHeldBoothFileIsToldOnce) {
  write_drop_file(DropCaller{});
  write_booths({make_booth("Question 1?", {"Yes", "No"})});
  // Another open of the file (this process's own counts: the lock is per
  // open) holds it for the whole call; the scripted clock runs the 20 s.
  DosFile holder;
  ASSERT_EQ(dos_open(booth_file(), "r+b", holder), DosStatus::ok);
  const CallResult call = play("\rV\rQ");
  dos_close(holder);
  const std::string shown = call.sent;
  const std::size_t notice = shown.find(WaitNoticeText);
  ASSERT_NE(notice, std::string::npos) << shown;
  EXPECT_EQ(shown.find(WaitNoticeText, notice + 1), std::string::npos) << "told once per wait";
  const auto texts = log_texts();
  EXPECT_NE(
      std::find(texts.begin(), texts.end(), "Waiting for a data file held by another program"),
      texts.end());
}

TEST_F(WaitNoticeTest, AFreeBoothFileGivesNoNotice) {
  write_drop_file(DropCaller{});
  write_booths({make_booth("Question 1?", {"Yes", "No"})});
  const CallResult call = play("\rV\rQ");
  EXPECT_EQ(call.sent.find(WaitNoticeText), std::string::npos);
}

}  // namespace
