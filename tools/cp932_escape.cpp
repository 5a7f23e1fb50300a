// cp932_escape IN OUT: writes a copy of the UTF-8 C++ source IN in which every
// non-ASCII character inside a narrow string or character literal is replaced by
// the octal escapes of its CP932 bytes. Compilers without -fexec-charset=CP932
// (clang) then build the same byte strings as g++ does from the original.
// Octal escapes take at most three digits, so a following letter or digit
// cannot join them (as it would join a \x escape). u8, u, U and L literals,
// raw strings, comments and code outside literals are copied unchanged.
#include <iconv.h>

#include <cctype>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

namespace {

bool Fail(const std::string& why) {
  std::fprintf(stderr, "cp932_escape: %s\n", why.c_str());
  return false;
}

// The octal escapes of one run of non-ASCII UTF-8 text in CP932.
bool Escape(const std::string& utf8, std::string& out, const std::string& where) {
  iconv_t cd = iconv_open("CP932", "UTF-8");
  if (cd == reinterpret_cast<iconv_t>(-1)) return Fail("no UTF-8 to CP932 conversion");
  std::string bytes(utf8.size() * 2 + 4, '\0');
  char* in = const_cast<char*>(utf8.data());
  size_t inLeft = utf8.size();
  char* to = bytes.data();
  size_t toLeft = bytes.size();
  const size_t done = iconv(cd, &in, &inLeft, &to, &toLeft);
  iconv_close(cd);
  if (done == static_cast<size_t>(-1)) return Fail(where + ": a character CP932 cannot hold");
  bytes.resize(bytes.size() - toLeft);
  for (unsigned char b : bytes) {
    char esc[5];
    std::snprintf(esc, sizeof esc, "\\%03o", b);
    out += esc;
  }
  return true;
}

bool Convert(const std::string& src, std::string& out, const std::string& name) {
  size_t i = 0, line = 1;
  const size_t n = src.size();
  auto where = [&] { return name + ":" + std::to_string(line); };
  while (i < n) {
    const char c = src[i];
    if (c == '\n') ++line;
    if (c == '/' && i + 1 < n && src[i + 1] == '/') {  // line comment
      const size_t end = src.find('\n', i);
      const size_t stop = end == std::string::npos ? n : end;
      out.append(src, i, stop - i);
      i = stop;
      continue;
    }
    if (c == '/' && i + 1 < n && src[i + 1] == '*') {  // block comment
      const size_t end = src.find("*/", i + 2);
      const size_t stop = end == std::string::npos ? n : end + 2;
      for (size_t k = i; k < stop; ++k) line += src[k] == '\n';
      out.append(src, i, stop - i);
      i = stop;
      continue;
    }
    if (std::isalnum(static_cast<unsigned char>(c)) || c == '_') {  // identifier, number or literal prefix
      size_t end = i;
      while (end < n && (std::isalnum(static_cast<unsigned char>(src[end])) || src[end] == '_' ||
                         (src[end] == '\'' && std::isdigit(static_cast<unsigned char>(src[i])) && end + 1 < n &&
                          std::isalnum(static_cast<unsigned char>(src[end + 1])))))  // 1'000 digit separators
        ++end;
      const std::string word = src.substr(i, end - i);
      out += word;
      i = end;
      const bool prefix = word == "u8" || word == "u" || word == "U" || word == "L" || word == "R" ||
                          word == "u8R" || word == "uR" || word == "UR" || word == "LR";
      if (i < n && prefix && (src[i] == '"' || src[i] == '\'')) {
        if (word.back() == 'R' && src[i] == '"') {  // raw string: copied up to )delim"
          const size_t open = src.find('(', i);
          if (open == std::string::npos) return Fail(where() + ": unterminated raw string");
          const std::string close = ")" + src.substr(i + 1, open - i - 1) + "\"";
          const size_t end2 = src.find(close, open);
          if (end2 == std::string::npos) return Fail(where() + ": unterminated raw string");
          const size_t stop = end2 + close.size();
          for (size_t k = i; k < stop; ++k) line += src[k] == '\n';
          out.append(src, i, stop - i);
          i = stop;
          continue;
        }
        // A wide or UTF-8 literal keeps its characters: copy it with its escapes.
        const char quote = src[i];
        out += src[i++];
        while (i < n && src[i] != quote && src[i] != '\n') {
          if (src[i] == '\\' && i + 1 < n) out += src[i++];
          out += src[i++];
        }
        if (i < n) out += src[i++];
      }
      continue;
    }
    if (c == '"' || c == '\'') {  // a narrow literal: its non-ASCII runs become CP932 escapes
      const char quote = c;
      out += src[i++];
      while (i < n && src[i] != quote && src[i] != '\n') {
        if (src[i] == '\\' && i + 1 < n) {
          out += src[i++];
          out += src[i++];
          continue;
        }
        if (static_cast<unsigned char>(src[i]) >= 0x80) {
          size_t end = i;
          while (end < n && static_cast<unsigned char>(src[end]) >= 0x80) ++end;
          if (!Escape(src.substr(i, end - i), out, where())) return false;
          i = end;
          continue;
        }
        out += src[i++];
      }
      if (i < n) out += src[i++];
      continue;
    }
    out += src[i++];
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: cp932_escape IN OUT\n");
    return 2;
  }
  std::ifstream in(argv[1], std::ios::binary);
  if (!in) return Fail(std::string("cannot read ") + argv[1]) ? 0 : 1;
  const std::string src((std::istreambuf_iterator<char>(in)), {});
  std::string out = "#line 1 \"" + std::string(argv[1]) + "\"\n";
  if (!Convert(src, out, argv[1])) return 1;
  // Written only when changed, so an unchanged copy does not rebuild its object.
  std::ifstream old(argv[2], std::ios::binary);
  if (old && std::string((std::istreambuf_iterator<char>(old)), {}) == out) return 0;
  std::ofstream f(argv[2], std::ios::binary | std::ios::trunc);
  if (!(f << out)) return Fail(std::string("cannot write ") + argv[2]) ? 0 : 1;
  return 0;
}
