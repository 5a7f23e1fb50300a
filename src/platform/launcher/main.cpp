// main(): the platform's options first, the rest to the program's WinMain.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "layer/host.h"
#include "plat/display_test.h"
#include "plat/options.h"
#include "plat/platform.h"
#include "plat/text.h"
#include "win/entry.h"
#include "win/kernel.h"
#include "win/user.h"

// Replaced by the program's own definition when it has one.
[[gnu::weak]] extern const char ProgramHelp[] = "";

int main(int argc, char** argv) {
  plat::Options options;
  std::string error;
  const std::string program = argc > 0 ? argv[0] : "program";
  switch (plat::ParseOptions(argc, argv, options, error)) {
    case plat::ParseOutcome::Help:
      std::fputs(plat::HelpText(program, ProgramHelp).c_str(), stdout);
      return 0;
    case plat::ParseOutcome::Error:
      std::fprintf(stderr, "%s: %s\n", program.c_str(), error.c_str());
      return 2;
    case plat::ParseOutcome::Run:
      break;
  }
  if (!plat::CheckOutputs(options, error) || !plat::Start(options, error)) {
    std::fprintf(stderr, "%s: %s\n", program.c_str(), error.c_str());
    return 2;
  }
  plat::CloseOnEndSignals();
  // The program sees its command line in the ANSI code page, as on the original system.
  const std::string ansi = plat::Utf8ToCp932(options.commandLine);
  std::vector<char> commandLine(ansi.begin(), ansi.end());
  commandLine.push_back('\0');
  int32_t result = WinMain(win::GetModuleHandleA(nullptr), nullptr, commandLine.data(), win::SW_SHOWNORMAL);
  if (plat::WindowFailed()) {
    std::fprintf(stderr, "%s: the window could not be opened (try --headless)\n", program.c_str());
    result = 1;
  }
  // For soak runs: how many frames ran and how many reached the window (headless counts them).
  if (std::getenv("OM_FRAME_STATS"))
    std::fprintf(stderr, "frames %u presented %u\n", plat::CurrentFrame(), plat::test::LastPresentedFrame().presents);
  if (const std::string held = plat::HeldByWindowlessInstance(); !held.empty()) {
    std::fprintf(stderr, "note: another instance (\"%s\") is already running, but it has no window to bring to the front\n",
                 plat::Cp932ToUtf8(held).c_str());
  }
  // Outputs that were asked for and never made: the run did not do its job.
  const uint32_t lastFrame = plat::CurrentFrame();
  for (const plat::FrameCapture& c : options.captures) {
    if (c.frame <= lastFrame) continue;
    std::fprintf(stderr, "%s: error: the capture of frame %u (%s) was not written: the run ended after frame %u\n",
                 program.c_str(), c.frame, c.file.c_str(), lastFrame);
    result = 1;
  }
  plat::Stop();
  if (!options.audioCapture.empty() && !std::filesystem::exists(options.audioCapture)) {
    std::fprintf(stderr, "%s: error: %s was not written: the program never opened its sound device\n",
                 program.c_str(), options.audioCapture.c_str());
    result = 1;
  }
  if (plat::OutputFailed()) result = 1;
  return plat::host::EndProgram(result);
}
