// The program's entry point, which the program supplies and the launcher calls
// with the command line (the text after the program name) and a show command.
#pragma once
#include "win/types.h"

int32_t WinMain(win::HINSTANCE instance, win::HINSTANCE previous, char* commandLine, int32_t showCommand);
