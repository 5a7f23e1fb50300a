// MIDI music as a program plays it: the window procedure hands the completion
// notice to the music, which starts the piece again or closes it.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "om/midi.h"
#include "om/shell.h"
#include "om/sound.h"
#include "plat/test.h"
#include "sound/sound_support.h"
#include "support/test_game.h"
#include "win/mci.h"

namespace {

using soundtest::ProgramFolder;

// The playback tests drive a whole program run: Run installs two hooks in the test game, starts
// the program and records one Frame per pass of scene 1 until the frame budget is used up. The
// test's callback acts on chosen frame numbers, such as starting a piece on frame 1. Expectations
// are checked afterwards on the recorded list, where index i holds frame i + 1. Flags come from
// the global MidiState, while the real state of the device is asked through MCI under the alias
// midi.
std::string Mode() {
  char reply[32] = {};
  // The query fails when nothing is open under the alias, so an error counts as closed.
  const win::MCIERROR e = win::mciSendStringA("status midi mode", reply, sizeof reply, nullptr);
  return e ? "closed" : reply;
}

// Flags and device mode are kept side by side, so a test can tell a flag that says open from a
// device that really plays.
struct Frame {
  int32_t open, finished, loop;
  std::string mode;
};

class MidiMusic : public testing::Test {
 protected:
  void SetUp() override {
    const uint8_t notes[] = {64, 67};
    // Two notes of 0.25 s, End-of-Track at 0.75 s: 45 frames of 1/60 s.
    folder_.Write("tune.mid", soundtest::MakeSmf(notes, 240, 240));
    testgame::Reset();
  }
  void TearDown() override { testgame::Reset(); }

  // Runs the program for `frames` frames; `atFrame` acts on frame numbers, every frame is recorded.
  std::vector<Frame> Run(int32_t frames, std::function<void(int32_t)> atFrame) {
    std::vector<Frame> seen;
    int32_t frame = 0;
    testgame::Current().startPlay = [] {
      omSound::Init();
      omSound::ClearObjects();
      omSound::InitMidi();
      FrameState.CurrentScene = 1;
    };
    // Captures locals of Run by reference, so this hook is only valid until Run returns.
    testgame::Current().scene1 = [&] {
      ++frame;
      // Acts before the snapshot is taken: what a test does on frame 60 already shows in seen[59].
      atFrame(frame);
      seen.push_back({MidiState.Open, MidiState.Finished, MidiState.Loop, Mode()});
      if (frame >= frames) omSystem::Shutdown();
    };
    plat::test::Reset();
    testgame::RunProgram();
    return seen;
  }

