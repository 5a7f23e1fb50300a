// The browser's installed families: the faces the page brings in the fonts/
// folder beside the program (its data bundle), read with FreeType. A request is
// resolved by the desktop's rules: the face of that family (its name compared
// without blanks or case) when it has Japanese where Shift_JIS is asked for, else
// a Japanese face of the same kind (Mincho for serif requests, else Gothic).
#include <ft2build.h>
#include FT_FREETYPE_H

#include <dirent.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "font/faces.h"
#include "plat/paths.h"
#include "plat/text.h"
#include "win/kernel.h"

namespace plat::font::faces {
namespace {

struct Face {
  std::string family;  // UTF-8
  std::string file;
  int32_t index = 0;
  bool japanese = false, bold = false, italic = false, fixed = false, symbol = false;
};

std::string FontsFolder() {
  char path[1024];
  const win::DWORD n = win::GetModuleFileNameA(nullptr, path, sizeof path);
  const std::string host = ToHostPath(std::string_view(path, n));
  const size_t slash = host.rfind('/');
  return (slash == std::string::npos ? std::string(".") : host.substr(0, slash)) + "/fonts";
}

std::vector<Face> Scan() {
  std::vector<Face> faces;
  FT_Library library = nullptr;
  if (FT_Init_FreeType(&library) != 0) return faces;
  const std::string folder = FontsFolder();
  std::vector<std::string> files;
  if (DIR* dir = opendir(folder.c_str())) {
    while (dirent* e = readdir(dir)) {
      const std::string name = e->d_name;
      if (name.ends_with(".ttf") || name.ends_with(".otf") || name.ends_with(".ttc")) files.push_back(folder + "/" + name);
    }
    closedir(dir);
  }
  std::sort(files.begin(), files.end());
  for (const std::string& file : files) {
    for (FT_Long index = 0, count = 1; index < count && index < 64; ++index) {
      FT_Face face = nullptr;
      if (FT_New_Face(library, file.c_str(), index, &face) != 0) break;
      count = face->num_faces;
      Face f;
      f.family = face->family_name ? face->family_name : "";
      f.file = file;
      f.index = static_cast<int32_t>(index);
      f.japanese = FT_Get_Char_Index(face, U'あ') != 0 && FT_Get_Char_Index(face, U'漢') != 0;
      f.bold = (face->style_flags & FT_STYLE_FLAG_BOLD) != 0;
      f.italic = (face->style_flags & FT_STYLE_FLAG_ITALIC) != 0;
      f.fixed = FT_IS_FIXED_WIDTH(face);
      f.symbol = FT_Get_Char_Index(face, 'A') == 0 && FT_Get_Char_Index(face, 'a') == 0;
      FT_Done_Face(face);
      if (!f.family.empty()) faces.push_back(std::move(f));
    }
  }
  FT_Done_FreeType(library);
  return faces;
}

const std::vector<Face>& Faces() {
  static const std::vector<Face> faces = Scan();
  return faces;
}

// The family's face closest to the style asked for; null when none qualifies.
const Face* Find(const std::string& family, const Request& request, bool needJapanese) {
  const std::string wanted = FoldName(family);
  const Face* best = nullptr;
  for (const Face& f : Faces()) {
    if (FoldName(f.family) != wanted || (needJapanese && !f.japanese)) continue;
    if (!best || (f.bold == request.bold && f.italic == request.italic)) best = &f;
  }
  return best;
}

FaceChoice Describe(const Face& f, const Request& request) {
  return ChoiceFor({f.family, f.file, f.index, f.japanese, f.bold, f.italic}, request);
}

}  // namespace

std::vector<win::LOGFONTA> ListFamilies() {
  std::map<std::string, FamilyTraits> families;  // by CP932 face name
  for (const Face& f : Faces()) {
    FamilyTraits& family = families[Utf8ToCp932(f.family)];
    family.japanese = family.japanese || f.japanese;
    family.symbol = family.symbol || f.symbol;
    family.fixed = family.fixed && f.fixed;
  }
  return FamilyRecords(families);
}

FaceChoice Resolve(const Request& request) {
  if (const Face* f = Find(request.family, request, request.japanese)) return Describe(*f, request);
  const Face* fallback = Find(request.serif ? "IPAMincho" : "IPAGothic", request, true);
  for (const Face& f : Faces()) {
    if (fallback) break;
    const bool mincho = f.family.find("Mincho") != std::string::npos;
    if (f.japanese && mincho == request.serif) fallback = &f;
  }
  for (const Face& f : Faces()) {
    if (fallback) break;
    if (f.japanese) fallback = &f;
  }
  if (!fallback && !Faces().empty()) fallback = &Faces().front();
  return fallback ? Describe(*fallback, request) : FaceChoice{};
}

}  // namespace plat::font::faces
