/*
 * Checks the message boxes and the debug log by what the user would get: title, text, buttons and
 * the state left behind. The test platform records each box and answers it at once from answers
 * queued beforehand, so an answer has to be queued before the call that asks. The box tests start
 * from a reset platform and fresh program state, which keeps flags and boxes of one test out of
 * the next.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include "support/program.h"

namespace {

class Boxes : public testing::Test {
 protected:
  void SetUp() override {
    plat::test::Reset(2000);
    omSystem::InitState();
  }
  // At least one box must have been shown before this is called, because back() on an empty list
  // is undefined.
  const plat::test::ShownBox& Last() { return plat::test::MessageBoxes().back(); }
};

}  // namespace

TEST_F(Boxes, ErrorReportShowsLocationAndMessageAndSetsTheFlag) {
  const int32_t beeps = plat::test::BeepCount();
  EXPECT_EQ(ReportError("omSystem::SetWait", "ウェイトNoが範囲外です", 0), 0);
  ASSERT_EQ(plat::test::MessageBoxes().size(), 1u);
  EXPECT_EQ(Last().title, "エラー発生");
  EXPECT_EQ(Last().text, "omSystem::SetWait : ウェイトNoが範囲外です");
  EXPECT_EQ(Last().flags, win::MB_OK | win::MB_ICONEXCLAMATION | win::MB_SYSTEMMODAL);
  EXPECT_EQ(plat::test::BeepCount(), beeps + 1);
  EXPECT_EQ(omSystem::HasError(), 1);
  EXPECT_EQ(AppState.MessageBoxOpen, 0);
}

TEST_F(Boxes, MessageIsAWarningBoxThatResetsTheFrameClock) {
  AppState.CursorVisible = 0;
  // The stale tick and frame time must both be replaced, so that the time a box stays open is not
  // taken for one very long frame.
  FrameState.LastTick = 100;
  FrameState.FrameSeconds = 0.5f;
  omSystem::Message("%d blocks", 12);
  EXPECT_EQ(Last().title, "メッセージ");
  EXPECT_EQ(Last().text, "12 blocks\r\n");
  EXPECT_EQ(Last().flags, win::MB_OK | win::MB_ICONEXCLAMATION | win::MB_SYSTEMMODAL);
  EXPECT_EQ(AppState.CursorVisible, 1);
  EXPECT_EQ(FrameState.FrameSeconds, 0.0f);
  EXPECT_EQ(FrameState.LastTick, win::timeGetTime());
  EXPECT_EQ(omSystem::HasError(), 0);
}

TEST_F(Boxes, AskIsYesOnlyWhenTheUserSaysYes) {
  plat::test::AnswerNextMessageBox(win::IDYES);
  EXPECT_EQ(omSystem::Ask("Quit?"), 1);
  EXPECT_EQ(Last().flags, win::MB_YESNO | win::MB_ICONQUESTION);
  plat::test::AnswerNextMessageBox(win::IDNO);
  EXPECT_EQ(omSystem::Ask("Quit?"), 0);
  // No answer was queued for this call; the two above are used up.
  EXPECT_EQ(omSystem::Ask("Quit?"), 0) << "an unanswered box counts as No";
}

TEST_F(Boxes, LongTextsAreCutToTheBoxBufferOnACharacterBoundary) {
  const std::string longJapanese(200, 'a');  // single-byte
  std::string dbcs;
  for (int i = 0; i < 200; ++i) dbcs += "表";
  omSystem::Message("%s", dbcs.c_str());
  // The 400 bytes are cut to 128 whole characters, 256 bytes, and the line end adds two.
  EXPECT_EQ(Last().text.size(), 256u + 2) << "258 bytes of text could split a character";
  EXPECT_TRUE(Last().text.ends_with("表\r\n"));
  ReportError(dbcs.c_str(), longJapanese.c_str(), 0);
  // 129 characters make 258 bytes. The one byte left takes the space that opens the separator.
  EXPECT_EQ(Last().text.size(), 259u);
  EXPECT_TRUE(Last().text.ends_with("表 ")) << "the location is cut whole, then what fits of the rest";
  ReportError("omDraw::LoadObject", dbcs.c_str(), 0);
  // The location and separator take 21 bytes, which leaves 238 of the 259, room for at most 119
  // double-byte characters.
  EXPECT_LE(Last().text.size(), 259u);
  EXPECT_TRUE(Last().text.starts_with("omDraw::LoadObject : 表"));
}

TEST_F(Boxes, InFullscreenTheCursorShowsForMessagesButNotForErrors) {
  testgame::FreshGame();
  // Both start as the opposite of what is expected, so the test fails if the action never runs.
  bool duringError = true, duringMessage = false;
  testgame::RunFrames(2, {{1, [&] {
                              ScreenState.Fullscreen = 1;
                              // The error has to come first, because the message turns the cursor
                              // on.
                              ReportError("x", "y", 0);
                              duringError = plat::test::CursorVisible();
                              omSystem::Message("hello");
                              duringMessage = plat::test::CursorVisible();
                              ScreenState.Fullscreen = 0;
                            }}});
  EXPECT_FALSE(duringError);
  EXPECT_TRUE(duringMessage);
}

TEST(DebugLog, AppendsOneLinePerCallToDebugTxtInTheCurrentDirectory) {
  testgame::TempDir dir;
  char previous[4096];
  ASSERT_NE(getcwd(previous, sizeof previous), nullptr);
  ASSERT_EQ(chdir(dir.path().c_str()), 0);
  testgame::WriteFile(dir.File("DEBUG.TXT"), "earlier\n");
  omSystem::DebugLog("score %d", 10);
  omSystem::DebugLog("%s", "表示");
  const std::string log = testgame::ReadFile(dir.File("DEBUG.TXT"));
  // The working directory belongs to the whole process, so it is restored before the result is
  // judged.
  ASSERT_EQ(chdir(previous), 0);
  EXPECT_EQ(log, "earlier\nscore 10\n表示\n");
}