  ProgramFolder folder_;
};

TEST_F(MidiMusic, LoopingPieceStartsAgainAndStaysFinished) {
  int32_t result = -1;
  const auto seen = Run(200, [&](int32_t f) {
    if (f == 1) result = omSound::PlayMidi(folder_.Rel("tune.mid").c_str(), 1);
  });
  EXPECT_EQ(result, 0);
  ASSERT_EQ(seen.size(), 200u);
  // Index 10 is frame 11, about 0.17 s into the 0.75 s piece.
  EXPECT_EQ(seen[10].mode, "playing");
  EXPECT_EQ(seen[10].finished, 0);
  // Finished from the first end on, and playing again at once after each end (the notice
  // is a window message: the restart comes with the next pass of the message loop).
  int32_t firstFinished = -1;
  for (size_t i = 0; i < seen.size(); ++i)
    if (seen[i].finished && firstFinished < 0) firstFinished = static_cast<int32_t>(i);
  // Started on frame 1 and 45 frames long, the piece ends about frame 46, index 45; the range
  // allows for the delivery of the notice.
  EXPECT_GE(firstFinished, 44);
  EXPECT_LE(firstFinished, 48);
  int32_t restarts = 0;
  // If the piece never finished, -1 becomes a huge index and the loop is skipped; the lower bound
  // above has then already failed.
  for (size_t i = static_cast<size_t>(firstFinished); i < seen.size(); ++i) {
    EXPECT_EQ(seen[i].finished, 1) << i;
    EXPECT_EQ(seen[i].open, 1) << i;
    if (seen[i].mode != "playing") {
      ++restarts;
      EXPECT_EQ(seen[i + 1].mode, "playing") << "stopped for more than one frame at " << i;
    }
  }
  // Ends come roughly every 45 frames, so 200 frames hold more than the two asked for.
  EXPECT_GE(restarts, 2);
}

TEST_F(MidiMusic, PieceWithoutLoopClosesAtItsEnd) {
  const auto seen = Run(80, [&](int32_t f) {
    if (f == 1) omSound::PlayMidi(folder_.Rel("tune.mid").c_str(), 0);
  });
  EXPECT_EQ(seen[30].open, 1);
  EXPECT_EQ(seen[30].loop, 0);
  EXPECT_EQ(seen.back().open, 0);
  EXPECT_EQ(seen.back().finished, 1);
  EXPECT_EQ(seen.back().mode, "closed");
}

TEST_F(MidiMusic, StopMidiLoopLetsThePiecePlayOnceMore) {
  const auto seen = Run(200, [&](int32_t f) {
    if (f == 1) omSound::PlayMidi(folder_.Rel("tune.mid").c_str(), 1);
    // Frame 60 lies in the second pass, which plays on to its own end; only there does the cleared
    // flag matter.
    if (f == 60) omSound::StopMidiLoop();
  });
  EXPECT_EQ(seen[59].loop, 0);
  EXPECT_EQ(seen[70].mode, "playing");
  EXPECT_EQ(seen[70].open, 1);
  EXPECT_EQ(seen[100].open, 0) << "closed at the second end, about frame 91";
  EXPECT_EQ(seen[100].mode, "closed");
}

TEST_F(MidiMusic, SecondPieceClosesTheFirstAndStopMidiCloses) {
  const uint8_t notes[] = {48};
  // A space in a path would split an unquoted MCI command string.
  std::filesystem::create_directories(folder_.Host("with space"));
  // 240 ticks are 0.25 s in SetUp, so 4800 ticks are 5 s, well past frame 60.
  folder_.Write("with space/other.mid", soundtest::MakeSmf(notes, 4800, 0));
  int32_t second = -1;
  const auto seen = Run(70, [&](int32_t f) {
    if (f == 1) omSound::PlayMidi(folder_.Rel("tune.mid").c_str(), 1);
    if (f == 10) second = omSound::PlayMidi(folder_.Rel("with space\\other.mid").c_str(), 0);
    if (f == 60) omSound::StopMidi();
  });
  EXPECT_EQ(second, 0) << "the first piece was closed before the second opened";
  EXPECT_EQ(seen[50].mode, "playing") << "the 5-second piece, not the looping tune";
  // The tune would have ended about frame 46, so a clear flag on frame 51 shows that its notice no
  // longer arrives.
  EXPECT_EQ(seen[50].finished, 0);
  EXPECT_EQ(seen[60].open, 0);
  EXPECT_EQ(seen[60].mode, "closed");
  EXPECT_EQ(seen[60].loop, 0) << "the loop flag survives StopMidi";
}

TEST_F(MidiMusic, MissingFileLeavesOpenSetAndReportsThePlayError) {
  int32_t result = 0;
  const auto seen = Run(5, [&](int32_t f) {
    if (f == 1) result = omSound::PlayMidi(folder_.Rel("none.mid").c_str(), 1);
  });
  EXPECT_EQ(result, static_cast<int32_t>(win::MCIERR_INVALID_DEVICE_NAME));
  EXPECT_EQ(seen.back().open, 1);
  omSound::CloseMidi();
  EXPECT_EQ(MidiState.Open, 1) << "CloseMidi leaves the flag alone";
}

TEST_F(MidiMusic, TooLongAPathIsNotOpened) {
  int32_t result = 0;
  Run(2, [&](int32_t f) {
    // The name has 254 characters; just the failure is checked, not a particular code.
    if (f == 1) result = omSound::PlayMidi((std::string(250, 'x') + ".mid").c_str(), 0);
  });
  EXPECT_NE(result, 0);
}

TEST_F(MidiMusic, InitMidiResetsTheFlags) {
  // Seeded by hand without a program run; the expected values differ, so InitMidi has to write
  // them.
  MidiState = {1, 1, 0};
  EXPECT_EQ(omSound::InitMidi(), 1);
  EXPECT_EQ(MidiState.Open, 0);
  EXPECT_EQ(MidiState.Finished, 0);
  EXPECT_EQ(MidiState.Loop, 1);
}

}  // namespace

namespace {

TEST_F(MidiMusic, AStaleEndNoticeWhileThePieceIsPlayingIsIgnored) {
  // Frame 10: a completion notice of an earlier play arrives while the piece plays on.
  const auto seen = Run(30, [&](int32_t f) {
    if (f == 1) omSound::PlayMidi(folder_.Rel("tune.mid").c_str(), 0);
    // Posted, not sent: the message loop delivers it after frame 10, hence the checks from index
    // 10 on. The run stops at frame 30, before the real end, so a set flag could only come from
    // this notice.
    if (f == 10)
      win::PostMessageA(AppState.MainWindow, win::MM_MCINOTIFY, win::MCI_NOTIFY_SUCCESSFUL, 0);
  });
  ASSERT_EQ(seen.size(), 30u);
  for (size_t i = 10; i < seen.size(); ++i) {
    EXPECT_EQ(seen[i].finished, 0) << "frame " << i + 1 << ": the stale notice was taken for the end";
    EXPECT_EQ(seen[i].open, 1) << "frame " << i + 1;
    EXPECT_EQ(seen[i].mode, "playing") << "frame " << i + 1;
  }
}

}  // namespace
