// MCI command strings of the sequencer: parsing and its error codes, replies,
// the completion notice at the end of the last event, and sound from FluidSynth.
#include <gtest/gtest.h>

#include <filesystem>

#include "plat/paths.h"
#include "plat/platform.h"
#include "plat/test.h"
#include "sound/sound_support.h"
#include "support/dirs.h"
#include "support/test_game.h"
#include "win/mci.h"
#include "win/user.h"

namespace {

using namespace win;

// Handles nothing itself; the tests take the notices from the queue before they would be
// dispatched here.
LRESULT Proc(HWND w, UINT m, WPARAM wp, LPARAM lp) { return DefWindowProcA(w, m, wp, lp); }

// Gives each test a fresh platform, a window for notices and one.mid, a piece 1000 ms long. The
// clock stands still unless a test advances it, so positions and the moment of a notice can be
// compared exactly.
class Mci : public testing::Test {
 protected:
  void SetUp() override {
    plat::test::Reset();
    plat::test::SetAutoClock(false);
    WNDCLASSA wc{};
    wc.lpfnWndProc = Proc;
    wc.lpszClassName = "MCITEST";
    RegisterClassA(&wc);
    window_ = CreateWindowExA(0, "MCITEST", "mci", 0, 0, 0, 100, 100, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(window_, nullptr);
    const uint8_t notes[] = {60};
    Write("one.mid", soundtest::MakeSmf(notes, 480, 480));  // a note of 0.5 s, the end at 1 s
  }
  // Closes whatever a test left open, even one that stopped at a failed assertion.
  void TearDown() override { Send("close all"); }

  void Write(const std::string& name, const std::string& bytes) { testgame::WriteFile(dir_.File(name), bytes); }
  std::string Path(const std::string& name) const { return plat::ToWindowsPath(dir_.File(name)); }
  MCIERROR Send(const std::string& command, HWND notify = nullptr) {
    return mciSendStringA(command.c_str(), nullptr, 0, notify);
  }
  std::string Ask(const std::string& command) {
    // Starts as "x" so that a command which succeeds without writing a reply does not look like
    // one that answered with an empty string.
    char reply[32] = "x";
    const MCIERROR e = mciSendStringA(command.c_str(), reply, sizeof reply, nullptr);
    // An error comes back as text, so one comparison covers both the reply and the code.
    return e ? "error " + std::to_string(e) : reply;
  }
  MCIERROR OpenMidi(const std::string& name, const std::string& alias = "midi") {
    return Send("open \"" + Path(name) + "\" type sequencer alias " + alias);
  }
  // The notices waiting for the window, oldest first.
  std::vector<WPARAM> Notices() {
    std::vector<WPARAM> codes;
    MSG msg;
    // The filter takes notices alone and leaves other messages queued. The lParam of a notice is
    // the device id, expected to be 1 even after a close and a new open.
    while (PeekMessageA(&msg, window_, MM_MCINOTIFY, MM_MCINOTIFY, PM_REMOVE)) {
      EXPECT_EQ(msg.lParam, 1);
      codes.push_back(msg.wParam);
    }
    return codes;
  }

  testgame::TempDir dir_;
  HWND window_ = nullptr;
};

TEST_F(Mci, CommandsAndArgumentsAreCheckedWithMciCodes) {
  // Begins with the right tag but has no valid header, which separates a file that cannot be read
  // as MIDI from one that is not there.
  Write("junk.mid", "MThd but nothing after it");
  // The three quoting cases differ: a quote left open, characters stuck to a closing quote, and
  // quotes in the middle of a word. The open after the loop succeeds, so none of the refused ones
  // left a device or an alias behind.
  const struct {
    std::string command;
    MCIERROR expected;
  } cases[] = {
      {"", MCIERR_MISSING_COMMAND_STRING},
      {"dance midi", MCIERR_UNRECOGNIZED_COMMAND},
      {"play midi", MCIERR_INVALID_DEVICE_NAME},
      {"status nothing mode", MCIERR_INVALID_DEVICE_NAME},
      {"open \"" + Path("missing.mid") + "\" type sequencer alias midi", MCIERR_FILE_NOT_FOUND},
      {"open \"" + Path("junk.mid") + "\" type sequencer alias midi", MCIERR_INVALID_FILE},
      {"open \"" + Path("one.mid") + " type sequencer alias midi", MCIERR_NO_CLOSING_QUOTE},
      {"open \"" + Path("one") + "\".mid type sequencer alias midi", MCIERR_EXTRA_CHARACTERS},
      {"open \"" + Path("one.mid") + "\" type sequencer alias mi\"di\"", MCIERR_INVALID_DEVICE_NAME},
      {"open \"" + Path("one.mid") + "\" type waveaudio alias midi", MCIERR_INVALID_DEVICE_NAME},
      {"open \"" + Path("one.mid") + "\" type sequencer alias midi volume 3", MCIERR_UNRECOGNIZED_KEYWORD},
  };
  for (const auto& c : cases) EXPECT_EQ(Send(c.command), c.expected) << c.command;

  ASSERT_EQ(OpenMidi("one.mid"), 0u);
  // The alias is judged before the device: the same name reports a duplicate, and a new name
  // reports that the sequencer is taken.
  EXPECT_EQ(OpenMidi("one.mid"), MCIERR_DUPLICATE_ALIAS);
  EXPECT_EQ(OpenMidi("one.mid", "other"), MCIERR_DEVICE_OPEN) << "one sequencer at a time";
  // The piece ends at 1000 ms, so 5000 lies outside it.
  EXPECT_EQ(Send("seek midi to 5000"), MCIERR_OUTOFRANGE);
  EXPECT_EQ(Send("seek midi to soon"), MCIERR_BAD_INTEGER);
  EXPECT_EQ(Send("status midi colour"), MCIERR_UNRECOGNIZED_KEYWORD);
  EXPECT_EQ(Send("close midi"), 0u);
  EXPECT_EQ(Send("close midi"), MCIERR_INVALID_DEVICE_NAME);
}

TEST_F(Mci, AQuotedPathIsOneArgumentWhateverItHolds) {
  // The directory name contains the words of an open command. Splitting the path at its blanks
  // would register the alias "evil" or ask for the wrong device type.
  std::filesystem::create_directories(dir_.File("a dir alias evil type waveaudio"));
  Write("a dir alias evil type waveaudio/song.mid", testgame::ReadFile(dir_.File("one.mid")));
  ASSERT_EQ(OpenMidi("a dir alias evil type waveaudio/song.mid"), 0u);
  EXPECT_EQ(Ask("status midi mode"), "stopped");
  EXPECT_EQ(Ask("status evil mode"), "error " + std::to_string(MCIERR_INVALID_DEVICE_NAME));
  // The alias was opened as "midi", so this also shows that case is ignored. The length is in
  // milliseconds.
  EXPECT_EQ(Ask("status MIDI length"), "1000");
}

TEST_F(Mci, NoticeComesAtTheEndOfTheLastEvent) {
  ASSERT_EQ(OpenMidi("one.mid"), 0u);
  ASSERT_EQ(Send("play midi notify", window_), 0u);
  EXPECT_EQ(Ask("status midi mode"), "playing");
  // 990 ms is just short of the end at 1000 ms; the next 20 ms carry the clock past it.
  plat::test::AdvanceClock(990);
  EXPECT_TRUE(Notices().empty());
  EXPECT_EQ(Ask("status midi position"), "990");
  plat::test::AdvanceClock(20);
  EXPECT_EQ(Notices(), (std::vector<WPARAM>{MCI_NOTIFY_SUCCESSFUL}));
  EXPECT_EQ(Ask("status midi mode"), "stopped");
  plat::test::AdvanceClock(3000);
  EXPECT_TRUE(Notices().empty()) << "one notice per play";

  // Again from the start, as the looping piece does.
  EXPECT_EQ(Send("seek midi to start"), 0u);
  EXPECT_EQ(Send("play midi notify", window_), 0u);
  plat::test::AdvanceClock(1010);
  EXPECT_EQ(Notices(), (std::vector<WPARAM>{MCI_NOTIFY_SUCCESSFUL}));
}

TEST_F(Mci, CutShortNoticesAreNotSuccessful) {
  ASSERT_EQ(OpenMidi("one.mid"), 0u);
  Send("play midi notify", window_);
  Send("play midi notify", window_);
  plat::test::AdvanceClock(100);
  Send("stop midi");
  // The second play supersedes the notice of the first, and the stop aborts its own; they arrive
  // in that order.
  EXPECT_EQ(Notices(), (std::vector<WPARAM>{MCI_NOTIFY_SUPERSEDED, MCI_NOTIFY_ABORTED}));
  EXPECT_EQ(Ask("status midi mode"), "stopped");
  // Runs well past the end of the piece, where a notice still pending would come due.
  plat::test::AdvanceClock(2000);
  EXPECT_TRUE(Notices().empty());
}

TEST_F(Mci, FluidSynthIsHeardAndStopSilencesAtOnce) {
  const uint8_t notes[] = {60, 64, 67, 72};
  // A note lasts 960 ticks, twice the half second of one.mid, so sound is still due when the piece
  // is stopped after 500 ms.
  Write("long.mid", soundtest::MakeSmf(notes, 960, 0));
  ASSERT_EQ(OpenMidi("long.mid"), 0u);
  plat::test::RecordAudio(true);
  Send("play midi");
  plat::test::AdvanceClock(500);
  const std::vector<int16_t> playing = plat::test::TakeRecordedAudio();
  EXPECT_GT(soundtest::Peak(playing, 0), 1000);
  EXPECT_GT(soundtest::Peak(playing, 1), 1000);
  Send("stop midi");
  plat::test::AdvanceClock(100);
  const std::vector<int16_t> after = plat::test::TakeRecordedAudio();
  // Two channels of at least 4000 samples each. Without this check an empty recording would pass
  // as silence.
  ASSERT_GE(after.size(), 2u * 4000);
  EXPECT_EQ(soundtest::Peak(after, 0), 0);
  EXPECT_EQ(soundtest::Peak(after, 1), 0);
  plat::test::RecordAudio(false);
}

TEST_F(Mci, PauseKeepsThePositionAndResumeGoesOn) {
  ASSERT_EQ(OpenMidi("one.mid"), 0u);
  Send("play midi");
  plat::test::AdvanceClock(300);
  Send("pause midi");
  EXPECT_EQ(Ask("status midi mode"), "paused");
  // The clock runs on for 500 ms while the position stays at 300; the 200 ms after the resume then
  // make 500.
  plat::test::AdvanceClock(500);
  EXPECT_EQ(Ask("status midi position"), "300");
  Send("resume midi");
  plat::test::AdvanceClock(200);
  EXPECT_EQ(Ask("status midi position"), "500");
}

TEST_F(Mci, EveryCorpusFilePlaysToItsEndOrIsRefused) {
  const std::filesystem::path root = std::filesystem::path(testgame::TestdataDir()) / "midi";
  for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
    if (entry.path().extension() != ".mid") continue;
    const std::string rel = std::filesystem::relative(entry.path(), root).string();
    const MCIERROR open = Send("open \"" + plat::ToWindowsPath(entry.path().string()) + "\" type sequencer alias midi");
    // These files are refused at the open, so there is nothing to close before the next one.
    if (rel.find("empty-file") != std::string::npos || rel.find("not-a-midi") != std::string::npos) {
      EXPECT_EQ(open, MCIERR_INVALID_FILE) << rel;
      continue;
    }
    ASSERT_EQ(open, 0u) << rel;
    // The last 200 ms of each piece (or all of it when shorter).
    const long length = std::stol(Ask("status midi length"));
    // A piece of 1000 ms starts at 800, one of 120 ms at 0. At most 200 ms remain, so advancing by
    // 250 reaches the end without playing long pieces through.
    EXPECT_EQ(Send("seek midi to " + std::to_string(std::max(0L, length - 200))), 0u) << rel;
    EXPECT_EQ(Send("play midi notify", window_), 0u) << rel;
    plat::test::AdvanceClock(250);
    EXPECT_EQ(Notices(), (std::vector<WPARAM>{MCI_NOTIFY_SUCCESSFUL})) << rel;
    // There is one sequencer, so the next file can open only after this close.
    EXPECT_EQ(Send("close midi"), 0u) << rel;
  }
}

// Stands outside the fixture because it starts the platform itself, with sound turned off.
TEST(MciOff, NoOutputMeansTheDeviceCannotOpen) {
  plat::Options options;
  options.headless = true;
  options.noSound = true;
  std::string error;
  ASSERT_TRUE(plat::Start(options, error));
  testgame::TempDir dir;
  const uint8_t notes[] = {60};
  testgame::WriteFile(dir.File("a.mid"), soundtest::MakeSmf(notes, 10, 0));
  const std::string open = "open \"" + plat::ToWindowsPath(dir.File("a.mid")) + "\" type sequencer alias midi";
  // The file is valid and the command well formed, so the error comes from the lack of an output.
  EXPECT_EQ(mciSendStringA(open.c_str(), nullptr, 0, nullptr), MCIERR_HARDWARE);
  plat::test::Reset();
}

}  // namespace
