// What each host's face lookup shares (faces.cpp), and what each host answers
// (faces_linux.cpp through fontconfig, faces_win32.cpp from the font folders,
// faces_web.cpp from the page's bundled faces).
#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "font/engine.h"

namespace plat::font::faces {

// A logical-font record as a lookup needs it.
struct Request {
  std::string family;  // UTF-8; the program's own names already mapped to IPA faces
  bool serif = false;
  int32_t weight = 400;  // 1..1000, as the record gives it
  bool bold = false, italic = false, japanese = false;
  bool standard = false;  // one of the program's own names
};
Request MakeRequest(const win::LOGFONTA& logFont);

// A CP932 name cut to fit the record's field, never inside a double-byte character.
void CopyFaceName(std::string_view cp932, char (&field)[win::LF_FACESIZE]);
// Family names compare without blanks or case.
std::string FoldName(std::string_view name);

// What a family list records of a family: whether any of its faces covers
// Japanese or is a symbol face, and whether all of them are fixed-pitch.
struct FamilyTraits {
  bool japanese = false, symbol = false, fixed = true;
};
// The records of the families (by CP932 face name), sorted by name; names that
// only differ past the record's field are listed once.
std::vector<win::LOGFONTA> FamilyRecords(const std::map<std::string, FamilyTraits>& byName);

// What a host found of a face, and the choice it makes for a request: the
// styles it lacks are made up (synthetic bold and italic).
struct FoundFace {
  std::string family, file;  // UTF-8
  int32_t index = 0;
  bool japanese = false, bold = false, italic = false;
};
FaceChoice ChoiceFor(const FoundFace& face, const Request& request);

// The host's part: every installed family once, and the face a request stands for.
std::vector<win::LOGFONTA> ListFamilies();
FaceChoice Resolve(const Request& request);

}  // namespace plat::font::faces
