/*
 * Checks how the launcher turns its arguments into platform options plus a command line for the
 * program, and how input scripts are parsed, replayed and recorded. The option tests go through a
 * small helper that supplies the program name; the script tests call the parser directly with a
 * file name that its errors must quote. Parsing fills a list of events, and a separate step
 * installs that list as the active script, which is state shared by the process and has to be
 * emptied afterwards. The recording test closes the loop by loading what was written with the same
 * parser.
 */
#include <gtest/gtest.h>

#include "launcher/script.h"
#include "plat/options.h"
#include "support/test_game.h"
#include "win/user.h"

namespace {

// Puts a program name in front as argv[0], so the tests list just the arguments. The vector is
// taken by value, so the insertion leaves the caller's cases unchanged.
plat::ParseOutcome Parse(std::vector<const char*> args, plat::Options& options, std::string& error) {
  args.insert(args.begin(), "pilefall");
  return plat::ParseOptions(static_cast<int>(args.size()), args.data(), options, error);
}

}  // namespace

TEST(LauncherOptions, PlatformOptionsAreTakenAndTheRestIsTheCommandLine) {
  plat::Options o;
  std::string error;
  // Covers three ways into the command line: a plain word (stage2), an unknown option with one
  // dash (-x), and whatever follows "--". The second --headless is therefore passed on as text,
  // and the "--" itself is dropped.
  ASSERT_EQ(Parse({"--headless", "stage2", "--frames", "120", "--capture", "10:a.bmp", "--capture", "20:b.bmp",
                   "--desktop-bits", "32", "--scale", "3", "--no-sound", "--audio-capture", "out.wav", "-x", "--",
                   "--headless"},
                  o, error),
            plat::ParseOutcome::Run)
      << error;
  EXPECT_TRUE(o.headless);
  EXPECT_EQ(o.frames, 120u);
  ASSERT_EQ(o.captures.size(), 2u);
  EXPECT_EQ(o.captures[1].frame, 20u);
  EXPECT_EQ(o.captures[1].file, "b.bmp");
  EXPECT_EQ(o.desktopBits, 32);
  EXPECT_EQ(o.scale, 3);
  EXPECT_TRUE(o.noSound);
  EXPECT_EQ(o.audioCapture, "out.wav");
  EXPECT_EQ(o.commandLine, "stage2 -x --headless");
}

TEST(LauncherOptions, ArgumentsWithBlanksOrQuotesAreQuotedAsInAWindowsCommandLine) {
  struct Case {
    std::vector<const char*> args;
    const char* commandLine;
  };
  const Case cases[] = {
      {{"save 1.dat", "-x"}, R"("save 1.dat" -x)"},
      {{"--", "a b", ""}, R"("a b" "")"},
      {{"say \"hi\""}, R"("say \"hi\"")"},
      {{"C:\\My Games\\"}, R"("C:\My Games\\")"},
      {{"C:\\Games\\stage1"}, R"(C:\Games\stage1)"},
  };
  for (const Case& c : cases) {
    plat::Options o;
    std::string error;
    ASSERT_EQ(Parse(c.args, o, error), plat::ParseOutcome::Run) << error;
    EXPECT_EQ(o.commandLine, c.commandLine);
  }
}

TEST(LauncherOptions, BadValuesAreRefusedWithAReason) {
  // Missing values, values out of range, text in place of numbers, and a capture lacking its frame
  // or its file. An unknown option with two dashes is an error, unlike the -x above that is passed
  // through.
  const std::vector<std::vector<const char*>> bad = {
      {"--frames"},        {"--frames", "0"},          {"--frames", "ten"},  {"--capture", "10"},
      {"--capture", "x:f.bmp"}, {"--capture", "5:"},   {"--desktop-bits", "24"}, {"--scale", "0"},
      {"--scale", "99"},   {"--bogus"},
  };
  for (const auto& args : bad) {
    plat::Options o;
    std::string error;
    EXPECT_EQ(Parse(args, o, error), plat::ParseOutcome::Error) << args[0];
    EXPECT_FALSE(error.empty());
  }
  plat::Options o;
  std::string error;
  EXPECT_EQ(Parse({"--help"}, o, error), plat::ParseOutcome::Help);
  EXPECT_NE(plat::HelpText("pilefall").find("mouse dblclick right"), std::string::npos);
}

