// Installed families and the face behind a request on Windows: the faces
// shipped in fonts\ beside the program (the IPA faces the program's own names
// stand for) and those in the system's and the user's font folders, read once
// with FreeType. Faces are found by any of their family names, English or
// Japanese, as the system's own font lookup finds them.
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_SFNT_NAMES_H
#include FT_TRUETYPE_IDS_H

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <type_traits>
#include <map>
#include <set>

#include "font/faces.h"
#include "kernel/host_files.h"
#include "kernel/host_system.h"
#include "kernel/wide_win32.h"
#include "plat/text.h"

namespace plat::font::faces {
namespace {

struct InstalledFace {
  std::string file;
  int32_t index = 0;
  std::vector<std::string> families;  // UTF-8; the first is the face's own (English) name
  bool bold = false, italic = false, japanese = false, symbol = false, fixed = false;
};

// UTF-16BE, as the name table keeps Windows names, to UTF-8.
std::string FromUtf16Be(const FT_Byte* bytes, FT_UInt length) {
  std::u32string points;
  for (FT_UInt i = 0; i + 1 < length; i += 2) {
    char32_t unit = static_cast<char32_t>((bytes[i] << 8) | bytes[i + 1]);
    if (unit >= 0xD800 && unit <= 0xDBFF && i + 3 < length) {
      const char32_t low = static_cast<char32_t>((bytes[i + 2] << 8) | bytes[i + 3]);
      if (low >= 0xDC00 && low <= 0xDFFF) {
        unit = 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00);
        i += 2;
      }
    }
    points += unit;
  }
  return Utf32ToUtf8(points);
}

void AddFamily(InstalledFace& face, const std::string& name) {
  if (name.empty()) return;
  for (const std::string& known : face.families)
    if (FoldName(known) == FoldName(name)) return;
  face.families.push_back(name);
}

void Describe(FT_Face ft, InstalledFace& face) {
  if (ft->family_name) AddFamily(face, ft->family_name);
  // The Windows names of the family (name 1), Japanese ones among them.
  const FT_UInt count = FT_Get_Sfnt_Name_Count(ft);
  for (FT_UInt i = 0; i < count; ++i) {
    FT_SfntName name;
    if (FT_Get_Sfnt_Name(ft, i, &name) != 0) continue;
    if (name.platform_id == TT_PLATFORM_MICROSOFT && name.name_id == TT_NAME_ID_FONT_FAMILY &&
        (name.encoding_id == TT_MS_ID_UNICODE_CS || name.encoding_id == TT_MS_ID_SYMBOL_CS))
      AddFamily(face, FromUtf16Be(name.string, name.string_len));
  }
  face.bold = (ft->style_flags & FT_STYLE_FLAG_BOLD) != 0;
  face.italic = (ft->style_flags & FT_STYLE_FLAG_ITALIC) != 0;
  face.fixed = FT_IS_FIXED_WIDTH(ft);
  bool unicode = false;
  for (FT_Int i = 0; i < ft->num_charmaps; ++i) {
    if (ft->charmaps[i]->encoding == FT_ENCODING_MS_SYMBOL) face.symbol = true;
    if (ft->charmaps[i]->encoding == FT_ENCODING_UNICODE) unicode = true;
  }
  if (unicode && FT_Select_Charmap(ft, FT_ENCODING_UNICODE) == 0) {
    // Hiragana, katakana and a common kanji: a face that has them is a Japanese face.
    face.japanese = FT_Get_Char_Index(ft, 0x3042) && FT_Get_Char_Index(ft, 0x30A2) && FT_Get_Char_Index(ft, 0x6F22);
    if (!FT_Get_Char_Index(ft, 'A') && !FT_Get_Char_Index(ft, 'a')) face.symbol = true;
  }
}

bool IsFontFile(const std::string& name) {
  const size_t dot = name.rfind('.');
  if (dot == std::string::npos) return false;
  std::string ext = name.substr(dot + 1);
  for (char& c : ext) c = static_cast<char>((c >= 'A' && c <= 'Z') ? c - 'A' + 'a' : c);
  return ext == "ttf" || ext == "ttc" || ext == "otf" || ext == "otc";
}

std::string Parent(const std::string& path) {
  const size_t cut = path.find_last_of("\\/");
  return cut == std::string::npos ? std::string(".") : path.substr(0, cut);
}

// The font folders in the order they are searched: the program's own first.
std::vector<std::string> FontFolders() {
  std::vector<std::string> folders;
  if (const std::string program = host::ProgramFile(); !program.empty()) folders.push_back(Parent(program) + "\\fonts");
  if (const std::string system = host::SystemFontFolder(); !system.empty()) folders.push_back(system);
  // Fonts a user installed for themselves alone.
  if (const wchar_t* local = _wgetenv(L"LOCALAPPDATA"); local && *local)
    folders.push_back(WideToUtf8(local) + "\\Microsoft\\Windows\\Fonts");
  return folders;
}

struct LibraryDeleter {
  void operator()(FT_Library library) const { FT_Done_FreeType(library); }
};

const std::vector<InstalledFace>& Installed() {
  static const std::vector<InstalledFace> faces = [] {
    std::vector<InstalledFace> found;
    FT_Library raw = nullptr;
    if (FT_Init_FreeType(&raw) != 0) return found;
    const std::unique_ptr<std::remove_pointer_t<FT_Library>, LibraryDeleter> library(raw);
    std::set<std::string> seenFiles;  // a name in two folders: the first folder's face wins
    for (const std::string& folder : FontFolders()) {
      std::vector<std::string> names;
      if (!host::ListDirectory(folder, names)) continue;
      std::sort(names.begin(), names.end());
      for (const std::string& name : names) {
        if (!IsFontFile(name) || !seenFiles.insert(FoldName(name)).second) continue;
        const std::string file = folder + "\\" + name;
        FT_Long count = 1;
        for (FT_Long index = 0; index < count && index < 64; ++index) {
          FT_Face ft = nullptr;
          if (FT_New_Face(library.get(), file.c_str(), index, &ft) != 0) break;
          count = ft->num_faces;
          InstalledFace face;
          face.file = file;
          face.index = static_cast<int32_t>(index);
          Describe(ft, face);
          FT_Done_Face(ft);
          if (!face.families.empty()) found.push_back(std::move(face));
        }
      }
    }
    return found;
  }();
  return faces;
}

bool HasFamily(const InstalledFace& face, const std::string& family) {
  const std::string wanted = FoldName(family);
  for (const std::string& name : face.families)
    if (FoldName(name) == wanted) return true;
  return false;
}

// The face of `family` closest to the style asked for, or null.
const InstalledFace* Best(const std::string& family, const Request& request, bool needJapanese) {
  const InstalledFace* best = nullptr;
  int bestScore = -1;
  for (const InstalledFace& face : Installed()) {
    if (!HasFamily(face, family) || (needJapanese && !face.japanese)) continue;
    const int score = (face.bold == request.bold ? 2 : 0) + (face.italic == request.italic ? 1 : 0);
    if (score > bestScore) best = &face, bestScore = score;
  }
  return best;
}

const InstalledFace* AnyJapanese() {
  for (const InstalledFace& face : Installed())
    if (face.japanese) return &face;
  return nullptr;
}

FaceChoice Choice(const InstalledFace& f, const Request& request) {
  return ChoiceFor({f.families.front(), f.file, f.index, f.japanese, f.bold, f.italic}, request);
}

}  // namespace

std::vector<win::LOGFONTA> ListFamilies() {
  std::map<std::string, FamilyTraits> families;  // by CP932 face name
  for (const InstalledFace& face : Installed()) {
    FamilyTraits& family = families[Utf8ToCp932(face.families.front())];
    family.japanese = family.japanese || face.japanese;
    family.symbol = family.symbol || face.symbol;
    family.fixed = family.fixed && face.fixed;
  }
  return FamilyRecords(families);
}

FaceChoice Resolve(const Request& request) {
  if (const InstalledFace* face = Best(request.family, request, request.japanese)) return Choice(*face, request);
  // Missing, or no Japanese where Shift_JIS was asked for: a Japanese face of the same kind.
  if (const InstalledFace* face = Best(request.serif ? "IPAMincho" : "IPAGothic", request, true))
    return Choice(*face, request);
  if (const InstalledFace* face = AnyJapanese()) return Choice(*face, request);
  if (const InstalledFace* face = Best(request.family, request, false)) return Choice(*face, request);
  return Installed().empty() ? FaceChoice{} : Choice(Installed().front(), request);
}

}  // namespace plat::font::faces
