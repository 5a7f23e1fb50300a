// Message boxes: a real dialog where the backend has one, otherwise the
// terminal, answered by the default button or by an answer a test queued.
#include <cstdio>
#include <deque>

#include "user/video_driver.h"
#include "user/window_system.h"
#include "plat/test.h"
#include "plat/text.h"

namespace plat::boxes {
namespace {

struct Boxes {
  std::vector<test::ShownBox> shown;
  std::deque<int32_t> answers;
};
Boxes State;

BoxIcon IconOf(win::UINT type) {
  switch (type & win::MB_ICONMASK) {
    case win::MB_ICONHAND: return BoxIcon::Error;
    case win::MB_ICONQUESTION: return BoxIcon::Question;
    case win::MB_ICONEXCLAMATION: return BoxIcon::Warning;
    case win::MB_ICONASTERISK: return BoxIcon::Information;
    default: return BoxIcon::None;
  }
}

}  // namespace

void Reset() { State = Boxes{}; }
const std::vector<test::ShownBox>& Shown() { return State.shown; }
void ClearShown() { State.shown.clear(); }
void QueueAnswer(int32_t answer) { State.answers.push_back(answer); }

}  // namespace plat::boxes

namespace win {

int32_t MessageBoxA(HWND owner, const char* text, const char* caption, UINT type) {
  using namespace plat;
  const std::string title = caption ? caption : "Error";
  const std::string body = text ? text : "";
  const bool yesNo = (type & MB_TYPEMASK) == MB_YESNO;
  // The owner learns the cursor is over a box now, as the window system tells it.
  if (windows::IsAlive(owner)) SendMessageA(owner, WM_SETCURSOR, reinterpret_cast<WPARAM>(owner), 1);

  int32_t answer = 0;
  bool dialogShown = false;
  if (!boxes::State.answers.empty()) {
    answer = boxes::State.answers.front();
    boxes::State.answers.pop_front();
  } else {
    answer = Video().ShowMessageBox(Cp932ToUtf8(title), Cp932ToUtf8(body),
                                    yesNo ? BoxButtons::YesNo : BoxButtons::Ok, boxes::IconOf(type));
    dialogShown = answer != 0;
    if (!dialogShown) answer = yesNo ? IDNO : IDOK;
  }
  if (!dialogShown) {
    const char* chosen = answer == IDYES ? "Yes" : answer == IDNO ? "No" : answer == IDOK ? "OK" : "Cancel";
    std::fprintf(stderr, "[%s] %s%s(answered %s)\n", Cp932ToUtf8(title).c_str(), Cp932ToUtf8(body).c_str(),
                 body.ends_with('\n') ? "" : "\n", chosen);
  }
  boxes::State.shown.push_back({title, body, type, answer});
  return answer;
}

}  // namespace win
