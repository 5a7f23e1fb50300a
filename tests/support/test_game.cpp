/*
 * Forwards the shell's global game functions to hooks that a test sets at run time, and adds
 * helpers to start the program and handle temporary files. Hooks go into Current() before
 * RunProgram, and Reset() empties them all.
 */
#include "support/test_game.h"

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "om/om.h"
#include "plat/paths.h"
#include "plat/test.h"

namespace testgame {

Hooks& Current() {
  static Hooks hooks;
  return hooks;
}

void Reset() { Current() = Hooks{}; }

int32_t RunProgram(const std::string& commandLine) {
  // WinMain gets a writable copy that lives until it returns.
  std::string line = commandLine;
  return WinMain(nullptr, nullptr, line.data(), 1);
}

TempDir::TempDir() {
  char pattern[] = "/tmp/om-test-XXXXXX";
  const char* made = mkdtemp(pattern);
  path_ = made ? made : "/tmp";
}

TempDir::~TempDir() {
  std::error_code ec;
  // The fallback path is the shared /tmp itself, which must not be deleted. The error_code
  // overload keeps file system errors from throwing in the destructor.
  if (path_ != "/tmp") std::filesystem::remove_all(path_, ec);
}

std::string ReadFile(const std::string& path) {
  std::ifstream f(plat::HostFsPath(path), std::ios::binary);  // host paths are UTF-8 on every host
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

std::string HostJoin(const std::string& folder, std::string file) {
  const char separator = static_cast<char>(std::filesystem::path::preferred_separator);
  std::replace(file.begin(), file.end(), '/', separator);
  return folder + separator + file;
}

void WriteFile(const std::string& path, const std::string& text) {
  std::ofstream f(plat::HostFsPath(path), std::ios::binary);
  f << text;
}

}  // namespace testgame

void StartPlay() {
  // An unset hook is skipped, because calling an empty std::function throws.
  if (auto& f = testgame::Current().startPlay) f();
}
void OnActivate(int32_t active) {
  if (auto& f = testgame::Current().onActivate) f(active);
}
void Scene1Frame() {
  if (auto& f = testgame::Current().scene1) f();
}
