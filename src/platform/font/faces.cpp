// Installed families and the face behind a logical-font record: the request
// made from the record and the tables kept per process; the lookup itself is
// the host's (faces.h).
#include "font/faces.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <set>

#include "plat/text.h"

namespace plat::font {
namespace faces {
namespace {

// Turns a logical-font record into a host-neutral request, hands it to the host's Resolve and
// keeps the answers in a bounded table. MakeRequest settles name, kind, weight and style;
// ChooseFace builds its key from them and asks the host only on a miss. The other functions serve
// the host lookups: they fold and cut names, build the family records and fill in a choice from a
// found face. The family list and the table are function statics shared by all callers.
std::string_view Utf8(const char8_t* text) { return reinterpret_cast<const char*>(text); }

// The program's own face names, which no installed face carries.
struct NameMapping {
  const char8_t* name;
  const char* family;
};
constexpr NameMapping kOwnNames[] = {
    {u8"標準ゴシック", "IPAGothic"},
    {u8"標準明朝", "IPAMincho"},
};

}  // namespace

// Folds ASCII letters only, so "IPA Gothic" becomes "ipagothic" while the bytes of multi-byte
// UTF-8 characters pass through unchanged.
std::string FoldName(std::string_view name) {
  std::string folded;
  for (const char c : name) {
    if (c == ' ') continue;
    folded += (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
  }
  return folded;
}

void CopyFaceName(std::string_view cp932, char (&field)[win::LF_FACESIZE]) {
  size_t used = 0;
  while (used < cp932.size()) {
    const size_t step = (IsCp932LeadByte(static_cast<uint8_t>(cp932[used])) && used + 1 < cp932.size()) ? 2 : 1;
    // Keeps one byte for the terminator: in a 32-byte field with 30 bytes used, a double-byte
    // character no longer fits and is dropped whole.
    if (used + step > sizeof field - 1) break;
    used += step;
  }
  std::memcpy(field, cp932.data(), used);
  std::memset(field + used, 0, sizeof field - used);
}

std::vector<win::LOGFONTA> FamilyRecords(const std::map<std::string, FamilyTraits>& byName) {
  std::vector<win::LOGFONTA> list;
  std::set<std::string> seen;
  for (const auto& [name, family] : byName) {
    win::LOGFONTA record;
    CopyFaceName(name, record.lfFaceName);
    // Compares names after cutting; the first in map order wins, and its traits are the ones
    // recorded.
    if (!seen.insert(record.lfFaceName).second) continue;
    record.lfWeight = win::FW_NORMAL;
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

FaceChoice ChoiceFor(const FoundFace& face, const Request& request) {
  FaceChoice choice;
  choice.family = face.family;
  choice.file = face.file;
  choice.index = face.index;
  choice.coversJapanese = face.japanese;
  choice.syntheticBold = request.bold && !face.bold;
  choice.syntheticItalic = request.italic && !face.italic;
  choice.cellIsEm = request.standard;
  return choice;
}

Request MakeRequest(const win::LOGFONTA& logFont) {
  Request request;
  // strnlen bounds the read, since a full field may have no terminator.
  const std::string name = Cp932ToUtf8(std::string_view(logFont.lfFaceName, strnlen(logFont.lfFaceName, win::LF_FACESIZE)));
  request.family = name;
  for (const auto& own : kOwnNames) {
    if (name == Utf8(own.name)) {
      request.family = own.family;
      request.standard = true;
    }
  }
  const bool romanFamily = (logFont.lfPitchAndFamily & 0xF0) == win::FF_ROMAN;
  // Looks at the mapped name, so the program's own Mincho name counts as serif through
  // "IPAMincho".
  request.serif = romanFamily || request.family.find(Utf8(u8"明朝")) != std::string::npos ||
                  request.family.find("Mincho") != std::string::npos;
  if (request.family.empty()) request.family = request.serif ? "IPAMincho" : "IPAGothic";
  // Zero or negative means normal, 400; 1500 is held to 1000.
  request.weight = logFont.lfWeight <= 0 ? win::FW_NORMAL : std::min<int32_t>(logFont.lfWeight, 1000);
  request.bold = request.weight >= win::FW_BOLD;
  request.italic = logFont.lfItalic != 0;
  request.japanese = logFont.lfCharSet == win::SHIFTJIS_CHARSET;
  return request;
}

}  // namespace faces

const std::vector<win::LOGFONTA>& Families() {
  static const std::vector<win::LOGFONTA> families = faces::ListFamilies();
  return families;
}

FaceChoice ChooseFace(const win::LOGFONTA& logFont) {
  const faces::Request request = faces::MakeRequest(logFont);
  // The zero byte parts name from weight: without it "A" at 410 and "A4" at 10 would share a key.
  // Bold is left out because it follows from the weight.
  const std::string key = request.family + '\0' + std::to_string(request.weight) + (request.italic ? "i" : "r") +
                          (request.japanese ? "j" : "-") + (request.serif ? "s" : "-") +
                          (request.standard ? "o" : "-");
  static std::map<std::string, FaceChoice> chosen;
  auto found = chosen.find(key);
  if (found == chosen.end()) {
    if (chosen.size() >= 256) chosen.clear();  // names come from the game; keep the table bounded
    found = chosen.emplace(key, faces::Resolve(request)).first;
  }
  // Returned by value, so a later clear of the table cannot invalidate a caller's choice.
  return found->second;
}

}  // namespace plat::font
