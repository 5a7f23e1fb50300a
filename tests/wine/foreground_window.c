/* Prints the title of Windows' foreground window (UTF-8), for the Wine tests:
   the system's own answer to which window is in front. */
#include <stdio.h>
#include <windows.h>

int main(void) {
  wchar_t title[256] = L"";
  char text[1024] = "";
  HWND window = GetForegroundWindow();
  if (window) GetWindowTextW(window, title, 256);
  WideCharToMultiByte(CP_UTF8, 0, title, -1, text, sizeof text, NULL, NULL);
  printf("%s\n", text);
  return 0;
}
