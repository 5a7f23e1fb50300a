// Where the running program's file is, as a host path; empty when unknown.
#pragma once
#include <string>

namespace plat {
std::string ProgramHostPath();
}
