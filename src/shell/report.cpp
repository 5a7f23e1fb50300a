// Message boxes, the error report and the debug log.
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string_view>

#include "om/display.h"
#include "om/shell.h"
#include "om/sound.h"
#include "plat/paths.h"
#include "plat/text.h"
#include "shell/fixed_text.h"
#include "shell/report.h"
#include "win/crt.h"
#include "win/kernel.h"
#include "win/user.h"

namespace {

constexpr size_t BoxTextSize = 260;
int32_t ErrorsReported = 0;

// Formats into the box buffer and appends "\r\n"; the text is cut so both fit.
void FormatBoxText(char (&text)[BoxTextSize], const char* format, va_list args) {
  // FormatCut gets 258 of the 260 bytes, so it leaves at most 257 characters and a 0; the two
  // added characters and the new 0 then end exactly at byte 260.
  fixedtext::FormatCut(std::span<char>(text, BoxTextSize - 2), format, args);
  std::strcat(text, "\r\n");
}

// The steps of both shell boxes: formatted text, the box shown over the game, the clock reset after.
int32_t ShowBox(const char* format, va_list args, win::UINT type) {
  char text[BoxTextSize];
  FormatBoxText(text, format, args);
  // GDI draws the box, so its surface must be the one on display; otherwise a flipped game page
  // could hide the box.
  if (ScreenState.DirectDrawObject) ScreenState.DirectDrawObject->FlipToGDISurface();
  // Windows counts ShowCursor calls instead of storing a state, so the call is made only when
  // CursorVisible says the cursor is hidden, and the flag is updated with it.
  if (!AppState.CursorVisible) {
    win::ShowCursor(win::TRUE);
    AppState.CursorVisible = 1;
  }
  // MessageBoxA runs its own message loop, so WindowProc is still called while the box is up. The
  // flag stops WM_SETCURSOR from blanking the cursor over it in fullscreen.
  AppState.MessageBoxOpen = 1;
  const int32_t answer = win::MessageBoxA(AppState.MainWindow, text, "メッセージ", type);
  AppState.MessageBoxOpen = 0;
  // Without this, the time the box stood open would count as one very long frame.
  omSystem::ResetFrameClock();
  return answer;
}

}  // namespace

// Joins location and message as plain bytes, so a % in either is not treated as a format. The
// result is 0 on every path, which lets a caller return it directly as its own failure value.
int32_t ReportError(const char* location, const char* message, int32_t) {
  char text[BoxTextSize];
  std::string_view parts[] = {location ? location : "", " : ", message ? message : ""};
  size_t used = 0;
  for (std::string_view part : parts) {
    // One byte is held back for the 0, and used never passes 259, so the subtraction cannot wrap
    // below zero.
    const size_t n = fixedtext::FitLength(part, BoxTextSize - 1 - used);
    std::memcpy(text + used, part.data(), n);
    used += n;
  }
  text[used] = '\0';
  if (ScreenState.DirectDrawObject) ScreenState.DirectDrawObject->FlipToGDISurface();
  omSound::Beep();
  win::MessageBoxA(AppState.MainWindow, text, "エラー発生", win::MB_OK | win::MB_ICONEXCLAMATION | win::MB_SYSTEMMODAL);
  // Two separate records: ErrorFlag is what HasError and ExitOnError look at, ErrorsReported
  // decides the exit status of WinMain.
  AppState.ErrorFlag = 1;
  ++ErrorsReported;
  return 0;
}

namespace shell {

bool ErrorWasReported() { return ErrorsReported > 0; }
void ResetErrorCount() { ErrorsReported = 0; }

// The location goes straight to %s and must not be null; a null path is treated as an empty one.
void NoteUnreadableFile(const char* location, const char* windowsPath) {
  const std::string host = plat::ToHostPath(windowsPath ? windowsPath : "");
  // A FIFO or folder in place of a data file is refused unread: say so, not just "cannot read".
  if (plat::IsOtherThanRegularFile(windowsPath ? windowsPath : "")) {
    std::fprintf(stderr, "%s: %s is not a regular file\n", location, host.c_str());
    omSystem::DebugLog("%s: %s is not a regular file", location, plat::Utf8ToCp932(host).c_str());
    return;
  }
  std::fprintf(stderr, "%s: cannot read %s\n", location, host.c_str());
  omSystem::DebugLog("%s: cannot read %s", location, plat::Utf8ToCp932(host).c_str());
}

int32_t ReportPackNotOpened(const char* location, const char* windowsPath) {
  const std::string_view path = windowsPath ? windowsPath : "";
  if (path.empty() || path.back() == '\\') return ReportError(location, "パックファイル名が指定されていません", 0);
  const std::string host = plat::ToHostPath(std::string(path));
  // Existence is tested first, so "is not a regular file" is said only of something that is there.
  // The box has just two texts; stderr and the log tell all three cases apart.
  const bool missing = win::GetFileAttributesA(windowsPath) == win::INVALID_FILE_ATTRIBUTES;
  const char* what = missing                                  ? "does not exist"
                     : plat::IsOtherThanRegularFile(windowsPath) ? "is not a regular file"
                                                                 : "cannot be read";
  std::fprintf(stderr, "%s: the pack file %s %s\n", location, host.c_str(), what);
  omSystem::DebugLog("%s: the pack file %s %s", location, plat::Utf8ToCp932(host).c_str(), what);
  return ReportError(location, missing ? "パックファイルが見つかりません" : "パックファイルを開けません", 0);
}

}  // namespace shell

namespace omSystem {

void Message(const char* format, ...) {
  va_list args;
  va_start(args, format);
  ShowBox(format, args, win::MB_OK | win::MB_ICONEXCLAMATION | win::MB_SYSTEMMODAL);
  va_end(args);
}

int32_t Ask(const char* format, ...) {
  va_list args;
  va_start(args, format);
  const int32_t answer = ShowBox(format, args, win::MB_YESNO | win::MB_ICONQUESTION);
  va_end(args);
  // Any result but IDYES counts as no, including a box that could not be shown.
  return answer == win::IDYES ? 1 : 0;
}

int32_t HasError() { return AppState.ErrorFlag; }

int32_t ExitOnError() {
  // Shutdown returns here and the message loop ends later, so the caller must still act on the
  // returned flag.
  if (AppState.ErrorFlag == 1) Shutdown();
  return AppState.ErrorFlag;
}

void DebugLog(const char* format, ...) {
  // Opened for appending and closed again on each call, so earlier entries are already written out
  // if the run ends abruptly. If the file cannot be opened, the entry is dropped.
  std::FILE* file = win::fopen("DEBUG.TXT", "at");
  if (!file) return;
  va_list args;
  va_start(args, format);
  if (format) std::vfprintf(file, format, args);
  va_end(args);
  std::fputs("\n", file);
  std::fclose(file);
}

}  // namespace omSystem
