// The desktop's installed families and the face behind a request, through
// fontconfig. fontconfig's matching never fails (an unknown name quietly gives
// some default face), so every match is checked against the name asked for.
#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>

#include "font/engine.h"
#include "font/faces.h"
#include "plat/text.h"

namespace plat::font::faces {
namespace {

// Answers the two host questions, which families exist and which face fits a request, by querying
// fontconfig. ListFamilies merges the listed faces by family name and passes their traits to
// FamilyRecords. Resolve tries the requested name through Match, verifies the result, falls back
// to a Japanese face of the same kind, and lets Describe turn the winner into a FaceChoice. Owned
// fontconfig objects sit in unique_ptrs with these deleters, while strings and sets read from a
// pattern are borrowed from it and last only as long as it does.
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

const FcChar8* Fc(const char* text) { return reinterpret_cast<const FcChar8*>(text); }

bool CoversJapanese(const FcPattern* pattern) {
  FcLangSet* langs = nullptr;
  if (FcPatternGetLangSet(pattern, FC_LANG, 0, &langs) != FcResultMatch || !langs) return false;
  // Anything but a different language counts, so a match that differs only in territory is
  // accepted.
  return FcLangSetHasLang(langs, Fc("ja")) != FcLangDifferentLang;
}

// Symbol faces say so, or have no Latin letters at all.
bool IsSymbol(const FcPattern* pattern) {
  FcBool symbol = FcFalse;
  if (FcPatternGetBool(pattern, FC_SYMBOL, 0, &symbol) == FcResultMatch && symbol) return true;
  FcCharSet* chars = nullptr;
  // With no character set to inspect, the face is treated as an ordinary one.
  if (FcPatternGetCharSet(pattern, FC_CHARSET, 0, &chars) != FcResultMatch || !chars) return false;
  return !FcCharSetHasChar(chars, 'A') && !FcCharSetHasChar(chars, 'a');
}

std::string FirstFamily(const FcPattern* pattern) {
  FcChar8* family = nullptr;
  if (FcPatternGetString(pattern, FC_FAMILY, 0, &family) != FcResultMatch || !family) return {};
  return reinterpret_cast<const char*>(family);
}

bool HasFamily(const FcPattern* pattern, const std::string& name) {
  const std::string wanted = FoldName(name);
  FcChar8* family = nullptr;
  // A face may carry several family names, for instance one per language, so each is compared
  // until the index runs out.
  for (int i = 0; FcPatternGetString(pattern, FC_FAMILY, i, &family) == FcResultMatch; ++i) {
    if (FoldName(reinterpret_cast<const char*>(family)) == wanted) return true;
  }
  return false;
}

}  // namespace

std::vector<win::LOGFONTA> ListFamilies() {
  if (!FcInit()) return {};
  // An empty pattern sets no conditions, so FcFontList returns every face.
  const Pattern all(FcPatternCreate());
  // Listed patterns carry only the properties named here; one that the loop reads must be in this
  // list, which nullptr ends.
  const std::unique_ptr<FcObjectSet, ObjectSetDeleter> objects(
      FcObjectSetBuild(FC_FAMILY, FC_FILE, FC_LANG, FC_CHARSET, FC_SPACING, FC_SYMBOL, nullptr));
  if (!all || !objects) return {};
  const std::unique_ptr<FcFontSet, FontSetDeleter> set(FcFontList(nullptr, all.get(), objects.get()));
  if (!set) return {};

  std::map<std::string, FamilyTraits> families;  // by CP932 face name
  for (int i = 0; i < set->nfont; ++i) {
    const FcPattern* face = set->fonts[i];
    const std::string name = FirstFamily(face);
    if (name.empty()) continue;
    // Faces of one family share an entry. It starts with fixed true, so a single proportional face
    // clears it for good, while one Japanese or symbol face is enough to set those flags.
    FamilyTraits& family = families[Utf8ToCp932(name)];
    family.japanese = family.japanese || CoversJapanese(face);
    family.symbol = family.symbol || IsSymbol(face);
    // Stays proportional when the face states no spacing, as the getter then leaves the variable
    // alone.
    int spacing = FC_PROPORTIONAL;
    FcPatternGetInteger(face, FC_SPACING, 0, &spacing);
    family.fixed = family.fixed && spacing >= FC_MONO;
  }

  return FamilyRecords(families);
}

namespace {

Pattern Match(const std::string& family, const Request& request, bool wantJapanese) {
  Pattern pattern(FcPatternCreate());
  if (!pattern) return nullptr;
  FcPatternAddString(pattern.get(), FC_FAMILY, Fc(family.c_str()));
  // Requests use the OpenType scale and fontconfig its own: 400 becomes 80, 700 becomes 200.
  FcPatternAddInteger(pattern.get(), FC_WEIGHT, FcWeightFromOpenType(request.weight));
  FcPatternAddInteger(pattern.get(), FC_SLANT, request.italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
  // The language only steers the ranking and excludes nothing, so Resolve checks the coverage of
  // what comes back.
  if (wantJapanese) FcPatternAddString(pattern.get(), FC_LANG, Fc("ja"));
  // FcFontMatch expects both substitutions to have been applied, the configuration's rules first
  // and then the defaults for what is still unset.
  FcConfigSubstitute(nullptr, pattern.get(), FcMatchPattern);
  FcDefaultSubstitute(pattern.get());
  FcResult result = FcResultNoMatch;
  return Pattern(FcFontMatch(nullptr, pattern.get(), &result));
}

FaceChoice Describe(const FcPattern* match, const Request& request) {
  FaceChoice choice;
  choice.family = FirstFamily(match);
  FcChar8* file = nullptr;
  // Without a file entry choice.file stays empty, which callers read as no font.
  if (FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch && file) {
    choice.file = reinterpret_cast<const char*>(file);
  }
  int index = 0;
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
  // The embolden mark is tested beside the weight because a rewritten weight alone would look like
  // a real bold face.
  choice.syntheticBold = request.bold && (embolden || weight < FC_WEIGHT_DEMIBOLD);
  // A non-zero xy in the matrix is a shear, so the slant comes from configuration and not from the
  // face's own design.
  choice.syntheticItalic = request.italic && (slantedByConfig || slant == FC_SLANT_ROMAN);
  choice.cellIsEm = request.standard;
  return choice;
}

}  // namespace

FaceChoice Resolve(const Request& request) {
  if (!FcInit()) return {};
  Pattern match = Match(request.family, request, false);
  // Both conditions guard against a substitute: the name must be the one asked for, and Shift_JIS
  // requests also need Japanese coverage.
  if (match && HasFamily(match.get(), request.family) && (!request.japanese || CoversJapanese(match.get()))) {
    return Describe(match.get(), request);
  }
  // Missing, or no Japanese where Shift_JIS was asked for: a Japanese face of the same kind.
  Pattern fallback = Match(request.serif ? "serif" : "sans-serif", request, true);
  // The generic family may still yield a face without Japanese. The IPA face replaces it only if
  // it does cover Japanese; otherwise the generic result stands.
  if (fallback && !CoversJapanese(fallback.get())) {
    Pattern other = Match(request.serif ? "IPAMincho" : "IPAGothic", request, true);
    if (other && CoversJapanese(other.get())) fallback = std::move(other);
  }
  if (fallback) return Describe(fallback.get(), request);
  // Reached when the fallback match gave nothing: the unverified first match is better than none,
  // and an empty choice reports that no font was found.
  return match ? Describe(match.get(), request) : FaceChoice{};
}

}  // namespace plat::font::faces
