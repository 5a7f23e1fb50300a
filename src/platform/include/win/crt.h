// The C runtime's file functions as the Windows runtime offers them: paths are
// Windows-style (backslashes, any case) and text modes ("rt", "wt", "at") are accepted.
#pragma once
#include <cstdio>

namespace win {

std::FILE* fopen(const char* path, const char* mode);
int remove(const char* path);

}  // namespace win
