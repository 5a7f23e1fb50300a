// The page names the program's file: its data bundle is unpacked beside it
// (OM_PROGRAM, set by web/om-page.js, e.g. /pilefall/pilefall).
#include "kernel/program_path.h"

#include <cstdlib>

namespace plat {

std::string ProgramHostPath() {
  const char* path = std::getenv("OM_PROGRAM");
  return path && *path == '/' ? std::string(path) : std::string();
}

}  // namespace plat
