// The launcher: the input's lines as command-line arguments, and the input as a script.
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "launcher/script.h"
#include "plat/options.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes = fuzz::Bytes(data, size);
  std::vector<std::string> args{"pilefall"};
  size_t at = 0;
  // At most 31 lines follow the program name. A blank line between others becomes an empty
  // argument, while a final newline adds none.
  while (at < bytes.size() && args.size() < 32) {
    // Without a further newline find returns npos, and min turns that into the end of the input.
    const size_t end = std::min(bytes.find('\n', at), bytes.size());
    args.emplace_back(bytes.substr(at, end - at));
    at = end + 1;
  }
  std::vector<const char*> argv;
  // Pointers are taken only once args is complete, since growing the vector could move the
  // strings.
  for (const std::string& a : args) argv.push_back(a.c_str());
  plat::Options options;
  std::string error;
  plat::ParseOptions(static_cast<int>(argv.size()), argv.data(), options, error);

  std::vector<plat::script::Event> events;
  plat::script::Parse(std::string(bytes), "fuzz.txt", events, error);
  return 0;
}