TEST(Scripts, ParseEveryKindOfEventInFrameThenFileOrder) {
  std::vector<plat::script::Event> events;
  std::string error;
  // Ten lines give eight events: the comment line and the blank one yield nothing. A trailing
  // comment and a CRLF line end are accepted, and the two events of frame 10 keep their order in
  // the file.
  ASSERT_TRUE(plat::script::Parse("# comment\n"
                                  "10 key down LEFT   # trailing comment\n"
                                  "\n"
                                  "10 key down F12\r\n"
                                  "12 key up LEFT\n"
                                  "20 mouse move 320 240\n"
                                  "21 mouse down left\n"
                                  "22 mouse up right\n"
                                  "23 mouse dblclick right\n"
                                  "30 close\n",
                                  "s.txt", events, error))
      << error;
  ASSERT_EQ(events.size(), 8u);
  EXPECT_EQ(events[0].frame, 10u);
  EXPECT_EQ(events[0].key, win::VK_LEFT);
  EXPECT_EQ(events[1].key, win::VK_F12);
  EXPECT_EQ(events[2].kind, plat::script::Kind::KeyUp);
  EXPECT_EQ(events[3].x, 320);
  EXPECT_EQ(events[5].button, 1);
  EXPECT_EQ(events[6].kind, plat::script::Kind::MouseDoubleClick);
  EXPECT_EQ(events[7].kind, plat::script::Kind::Close);
}

TEST(Scripts, TimeLinesAreKeptApartFromTheEvents) {
  std::vector<plat::script::Event> events;
  std::string error;
  ASSERT_TRUE(plat::script::Parse("1 time 0\n2 key down A\n2 time 16667\n4 time 33001\n", "s.txt", events, error)) << error;
  // Parse itself still returns time lines among the events, in file order; it is Use that sorts
  // them out for TimeFor.
  ASSERT_EQ(events.size(), 4u);
  EXPECT_EQ(events[2].kind, plat::script::Kind::Time);
  EXPECT_EQ(events[2].micros, 16667u);
  plat::script::Use(events);
  ASSERT_TRUE(plat::script::HasTimes());
  // Each fallback differs from the expected value, so a missing time fails the check instead of
  // dereferencing null.
  EXPECT_EQ(plat::script::TimeFor(1) ? *plat::script::TimeFor(1) : 99u, 0u);
  EXPECT_EQ(plat::script::TimeFor(2) ? *plat::script::TimeFor(2) : 0u, 16667u);
  // Frame 3 has no time line; the time of frame 2 is not carried over to it.
  EXPECT_EQ(plat::script::TimeFor(3), nullptr);
  EXPECT_EQ(plat::script::TimeFor(4) ? *plat::script::TimeFor(4) : 0u, 33001u);
  EXPECT_FALSE(plat::script::Parse("5 time -1\n", "s.txt", events, error));
  EXPECT_FALSE(plat::script::Parse("5 time\n", "s.txt", events, error));
  // The script in use outlives this test, so it is replaced by an empty one.
  plat::script::Use({});
}

TEST(Scripts, RecordedKeyNamesReadBackAsTheSameKeys) {
  // Starts at 1 because KeyFromName answers 0 for an unknown name. Reading each name back also
  // proves that no two codes share one.
  for (uint32_t vk = 1; vk < 256; ++vk) {
    const std::string name = plat::script::NameOfKey(vk);
    if (name.empty()) continue;
    EXPECT_EQ(plat::script::KeyFromName(name), vk) << name;
  }
  EXPECT_EQ(plat::script::NameOfKey(win::VK_F12), "F12");
  EXPECT_EQ(plat::script::NameOfKey(win::VK_NUMPAD0 + 7), "NUMPAD7");
  EXPECT_EQ(plat::script::NameOfKey(0xBA), "");  // no script name: written as a note
}

