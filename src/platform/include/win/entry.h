// The program's entry point, which the program supplies and the launcher calls
// with the command line (the text after the program name) and a show command.
#pragma once
#include "win/types.h"

int32_t WinMain(win::HINSTANCE instance, win::HINSTANCE previous, char* commandLine, int32_t showCommand);

// Help lines of the program's own (its arguments after "--", its keys), shown by
// the launcher's --help after its own options. A program that has any defines
//   extern const char ProgramHelp[] = "...";
// the launcher's default is empty.
extern const char ProgramHelp[];
