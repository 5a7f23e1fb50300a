/*
 * Asks Linux for the running executable's path, with empty text when the link cannot be read.
 */
#include "kernel/program_path.h"

#include <unistd.h>

namespace plat {

std::string ProgramHostPath() {
  char host[4096];
  const ssize_t n = readlink("/proc/self/exe", host, sizeof host - 1);
  return n > 0 ? std::string(host, static_cast<size_t>(n)) : std::string();
}

}  // namespace plat
