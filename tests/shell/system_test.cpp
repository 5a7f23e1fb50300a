/*
 * Checks the system calls around the program's folders, settings files, colour depth, date and
 * mouse. Settings follow a path of several steps: a file in the Windows directory names a data
 * root, LoadDataRoot stores it in the global state, ExeDirectory(1) joins it with the name of the
 * program's own folder, and the load and save calls use that result. ExeDirectory(0) stays the
 * program's real folder throughout. A test that needs redirection therefore has to write the root
 * file and load it before it saves anything.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "om/om.h"
#include <filesystem>

#include "kernel/host_system.h"
#include "plat/paths.h"
#include "plat/platform.h"
#include "plat/test.h"
#include "support/test_game.h"

namespace {

// Keeps the last separator. For a path without one, find_last_of gives npos, adding 1 wraps to 0,
// and the result is empty.
std::string BinaryDirectory() {
  const std::string path = plat::host::ProgramFile();
  return path.substr(0, path.find_last_of("/\\") + 1);
}

// Gives each test its own Windows directory and a second folder for data. The environment variable
// outlives the test, but SetUp points it at the new directory each time.
class SystemQueries : public testing::Test {
 protected:
  void SetUp() override {
    plat::test::Reset(1000);
    omSystem::InitState();
    setenv("OM_WINDOWS_DIR", windows.path().c_str(), 1);
  }
  testgame::TempDir windows;
  testgame::TempDir data;
};

}  // namespace

TEST_F(SystemQueries, ExeDirectoryIsTheProgramsDirectoryWithATrailingBackslash) {
  EXPECT_EQ(std::string(ExeDirectory(0)), plat::ToWindowsPath(BinaryDirectory()));
  EXPECT_EQ(std::string(ExeDirectory(1)), std::string(ExeDirectory(0))) << "no data root: no redirection";
}

TEST_F(SystemQueries, DataRootRedirectsSettingsToTheProgramsFolderUnderTheRoot) {
  // The trailing backslash and the line end must both go, or joining the folder name would double
  // the separator.
  testgame::WriteFile(windows.File("root.txt"), "D:\\Data\\\n");
  omSystem::LoadDataRoot("root.txt");
  EXPECT_STREQ(AppState.DataRoot, "D:\\Data");
  const std::string exe = ExeDirectory(0);
  // The search starts before the trailing backslash, so it finds the one in front of the last
  // folder. For "\x\bin\" it starts at index 5, finds index 2 and leaves "bin\".
  const std::string own = exe.substr(exe.rfind('\\', exe.size() - 2) + 1);
  EXPECT_EQ(std::string(ExeDirectory(1)), "D:\\Data\\" + own);
}

TEST_F(SystemQueries, AThreeLetterWindowsDirectoryThatIsNoDriveRootGetsItsSeparator) {
  // "abc" (relative to the current directory) is three bytes long like "C:\", but is no drive root.
  char old[4096];
  ASSERT_NE(getcwd(old, sizeof old), nullptr);
  ASSERT_EQ(chdir(data.path().c_str()), 0);
  ASSERT_EQ(mkdir("abc", 0700), 0);
  testgame::WriteFile(data.File("abc/root.txt"), "E:\\Games\n");
  // Without an added separator the file would be looked for as "abcroot.txt".
  setenv("OM_WINDOWS_DIR", "abc", 1);
  omSystem::LoadDataRoot("root.txt");
  EXPECT_STREQ(AppState.DataRoot, "E:\\Games");
  ASSERT_EQ(chdir(old), 0);
}

TEST_F(SystemQueries, AMissingDataRootFileMeansNoRedirection) {
  // An old value must be cleared by the failed load, not kept.
  std::strcpy(AppState.DataRoot, "stale");
  omSystem::LoadDataRoot("no-such-file.txt");
  EXPECT_STREQ(AppState.DataRoot, "");
}

TEST_F(SystemQueries, SettingsAreOneNumberWithoutALineEnd) {
  const std::string exe = ExeDirectory(0);
  const std::string own = exe.substr(exe.rfind('\\', exe.size() - 2) + 1, std::string::npos);
  const std::string ownHost = own.substr(0, own.size() - 1);
  // The folder under the data root has to exist already, because a save that cannot open its file
  // does nothing and reports no error.
  ASSERT_EQ(mkdir(data.File(ownHost).c_str(), 0700), 0);
  testgame::WriteFile(windows.File("root.txt"), plat::ToWindowsPath(data.path()) + "\n");
  omSystem::LoadDataRoot("root.txt");

  omSystem::SaveNumber("score.dat", -5);
  EXPECT_EQ(testgame::ReadFile(data.File(ownHost + "/score.dat")), "-5");
  EXPECT_EQ(omSystem::LoadNumber("score.dat"), -5);
  EXPECT_EQ(omSystem::LoadNumber("SCORE.DAT"), -5) << "names match without regard to case";
  EXPECT_EQ(omSystem::SaveValue("level.dat", 12), 0);
  EXPECT_EQ(omSystem::LoadValue("level.dat"), 12);
  EXPECT_EQ(omSystem::LoadValue("missing.dat"), 0);
  testgame::WriteFile(data.File(ownHost + "/junk.dat"), "abc");
  // Text that is no number reads as 0, the same as a missing file, so callers cannot tell these
  // from a stored 0.
  EXPECT_EQ(omSystem::LoadValue("junk.dat"), 0);
  EXPECT_EQ(omSystem::SaveValue("no-such-dir\\x.dat", 1), 0) << "a file that cannot be opened is skipped";
}

TEST_F(SystemQueries, OverlongNamesAndPathsAreCutNotOverrun) {
  const std::string longName(600, 'n');
  testgame::WriteFile(windows.File("root.txt"), std::string(400, 'r') + "\n");
  omSystem::LoadDataRoot("root.txt");
  // 400 characters are cut to 255.
  EXPECT_EQ(std::strlen(AppState.DataRoot), 255u);
  EXPECT_LE(std::strlen(ExeDirectory(1)), 255u);
  omSystem::SaveNumber(longName.c_str(), 1);
  // The save leaves nothing that can be read back, and the load then gives 0.
  EXPECT_EQ(omSystem::LoadNumber(longName.c_str()), 0);
  // Nothing is expected of the result here; the call only has to cope with the length.
  omSystem::LoadDataRoot(longName.c_str());
}

TEST_F(SystemQueries, ColourDepthCheckPassesInFullscreenOrOnADeepEnoughDesktop) {
  ScreenState.ColorBits = 16;
  ScreenState.Fullscreen = 0;
  EXPECT_EQ(omSystem::CheckColorDepth(""), 1);  // the desktop has 16 bits
  ScreenState.ColorBits = 32;
  ScreenState.Fullscreen = 1;
  EXPECT_EQ(omSystem::CheckColorDepth(""), 1);
  ScreenState.ColorBits = 15;  // no level: nothing to check
  ScreenState.Fullscreen = 0;
  EXPECT_EQ(omSystem::CheckColorDepth(""), 1);
  // None of the three calls may have shown a box.
  EXPECT_TRUE(plat::test::MessageBoxes().empty());
}

TEST_F(SystemQueries, ColourDepthCheckOffersFullscreenAndRemembersTheChoice) {
  const std::string exe = ExeDirectory(0);
  testgame::WriteFile(windows.File("root.txt"), plat::ToWindowsPath(data.path()) + "\n");
  const std::string own = exe.substr(exe.rfind('\\', exe.size() - 2) + 1);
  ASSERT_EQ(mkdir(data.File(own.substr(0, own.size() - 1)).c_str(), 0700), 0);
  omSystem::LoadDataRoot("root.txt");

  ScreenState.ColorBits = 32;
  ScreenState.Fullscreen = 0;
  // Answers are used in the order they are queued: OK for the warning, then Yes for the question
  // about fullscreen.
  plat::test::AnswerNextMessageBox(win::IDOK);
  plat::test::AnswerNextMessageBox(win::IDYES);
  EXPECT_EQ(omSystem::CheckColorDepth("mode.dat"), 1);
  const auto& boxes = plat::test::MessageBoxes();
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[0].text,
            "　ウィンドウ状態で実行しようとしていますが、画面が65536色以下に設定されています。\n"
            "正しく動作させるには、1670万色以上に設定するか、フルスクリーンで実行させて下さい。\r\n");
  EXPECT_EQ(boxes[1].text, "フルスクリーンに設定し直しますか？\r\n");
  EXPECT_EQ(ScreenState.Fullscreen, 1);
  // The choice is stored as the number 1 through the same settings path, which is why the data
  // folder was prepared above.
  EXPECT_EQ(omSystem::LoadNumber("mode.dat"), 1);
  EXPECT_EQ(AppState.ShutdownDone, 0);
}

TEST_F(SystemQueries, ColourDepthCheckShutsDownWhenFullscreenIsRefusedOrNotOffered) {
  struct Case {
    const char* settings;
    int32_t answer;
    size_t boxes;
    int32_t result;
  };
  // With "*" the question is asked: No shuts the program down with result 0, Yes goes on with
  // result 1. With an empty name only the warning appears, and the program shuts down without an
  // offer.
  for (const Case c : {Case{"*", win::IDNO, 2, 0}, Case{"", 0, 1, 0}, Case{"*", win::IDYES, 2, 1}}) {
    // Each case starts from a fresh state, so boxes and the shutdown flag of the case before do
    // not count.
    plat::test::Reset(1000);
    omSystem::InitState();
    ScreenState.ColorBits = 32;
    ScreenState.Fullscreen = 0;
    if (c.answer) {
      plat::test::AnswerNextMessageBox(win::IDOK);
      plat::test::AnswerNextMessageBox(c.answer);
    }
    EXPECT_EQ(omSystem::CheckColorDepth(c.settings), c.result) << c.settings << c.answer;
    EXPECT_EQ(plat::test::MessageBoxes().size(), c.boxes);
    EXPECT_EQ(AppState.ShutdownDone, c.result ? 0 : 1);
    if (c.boxes == 2 && c.settings[0] == '*') {
      EXPECT_EQ(plat::test::MessageBoxes()[1].text, "フルスクリーンに切り換えますか？\r\n");
    }
  }
}

TEST_F(SystemQueries, DateTimeAndVersion) {
  int32_t y = 0, mo = 0, d = 0, h = -1, mi = -1, s = -1;
  // Filled with ones so that the terminator checked below must have been written by the call.
  char weekday[3] = {1, 1, 1};
  omSystem::GetDate(&y, &mo, &d, weekday);
  omSystem::GetTime(&h, &mi, &s);
  EXPECT_GE(y, 2024);
  EXPECT_TRUE(mo >= 1 && mo <= 12 && d >= 1 && d <= 31 && h >= 0 && h < 24 && mi >= 0 && s >= 0);
  EXPECT_EQ(weekday[2], '\0');
  const std::string day(weekday, 2);
  // The weekday is one double-byte character, two bytes, and has to be among the seven listed.
  EXPECT_NE(std::string("日月火水木金土").find(day), std::string::npos);
  EXPECT_EQ(omSystem::GetOsVersion(), 10000);
  EXPECT_GT(omSystem::GetFreeMemory(), 0u);
  EXPECT_EQ(omSystem::GetDisplayBits(), 16);
}

TEST_F(SystemQueries, SetMousePosIsInClientCoordinates) {
  AppState.WindowX = 100;
  AppState.WindowY = -20;
  omSystem::SetMousePos(5, 6);
  win::POINT p;
  win::GetCursorPos(&p);
  // The window origin is added: 100 + 5 and -20 + 6. A negative result is valid on the screen.
  EXPECT_EQ(p, (win::POINT{105, -14}));
}

// A program installed where it cannot write keeps its settings in the user's
// data folder, under its folder's name; a data root still wins; the program's
// own files are read from its folder as before.
TEST_F(SystemQueries, SettingsOfAProgramInAReadOnlyFolderGoToTheUserDataFolder) {
  // Hides the fixture's folder of the same name for the rest of this test.
  testgame::TempDir data;
  const char* oldXdg = std::getenv("XDG_DATA_HOME");
  // Copied at once, because setenv may invalidate the pointer that getenv returned.
  const std::string savedXdg = oldXdg ? oldXdg : "";
  setenv("XDG_DATA_HOME", data.path().c_str(), 1);
  const std::string installed = data.path() + "/usr/lib/Blocks";  // never made: no one can write there
  plat::SetProgramDirectory(installed);
  EXPECT_EQ(plat::ToHostPath(ExeDirectory(0)), installed + "/");
  // The user's folder is followed by "om" and the last part of the installed path.
  EXPECT_EQ(plat::ToHostPath(ExeDirectory(1)), data.path() + "/om/Blocks/");
  omSystem::SaveNumber("score.dat", 42);
  EXPECT_EQ(testgame::ReadFile(data.path() + "/om/Blocks/score.dat"), "42");
  EXPECT_EQ(omSystem::LoadNumber("score.dat"), 42);

  testgame::WriteFile(windows.File("root.txt"), data.path() + "/elsewhere\n");
  omSystem::LoadDataRoot("root.txt");
  // The root wins although its folder was never made.
  EXPECT_EQ(plat::ToHostPath(ExeDirectory(1)), data.path() + "/elsewhere/Blocks/");

  // A folder the program may write keeps its settings beside it.
  AppState.DataRoot[0] = '\0';
  const std::string writable = data.path() + "/games/Blocks";
  std::filesystem::create_directories(writable);
  plat::SetProgramDirectory(writable);
  EXPECT_STREQ(std::string(ExeDirectory(1)).c_str(), std::string(ExeDirectory(0)).c_str());
  plat::SetProgramDirectory("");
  // The old pointer is tested only for null; the value comes from the copy. A variable that was
  // not set before is removed, because an empty one is not the same.
  if (oldXdg) setenv("XDG_DATA_HOME", savedXdg.c_str(), 1);
  else unsetenv("XDG_DATA_HOME");
}
