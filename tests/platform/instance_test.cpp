// The single-instance guard between two real processes: the second start
// finds the first one's mutex, asks its window to come to the front and ends.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include "om/om.h"
#include "plat/test.h"
#include "support/test_game.h"
#include "win/kernel.h"

namespace {

// The first instance: owns the mutex and a window, waits to be raised.
[[noreturn]] void RunFirstInstance(int ready) {
  plat::test::Reset(0);
  omSystem::InitState();
  // The exit status tells the parent how far the child got: 3 when the guard refused it, 4 when
  // the pipe write failed, 2 when the window was up but not raised, 0 when it was raised.
  int status = 3;
  if (omSystem::CheckSingleInstance("Pilefall")) {
    win::WNDCLASSA wc{};
    wc.lpfnWndProc = win::DefWindowProcA;
    wc.lpszClassName = "DEFAULT";
    win::RegisterClassA(&wc);
    win::CreateWindowExA(0, "DEFAULT", "Pilefall", win::WS_CAPTION, 0, 0, 100, 100, nullptr, nullptr, nullptr,
                         nullptr);
    const char byte = 1;
    // Sent once the window exists, so the parent's own start has something to bring forward.
    if (write(ready, &byte, 1) != 1) _exit(4);
    status = 2;
    // Up to 5000 turns of at least 1 ms each, so five seconds or more before giving up.
    for (int i = 0; i < 5000 && plat::test::MainWindow().raiseCount == 0; ++i) {
      win::MSG msg;
      while (win::PeekMessageA(&msg, nullptr, 0, 0, win::PM_REMOVE)) win::DispatchMessageA(&msg);
      usleep(1000);
    }
    if (plat::test::MainWindow().raiseCount > 0) status = 0;
  }
  // _exit skips the atexit handlers inherited from the forked test runner, and not returning keeps
  // the parent's TempDir from being destroyed here too.
  _exit(status);
}

}  // namespace

TEST(SingleInstance, ASecondProcessBringsTheFirstForwardAndGivesUp) {
  testgame::TempDir runtime;
  // Set before the fork so that both processes look for the lock in the same place.
  plat::test::SetLockDirectory(runtime.path());
  int pipeFds[2];
  ASSERT_EQ(pipe(pipeFds), 0);
  const pid_t first = fork();
  ASSERT_GE(first, 0);
  if (first == 0) RunFirstInstance(pipeFds[1]);
  char byte = 0;
  ASSERT_EQ(read(pipeFds[0], &byte, 1), 1) << "the first instance did not start";

  plat::test::Reset(0);
  omSystem::InitState();
  EXPECT_EQ(omSystem::CheckSingleInstance("Pilefall"), 0);
  int status = -1;
  ASSERT_EQ(waitpid(first, &status, 0), first);
  EXPECT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "the first instance was not brought to the front";

  // With the first one gone, the lock is free again.
  plat::test::Reset(0);
  omSystem::InitState();
  EXPECT_EQ(omSystem::CheckSingleInstance("Pilefall"), 1);
  plat::test::Reset(0);
  plat::test::SetLockDirectory("");
  close(pipeFds[0]);
  close(pipeFds[1]);
}

TEST(SingleInstance, OtherTitlesAreOtherPrograms) {
  testgame::TempDir runtime;
  plat::test::SetLockDirectory(runtime.path());
  plat::test::Reset(0);
  win::HANDLE a = win::CreateMutexA(nullptr, win::TRUE, "Pilefall:OmMutex");
  EXPECT_EQ(win::GetLastError(), win::ERROR_SUCCESS);
  win::HANDLE b = win::CreateMutexA(nullptr, win::TRUE, "表示:OmMutex");
  EXPECT_EQ(win::GetLastError(), win::ERROR_SUCCESS);
  // A taken name still yields a handle; the last error is what tells the two outcomes apart.
  win::HANDLE again = win::CreateMutexA(nullptr, win::TRUE, "Pilefall:OmMutex");
  EXPECT_EQ(win::GetLastError(), win::ERROR_ALREADY_EXISTS);
  EXPECT_NE(again, nullptr);
  EXPECT_EQ(win::ReleaseMutex(a), win::TRUE);
  // Asking for initial ownership has no effect on a mutex that already exists, so the release
  // through a was the one there was to make.
  EXPECT_EQ(win::ReleaseMutex(again), win::FALSE) << "only the owner releases";
  for (win::HANDLE h : {a, b, again}) win::CloseHandle(h);
  plat::test::SetLockDirectory("");
}