TEST(Scripts, KeyNamesCoverTheDocumentedSet) {
  using plat::script::KeyFromName;
  EXPECT_EQ(KeyFromName("A"), static_cast<uint32_t>('A'));
  EXPECT_EQ(KeyFromName("9"), static_cast<uint32_t>('9'));
  EXPECT_EQ(KeyFromName("F1"), win::VK_F1);
  EXPECT_EQ(KeyFromName("NUMPAD7"), win::VK_NUMPAD0 + 7);
  EXPECT_EQ(KeyFromName("ALT"), win::VK_MENU);
  EXPECT_EQ(KeyFromName("ESCAPE"), win::VK_ESCAPE);
  // Names are matched whole and in upper case: "a" and "LEFTY" are refused although "A" and "LEFT"
  // exist.
  for (const char* bad : {"F13", "F0", "a", "LEFTY", "NUMPAD", ""}) EXPECT_EQ(KeyFromName(bad), 0u) << bad;
}

TEST(Scripts, AMalformedLineNamesTheFileLineAndReason) {
  struct Case {
    const char* text;
    const char* expected;
  };
  // Frame numbers start at 1 and may repeat but not go back: in the last case two events share
  // frame 6, and the error comes at frame 4. The expected texts are beginnings, so a message may
  // go on after them.
  const Case cases[] = {
      {"10 key down LEFT\nx key down LEFT\n", "s.txt:2: expected a frame number"},
      {"0 close\n", "s.txt:1: expected a frame number"},
      {"5 key press LEFT\n", "s.txt:1: expected \"key down NAME\""},
      {"5 key down LEFTY\n", "s.txt:1: unknown key name \"LEFTY\""},
      {"5 mouse move 1\n", "s.txt:1: expected \"mouse move X Y\""},
      {"5 mouse down middle\n", "s.txt:1: expected the button"},
      {"5 jump\n", "s.txt:1: unknown event \"jump\""},
      {"5 close now\n", "s.txt:1: unexpected \"now\""},
      {"5\n", "s.txt:1: missing event"},
      {"5 key down LEFT\n6 key up LEFT\n6 close\n4 close\n", "s.txt:4: frame 4 comes after frame 6"},
  };
  for (const Case c : cases) {
    std::vector<plat::script::Event> events;
    std::string error;
    EXPECT_FALSE(plat::script::Parse(c.text, "s.txt", events, error)) << c.text;
    EXPECT_TRUE(error.starts_with(c.expected)) << error;
  }
}

TEST(Scripts, TimeLinesAreBoundedToTenSecondsAFrame) {
  struct Case {
    const char* text;
    bool ok;
  };
  // An hour, 3600000000, still fits in 32 unsigned bits, so the bound has to refuse it;
  // 99999999999 does not fit, and must not wrap round to an accepted value.
  const Case cases[] = {
      {"3 time 10000000\n", true},      // the bound itself
      {"3 time 10000001\n", false},     // one microsecond past it
      {"3 time 3600000000\n", false},   // an hour
      {"3 time 99999999999\n", false},  // past 32 bits
  };
  for (const Case& c : cases) {
    std::vector<plat::script::Event> events;
    std::string error;
    EXPECT_EQ(plat::script::Parse(c.text, "t.txt", events, error), c.ok) << c.text;
    if (!c.ok) {
      EXPECT_TRUE(error.starts_with("t.txt:1: expected \"time MICROSECONDS\" (0 to 10000000")) << error;
    }
  }
}

