// CP932 conversions through iconv. glibc's "CP932" keeps 0x5C
// as the backslash and 0x7E as the tilde, which "SHIFT_JIS" would not.
#include <iconv.h>

#include <cerrno>

#include "plat/text.h"

namespace plat {
namespace {

// Converts with iconv; an invalid or unmappable sequence costs one input byte
// and becomes `bad` in the output.
std::string Convert(const char* to, const char* from, std::string_view input, std::string_view bad) {
  iconv_t cd = iconv_open(to, from);
  if (cd == reinterpret_cast<iconv_t>(-1)) return std::string(input);
  std::string out;
  out.reserve(input.size() * 4);
  char buffer[256];
  char* in = const_cast<char*>(input.data());
  size_t inLeft = input.size();
  while (inLeft > 0) {
    char* o = buffer;
    size_t oLeft = sizeof buffer;
    const size_t r = iconv(cd, &in, &inLeft, &o, &oLeft);
    out.append(buffer, static_cast<size_t>(o - buffer));
    if (r == static_cast<size_t>(-1) && errno != E2BIG) {
      out.append(bad);
      ++in;
      --inLeft;
      iconv(cd, nullptr, nullptr, nullptr, nullptr);
    }
  }
  iconv_close(cd);
  return out;
}

}  // namespace

std::string Cp932ToUtf8(std::string_view cp932) { return Convert("UTF-8", "CP932", cp932, "?"); }

std::u32string Cp932ToUtf32(std::string_view cp932) {
  const char32_t question = U'?';
  const std::string raw = Convert("UTF-32LE", "CP932", cp932,
                                  std::string_view(reinterpret_cast<const char*>(&question), sizeof question));
  std::u32string out(raw.size() / 4, U'\0');
  for (size_t i = 0; i < out.size(); ++i) {
    const auto* p = reinterpret_cast<const uint8_t*>(raw.data() + i * 4);
    out[i] = static_cast<char32_t>(p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24));
  }
  return out;
}

std::string Utf8ToCp932(std::string_view utf8) { return Convert("CP932", "UTF-8", utf8, "?"); }

}  // namespace plat
