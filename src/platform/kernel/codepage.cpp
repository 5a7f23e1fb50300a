// CP932, the ANSI code page: lead bytes, case, and the calls the program makes.
// The conversions to and from Unicode are the host's (codepage_posix.cpp, codepage_win32.cpp).
#include "plat/text.h"
#include "win/kernel.h"
#include "win/user.h"

namespace plat {

bool IsCp932LeadByte(uint8_t b) { return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC); }

void UpperCaseCp932(std::span<char> text) {
  for (size_t i = 0; i < text.size(); ++i) {
    const auto b = static_cast<uint8_t>(text[i]);
    if (b == 0) break;
    if (IsCp932LeadByte(b)) {
      ++i;  // the trail byte may look like a letter; it is not one
      continue;
    }
    if (b >= 'a' && b <= 'z') text[i] = static_cast<char>(b - 'a' + 'A');
  }
}

}  // namespace plat

namespace win {

UINT GetACP() { return CP_932; }
BOOL IsDBCSLeadByte(BYTE byte) { return plat::IsCp932LeadByte(byte) ? TRUE : FALSE; }

DWORD CharUpperBuffA(char* text, DWORD length) {
  if (!text) return 0;
  plat::UpperCaseCp932(std::span<char>(text, length));
  return length;
}

}  // namespace win
