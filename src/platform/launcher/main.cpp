// main(): the platform's options first, the rest to the program's WinMain.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <cstdlib>

#include "plat/display_test.h"
#include "plat/display_test.h"
#include "plat/options.h"
#include "plat/platform.h"
#include "plat/text.h"
#include "win/entry.h"
#include "win/kernel.h"
#include "win/user.h"

int main(int argc, char** argv) {
  plat::Options options;
  std::string error;
  const std::string program = argc > 0 ? argv[0] : "program";
  switch (plat::ParseOptions(argc, argv, options, error)) {
    case plat::ParseOutcome::Help:
      std::fputs(plat::HelpText(program).c_str(), stdout);
      return 0;
    case plat::ParseOutcome::Error:
      std::fprintf(stderr, "%s: %s\n", program.c_str(), error.c_str());
      return 2;
    case plat::ParseOutcome::Run:
      break;
  }
  if (!plat::Start(options, error)) {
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
  plat::Stop();
  return result;
}
