// A stand-in game for the framework's tests: the shell's three game functions
// call whatever the test put here.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace testgame {

struct Hooks {
  std::function<void()> startPlay;
  std::function<void(int32_t)> onActivate;
  std::function<void()> scene1;
};
Hooks& Current();
void Reset();

// Runs WinMain on a fresh headless layer; returns its result.
int32_t RunProgram(const std::string& commandLine = "");

// A temporary directory, removed with everything in it when the object goes.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::string& path() const { return path_; }
  std::string File(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

// A host path as the framework names it: the folder, then the file with each
// '/' as the host's own separator ('\\' on Windows).
std::string HostJoin(const std::string& folder, std::string file);

std::string ReadFile(const std::string& path);
void WriteFile(const std::string& path, const std::string& text);

}  // namespace testgame
