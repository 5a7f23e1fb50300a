/* What the Wine tests ask Windows itself, from outside the program under test:
     probe foreground          prints the title of the foreground window (UTF-8)
     probe move TITLE X Y      moves the window titled TITLE to (X, Y) */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <windows.h>

int main(int argc, char** argv) {
  if (argc == 2 && strcmp(argv[1], "foreground") == 0) {
    wchar_t title[256] = L"";
    char text[1024] = "";
    HWND window = GetForegroundWindow();
    if (window) GetWindowTextW(window, title, 256);
    WideCharToMultiByte(CP_UTF8, 0, title, -1, text, sizeof text, NULL, NULL);
    printf("%s\n", text);
    return 0;
  }
  if (argc == 5 && strcmp(argv[1], "move") == 0) {
    HWND window = FindWindowA(NULL, argv[2]);
    if (!window) return 1;
    return SetWindowPos(window, NULL, atoi(argv[3]), atoi(argv[4]), 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE) ? 0 : 1;
  }
  fprintf(stderr, "usage: probe foreground | probe move TITLE X Y\n");
  return 2;
}
