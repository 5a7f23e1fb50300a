// UTF-16, the Windows host's own text, at the edges of the wide calls.
#pragma once
#include <string>
#include <string_view>

namespace plat {

// Invalid UTF-8 bytes become U+FFFD; lone surrogates become U+FFFD in UTF-8.
std::wstring Utf8ToWide(std::string_view utf8);
std::string WideToUtf8(std::wstring_view wide);

}  // namespace plat
