// The browser has no installed fonts and no fontconfig: the program's page brings
// its faces in the data bundle's fonts/ folder, and they are the installed families.
// A face is chosen by its family name; a missing one, or one without Japanese where
// Shift_JIS is asked for, gives way to the first face that covers Japanese.
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_SFNT_NAMES_H

#include <dirent.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "font/engine.h"
#include "plat/paths.h"
#include "plat/text.h"
#include "win/kernel.h"

namespace plat::font {
namespace {

struct Face {
  std::string family;  // UTF-8
  std::string file;
  int32_t index = 0;
  bool japanese = false, bold = false, italic = false, fixed = false;
};

std::string FontsFolder() {
  char path[1024];
  const win::DWORD n = win::GetModuleFileNameA(nullptr, path, sizeof path);
  std::string host = ToHostPath(std::string(path, n));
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
      if (name.size() > 4 && (name.ends_with(".ttf") || name.ends_with(".otf") || name.ends_with(".ttc")))
        files.push_back(folder + "/" + name);
    }
    closedir(dir);
  }
  std::sort(files.begin(), files.end());
  for (const std::string& file : files) {
    for (FT_Long index = 0, count = 1; index < count && index < 16; ++index) {
      FT_Face face = nullptr;
      if (FT_New_Face(library, file.c_str(), index, &face) != 0) break;
      count = face->num_faces;
      Face f;
      f.family = face->family_name ? face->family_name : "";
      f.file = file;
      f.index = static_cast<int32_t>(index);
      f.japanese = FT_Get_Char_Index(face, 0x3042) != 0 && FT_Get_Char_Index(face, 0x6F22) != 0;  // あ 漢
      f.bold = (face->style_flags & FT_STYLE_FLAG_BOLD) != 0;
      f.italic = (face->style_flags & FT_STYLE_FLAG_ITALIC) != 0;
      f.fixed = FT_IS_FIXED_WIDTH(face);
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

}  // namespace

const std::vector<win::LOGFONTA>& Families() {
  static const std::vector<win::LOGFONTA> families = [] {
    std::map<std::string, const Face*> byName;
    for (const Face& f : Faces()) byName.emplace(Utf8ToCp932(f.family), &f);
    std::vector<win::LOGFONTA> list;
    for (const auto& [name, face] : byName) {
      win::LOGFONTA record;
      const size_t n = std::min(name.size(), sizeof record.lfFaceName - 1);
      std::memcpy(record.lfFaceName, name.data(), n);
      record.lfFaceName[n] = '\0';
      record.lfWeight = win::FW_NORMAL;
      record.lfCharSet = face->japanese ? win::SHIFTJIS_CHARSET : win::ANSI_CHARSET;
      record.lfOutPrecision = win::OUT_TT_PRECIS;
      record.lfQuality = win::DEFAULT_QUALITY;
      record.lfPitchAndFamily = face->fixed ? win::FIXED_PITCH : win::VARIABLE_PITCH;
      list.push_back(record);
    }
    return list;
  }();
  return families;
}

FaceChoice ChooseFace(const win::LOGFONTA& logFont) {
  const std::string name = Cp932ToUtf8(std::string_view(logFont.lfFaceName, strnlen(logFont.lfFaceName, win::LF_FACESIZE)));
  const bool bold = logFont.lfWeight >= win::FW_BOLD, italic = logFont.lfItalic != 0;
  const bool japanese = logFont.lfCharSet == win::SHIFTJIS_CHARSET;
  const Face* best = nullptr;
  for (const Face& f : Faces()) {
    if (f.family != name || (japanese && !f.japanese)) continue;
    if (!best || (f.bold == bold && f.italic == italic)) best = &f;
  }
  if (!best) {
    for (const Face& f : Faces())
      if (f.japanese && (!best || (!f.bold && !f.italic))) best = best && !best->bold && !best->italic ? best : &f;
  }
  if (!best && !Faces().empty()) best = &Faces().front();
  if (!best) return {};
  FaceChoice choice;
  choice.family = best->family;
  choice.file = best->file;
  choice.index = best->index;
  choice.coversJapanese = best->japanese;
  choice.syntheticBold = bold && !best->bold;
  choice.syntheticItalic = italic && !best->italic;
  return choice;
}

}  // namespace plat::font