TEST(Scripts, ABadTokenIsEchoedCut) {
  // Ten million bytes, so an error that quoted the token whole would be plain to see in its size.
  const std::string huge(10'000'000, 'Q');
  struct Case {
    std::string text;
    std::string echoed;  // what the error quotes
  };
  // Two-byte characters at the cut: the cut never splits one.
  std::string wide;
  for (int i = 0; i < 30; ++i) wide += "\xC3\xA9";  // é
  // The echo holds at most 40 bytes, followed by an ellipsis (E2 80 A6 in UTF-8) when something
  // was cut. Thirty é make 60 bytes, and 40 of them are 20 whole characters; with a Q in front the
  // last whole character ends at byte 39, so the echo stops there.
  const Case cases[] = {
      {"5 key down " + huge + "\n", std::string(40, 'Q') + "\xE2\x80\xA6"},
      {huge + " close\n", std::string(40, 'Q') + "\xE2\x80\xA6"},
      {"5 " + huge + "\n", std::string(40, 'Q') + "\xE2\x80\xA6"},
      {"5 close " + huge + "\n", std::string(40, 'Q') + "\xE2\x80\xA6"},
      {"5 key down " + wide + "\n", wide.substr(0, 40) + "\xE2\x80\xA6"},
      {"5 key down Q" + wide + "\n", std::string(1, 'Q').append(wide, 0, 38).append("\xE2\x80\xA6")},  // 39 bytes: é would straddle 40
      {"5 key down " + std::string(40, 'Q') + "\n", std::string(40, 'Q')},       // 40 bytes: whole
  };
  for (const Case& c : cases) {
    std::vector<plat::script::Event> events;
    std::string error;
    ASSERT_FALSE(plat::script::Parse(c.text, "s.txt", events, error));
    // Bounds the whole message: file, line, reason and echo together.
    EXPECT_LT(error.size(), 160u);
    EXPECT_NE(error.find("\"" + c.echoed + "\""), std::string::npos) << error;
  }
}

TEST(Scripts, ARecordedStallIsKeptAtTheBoundAndReplays) {
  testgame::TempDir dir;
  const std::string path = dir.File("rec.txt");
  std::string error;
  ASSERT_TRUE(plat::script::StartRecording(path, error)) << error;
  plat::script::RecordTime(2, 16000);
  // Five billion microseconds do not fit in 32 bits, hence the 64-bit argument. The recorder
  // writes the bound, 10000000, instead; the parser would refuse the true value and the recording
  // could not be loaded.
  plat::script::RecordTime(3, uint64_t{5'000'000'000});  // the clock stood 83 minutes (a suspended machine)
  // Written as it goes, in whole lines: what a killed run leaves reads back.
  std::string partial = testgame::ReadFile(path);
  std::erase(partial, '\r');  // a text file: CRLF line ends on Windows
  EXPECT_TRUE(partial.ends_with("3 time 10000000\n")) << partial;
  plat::script::StopRecording();
  std::vector<plat::script::Event> events;
  ASSERT_TRUE(plat::script::Load(path, events, error)) << error;
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[0].micros, 16000u);
  EXPECT_EQ(events[1].micros, plat::script::MaxFrameMicros);
}

TEST(LauncherOptions, TheProgramsOwnHelpFollowsTheLaunchersOptions) {
  // The program is named by the last part of its path: /x/y/tour becomes "tour" in the heading.
  const std::string help = plat::HelpText("/x/y/tour", "  -- scene=ID   start at a scene\n");
  const size_t options = help.find("-h, --help");
  const size_t own = help.find("The program's own (tour):\n  -- scene=ID   start at a scene\n");
  const size_t arguments = help.find("Arguments that are not options");
  ASSERT_NE(options, std::string::npos);
  ASSERT_NE(own, std::string::npos) << help;
  // The program's own lines stand between the launcher's options and the note on the remaining
  // arguments.
  EXPECT_LT(options, own);
  EXPECT_LT(own, arguments);
  EXPECT_EQ(plat::HelpText("tour").find("The program's own"), std::string::npos) << "nothing when it has none";
}
