// Between the shared part of face choice (faces.cpp) and each host's part.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "font/engine.h"

namespace plat::font::faces {

struct Request {
  std::string family;  // UTF-8
  bool serif = false;
  int32_t weight = 400;  // the record's weight, 1..1000
  bool bold = false, italic = false, japanese = false;
  bool standard = false;  // one of the program's own names
};

// Family names compare as fontconfig compares them: without blanks or case.
std::string FoldName(std::string_view name);
// A CP932 name cut to fit the record's field, never inside a double-byte character.
void CopyFaceName(std::string_view cp932, char (&field)[win::LF_FACESIZE]);

// The host's part. Every family once, sorted by face name (see Families()).
std::vector<win::LOGFONTA> ListFamilies();
// The face for a request; an empty file when there is no font at all.
FaceChoice Resolve(const Request& request);

}  // namespace plat::font::faces
