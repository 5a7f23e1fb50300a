// Every reader of a data file opens only regular files: a FIFO in place of a
// picture, pack, WAV, MIDI or settings file would hold open() until someone
// writes to it, so start-up would hang. Each refuses it at once, and the
// loaders that report a file say which path is not a regular file.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <filesystem>
#include <functional>
#include <string>

#include "display/display_fixture.h"
#include "om/om.h"

namespace {

class RegularFiles : public displaytest::DisplayTest {};

TEST_F(RegularFiles, AFifoOrAFolderInPlaceOfADataFileIsRefusedAndNamed) {
  Start(32);
  ASSERT_EQ(SoundDevice.SoundEnabled, 1);
  struct Case {
    const char* file;
    std::function<bool(const std::string&)> load;  // true when the load failed as it should
    bool named;  // the report names the path
  };
  const Case cases[] = {
      {"pic.bmp", [](const std::string& n) { return omDraw::LoadObject(n.c_str(), 2) == 0; }, true},
      {"swap.bmp", [](const std::string& n) { return omDraw::SwapObject(n.c_str(), 9, 2) == 0; }, true},
      {"pics.pak",
       [](const std::string& n) {
         omDraw::SetPackFile(n.c_str());
         return omDraw::LoadPack("A.BMP", 2) == 0;
       },
       true},
      {"beep.wav", [](const std::string& n) { return omSound::LoadObject(n.c_str(), 1) == -1; }, true},
      {"sounds.pak",
       [](const std::string& n) {
         omSound::SetPack(n.c_str());
         return omSound::LoadPack("A.WAV", 1) == -1;
       },
       true},
      {"stream.pak",
       [](const std::string& n) {
         omSound::SetPack(n.c_str());
         return omSound::LoadStream("A.WAV", 0) == -1;
       },
       true},
      {"song.mid", [](const std::string& n) { return omSound::PlayMidi(n.c_str(), 0) != 0; }, false},
      {"score.txt", [](const std::string& n) { return omSystem::LoadValue(n.c_str()) == 0; }, false},
  };
  for (const bool fifo : {true, false}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.file) + (fifo ? " as a FIFO" : " as a folder"));
      const std::string host = Host(std::string(fifo ? "f_" : "d_") + c.file);
      if (fifo && mkfifo(host.c_str(), 0600) != 0) {
        ASSERT_EQ(errno, ENOSYS) << "mkfifo failed";
        break;  // a host without FIFOs (Windows): folders only
      }
      if (!fifo) {
        ASSERT_TRUE(std::filesystem::create_directory(host));
      }
      testing::internal::CaptureStderr();
      const bool failed = c.load(Name(std::string(fifo ? "f_" : "d_") + c.file));
      const std::string said = testing::internal::GetCapturedStderr();
      EXPECT_TRUE(failed);
      if (c.named) {
        EXPECT_NE(said.find(host + " is not a regular file"), std::string::npos) << said;
      }
      AppState.ErrorFlag = 0;
    }
  }
}

}  // namespace
