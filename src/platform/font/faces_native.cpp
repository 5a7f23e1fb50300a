// Installed families and the face behind a logical-font record, through
// fontconfig. fontconfig's matching never fails (an unknown name quietly gives
// some default face), so every match is checked against the name asked for.
#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <set>

#include "font/engine.h"
#include "plat/text.h"

namespace plat::font {
namespace {

// Implements the family list and the choice of a face entirely on top of fontconfig. Families
// lists the installed faces once, merged by family name. ChooseFace turns a record into a Request,
// looks it up in a bounded table and calls Resolve on a miss; Resolve matches, verifies and falls
// back, and Describe converts the winning pattern. Both results sit in function statics, so later
// font installations do not show in the family list. Owned fontconfig objects are freed by these
// deleters, while values read from a pattern are borrowed from it.
struct PatternDeleter {
  void operator()(FcPattern* p) const { FcPatternDestroy(p); }
};
struct FontSetDeleter {
  void operator()(FcFontSet* s) const { FcFontSetDestroy(s); }
};
struct ObjectSetDeleter {
  void operator()(FcObjectSet* s) const { FcObjectSetDestroy(s); }
};
using Pattern = std::unique_ptr<FcPattern, PatternDeleter>;

std::string_view Utf8(const char8_t* text) { return reinterpret_cast<const char*>(text); }
const FcChar8* Fc(const char* text) { return reinterpret_cast<const FcChar8*>(text); }

// The program's own face names, which no installed face carries.
struct NameMapping {
  const char8_t* name;
  const char* family;
};
// Names are UTF-8, compared whole with the converted record name in MakeRequest. A hit also sets
// standard, which makes the cell height equal the em size.
constexpr NameMapping kOwnNames[] = {
    {u8"標準ゴシック", "IPAGothic"},
    {u8"標準明朝", "IPAMincho"},
};

bool CoversJapanese(const FcPattern* pattern) {
  FcLangSet* langs = nullptr;
  // The language set belongs to the pattern and is not freed here. A face that declares no
  // languages counts as not Japanese.
  if (FcPatternGetLangSet(pattern, FC_LANG, 0, &langs) != FcResultMatch || !langs) return false;
  return FcLangSetHasLang(langs, Fc("ja")) != FcLangDifferentLang;
}

// Symbol faces say so, or have no Latin letters at all.
bool IsSymbol(const FcPattern* pattern) {
  FcBool symbol = FcFalse;
  if (FcPatternGetBool(pattern, FC_SYMBOL, 0, &symbol) == FcResultMatch && symbol) return true;
  FcCharSet* chars = nullptr;
  // A missing character set proves nothing about Latin letters, so it does not make a symbol face.
  if (FcPatternGetCharSet(pattern, FC_CHARSET, 0, &chars) != FcResultMatch || !chars) return false;
  return !FcCharSetHasChar(chars, 'A') && !FcCharSetHasChar(chars, 'a');
}

std::string FirstFamily(const FcPattern* pattern) {
  FcChar8* family = nullptr;
  if (FcPatternGetString(pattern, FC_FAMILY, 0, &family) != FcResultMatch || !family) return {};
  return reinterpret_cast<const char*>(family);
}

// Family names compare as fontconfig compares them: without blanks or case.
std::string FoldName(std::string_view name) {
  std::string folded;
  for (const char c : name) {
    if (c == ' ') continue;
    // Changes only ASCII capitals; every byte of a multi-byte UTF-8 character is 0x80 or above and
    // stays as it is.
    folded += (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
  }
  return folded;
}

bool HasFamily(const FcPattern* pattern, const std::string& name) {
  const std::string wanted = FoldName(name);
  FcChar8* family = nullptr;
  // Walks all the names the face carries, since the requested one may be an alternative to the
  // first. The getter stops matching once i passes the last name.
  for (int i = 0; FcPatternGetString(pattern, FC_FAMILY, i, &family) == FcResultMatch; ++i) {
    if (FoldName(reinterpret_cast<const char*>(family)) == wanted) return true;
  }
  return false;
}

// A CP932 name cut to fit the record's field, never inside a double-byte character.
void CopyFaceName(std::string_view cp932, char (&field)[win::LF_FACESIZE]) {
  size_t used = 0;
  while (used < cp932.size()) {
    // A lead byte at the very end has no partner and counts as a single byte, so the step never
    // runs past the name.
    const size_t step = (IsCp932LeadByte(static_cast<uint8_t>(cp932[used])) && used + 1 < cp932.size()) ? 2 : 1;
    // The last byte is reserved for the terminator: with 31 bytes usable and 30 taken, a
    // double-byte character ends the copy early.
    if (used + step > sizeof field - 1) break;
    used += step;
  }
  std::memcpy(field, cp932.data(), used);
  // Clears the whole remainder, which both terminates the name and leaves no stale bytes in the
  // record.
  std::memset(field + used, 0, sizeof field - used);
}

std::vector<win::LOGFONTA> ListFamilies() {
  if (!FcInit()) return {};
  const Pattern all(FcPatternCreate());
  // Names every property the loop reads, because the listed patterns hold nothing else; the
  // closing nullptr ends the argument list.
  const std::unique_ptr<FcObjectSet, ObjectSetDeleter> objects(
      FcObjectSetBuild(FC_FAMILY, FC_FILE, FC_LANG, FC_CHARSET, FC_SPACING, FC_SYMBOL, nullptr));
  if (!all || !objects) return {};
  const std::unique_ptr<FcFontSet, FontSetDeleter> set(FcFontList(nullptr, all.get(), objects.get()));
  if (!set) return {};

  // The defaults are the starting values for merging: japanese and symbol turn true with any one
  // face, fixed turns false with any one proportional face.
  struct Family {
    bool japanese = false, symbol = false, fixed = true;
  };
  std::map<std::string, Family> families;  // by CP932 face name
  for (int i = 0; i < set->nfont; ++i) {
    const FcPattern* face = set->fonts[i];
    const std::string name = FirstFamily(face);
    // A face without a family name cannot be asked for by name, so it is left out.
    if (name.empty()) continue;
    Family& family = families[Utf8ToCp932(name)];
    family.japanese = family.japanese || CoversJapanese(face);
    family.symbol = family.symbol || IsSymbol(face);
    // The default holds when the pattern has no spacing entry, and so marks the family as variable
    // pitch.
    int spacing = FC_PROPORTIONAL;
    FcPatternGetInteger(face, FC_SPACING, 0, &spacing);
    family.fixed = family.fixed && spacing >= FC_MONO;
  }

  std::vector<win::LOGFONTA> list;
  std::set<std::string> seen;  // names that only differ past the field's end
  // The map iterates in byte order of the CP932 names, which gives the list its sorting.
  for (const auto& [name, family] : families) {
    win::LOGFONTA record;
    CopyFaceName(name, record.lfFaceName);
    // The set sees the cut name, so of two families alike in their first 31 bytes only the first
    // is listed.
    if (!seen.insert(record.lfFaceName).second) continue;
    record.lfWeight = win::FW_NORMAL;
    // Japanese coverage outranks the symbol flag when a family has both.
    record.lfCharSet = family.japanese ? win::SHIFTJIS_CHARSET
                       : family.symbol ? win::SYMBOL_CHARSET
                                       : win::ANSI_CHARSET;
    record.lfOutPrecision = win::OUT_TT_PRECIS;
    record.lfQuality = win::DEFAULT_QUALITY;
    record.lfPitchAndFamily = family.fixed ? win::FIXED_PITCH : win::VARIABLE_PITCH;
    list.push_back(record);
  }
  return list;
}

struct Request {
  std::string family;  // UTF-8
  bool serif = false;
  // On fontconfig's scale, not the record's: MakeRequest converts 400 to 80 and 700 to 200.
  int weight = FC_WEIGHT_REGULAR;
  bool bold = false, italic = false, japanese = false;
  bool standard = false;  // one of the program's own names
};

Pattern Match(const std::string& family, const Request& request, bool wantJapanese) {
  Pattern pattern(FcPatternCreate());
  // A null pattern, here or from FcFontMatch, means no match; Resolve tests for it before each
  // use.
  if (!pattern) return nullptr;
  FcPatternAddString(pattern.get(), FC_FAMILY, Fc(family.c_str()));
  FcPatternAddInteger(pattern.get(), FC_WEIGHT, request.weight);
  FcPatternAddInteger(pattern.get(), FC_SLANT, request.italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
  // Adds a preference and not a filter, so a face without Japanese can still come back and has to
  // be checked.
  if (wantJapanese) FcPatternAddString(pattern.get(), FC_LANG, Fc("ja"));
  // Configuration rules go first and defaults second, filling only what is still unset; matching
  // relies on both having run.
  FcConfigSubstitute(nullptr, pattern.get(), FcMatchPattern);
  FcDefaultSubstitute(pattern.get());
  FcResult result = FcResultNoMatch;
  return Pattern(FcFontMatch(nullptr, pattern.get(), &result));
}

// Copies everything it needs into the choice, so the pattern may be freed as soon as this returns.
FaceChoice Describe(const FcPattern* match, const Request& request) {
  FaceChoice choice;
  choice.family = FirstFamily(match);
  FcChar8* file = nullptr;
  if (FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch && file) {
    choice.file = reinterpret_cast<const char*>(file);
  }
  int index = 0;
  // On a missing entry index keeps 0, the first face in the file.
  FcPatternGetInteger(match, FC_INDEX, 0, &index);
  choice.index = index;
  choice.coversJapanese = CoversJapanese(match);
  // fontconfig's own synthesis rules mark a face it would embolden or slant
  // (and rewrite its weight and slant to match); we do both ourselves.
  int weight = FC_WEIGHT_REGULAR, slant = FC_SLANT_ROMAN;
  FcBool embolden = FcFalse;
  FcMatrix* matrix = nullptr;
  FcPatternGetInteger(match, FC_WEIGHT, 0, &weight);
  FcPatternGetInteger(match, FC_SLANT, 0, &slant);
  FcPatternGetBool(match, FC_EMBOLDEN, 0, &embolden);
  const bool slantedByConfig = FcPatternGetMatrix(match, FC_MATRIX, 0, &matrix) == FcResultMatch && matrix &&
                               matrix->xy != 0.0;
  // Bold is made up only when asked for and when the face is lighter than demibold or marked for
  // emboldening; the mark matters because the reported weight may already have been raised.
  choice.syntheticBold = request.bold && (embolden || weight < FC_WEIGHT_DEMIBOLD);
  // Likewise for italic: an upright face, or one slanted merely by a shear in its matrix, needs
  // slanting. A true italic or oblique face does not.
  choice.syntheticItalic = request.italic && (slantedByConfig || slant == FC_SLANT_ROMAN);
  choice.cellIsEm = request.standard;
  return choice;
}

Request MakeRequest(const win::LOGFONTA& logFont) {
  Request request;
  // The field may be filled to its last byte with no terminator, so the length is bounded by its
  // size.
  const std::string name = Cp932ToUtf8(std::string_view(logFont.lfFaceName, strnlen(logFont.lfFaceName, win::LF_FACESIZE)));
  request.family = name;
  for (const auto& own : kOwnNames) {
    if (name == Utf8(own.name)) {
      request.family = own.family;
      request.standard = true;
    }
  }
  // The upper four bits hold the family kind and the low bits the pitch, hence the mask.
  const bool romanFamily = (logFont.lfPitchAndFamily & 0xF0) == win::FF_ROMAN;
  // Runs after the name mapping, so a mapped name is recognised by the "Mincho" in its IPA face.
  request.serif = romanFamily || request.family.find(Utf8(u8"明朝")) != std::string::npos ||
                  request.family.find("Mincho") != std::string::npos;
  // A record without a name is decided by its family bits alone: roman gives Mincho, anything else
  // Gothic.
  if (request.family.empty()) request.family = request.serif ? "IPAMincho" : "IPAGothic";
  // Zero and negative weights mean normal, and larger ones stop at 1000, so 1500 becomes 1000.
  // Bold is judged on this value before the scale changes.
  const int32_t weight = logFont.lfWeight <= 0 ? win::FW_NORMAL : std::min<int32_t>(logFont.lfWeight, 1000);
  request.weight = FcWeightFromOpenType(weight);
  request.bold = weight >= win::FW_BOLD;
  request.italic = logFont.lfItalic != 0;
  request.japanese = logFont.lfCharSet == win::SHIFTJIS_CHARSET;
  return request;
}

FaceChoice Resolve(const Request& request) {
  if (!FcInit()) return {};
  Pattern match = Match(request.family, request, false);
  // A returned face proves little by itself: its name must equal the request once folded, and it
  // must cover Japanese if the record asks for Shift_JIS.
  if (match && HasFamily(match.get(), request.family) && (!request.japanese || CoversJapanese(match.get()))) {
    return Describe(match.get(), request);
  }
  // Missing, or no Japanese where Shift_JIS was asked for: a Japanese face of the same kind.
  Pattern fallback = Match(request.serif ? "serif" : "sans-serif", request, true);
  if (fallback && !CoversJapanese(fallback.get())) {
    Pattern other = Match(request.serif ? "IPAMincho" : "IPAGothic", request, true);
    // Taken only when it really covers Japanese; otherwise the generic serif or sans-serif match
    // is kept.
    if (other && CoversJapanese(other.get())) fallback = std::move(other);
  }
  if (fallback) return Describe(fallback.get(), request);
  // Without any fallback the first match is used even though it failed the checks; an empty choice
  // remains when that is missing too.
  return match ? Describe(match.get(), request) : FaceChoice{};
}

}  // namespace

const std::vector<win::LOGFONTA>& Families() {
  static const std::vector<win::LOGFONTA> families = ListFamilies();
  return families;
}

FaceChoice ChooseFace(const win::LOGFONTA& logFont) {
  const Request request = MakeRequest(logFont);
  // Holds every field Resolve depends on; bold is implied by the weight. The zero byte keeps a
  // name ending in digits from running into the weight, and no name can contain one because
  // strnlen stops there.
  const std::string key = request.family + '\0' + std::to_string(request.weight) + (request.italic ? "i" : "r") +
                          (request.japanese ? "j" : "-") + (request.serif ? "s" : "-") +
                          (request.standard ? "o" : "-");
  static std::map<std::string, FaceChoice> chosen;
  auto found = chosen.find(key);
  if (found == chosen.end()) {
    // Drops all entries at once when a new request finds 256 stored; those still in use are simply
    // resolved again.
    if (chosen.size() >= 256) chosen.clear();  // names come from the game; keep the table bounded
    found = chosen.emplace(key, Resolve(request)).first;
  }
  // The caller gets a copy, which outlives any later clearing of the table.
  return found->second;
}

}  // namespace plat::font
