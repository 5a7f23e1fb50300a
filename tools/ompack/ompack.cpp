// ompack: picture and sound packs for games on the framework. Packs are written
// by the framework's own writers (omDraw::Convert and AppendToPack on a
// full-colour virtual desktop, omSound::BuildPack and AppendToPack), so a file
// made here is byte for byte what a game would make; reading (list, extract,
// verify) checks every size against the file before it is used.
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "om/om.h"
#include "plat/options.h"
#include "plat/paths.h"
#include "plat/platform.h"
#include "plat/text.h"
#include "win/entry.h"
#include "win/kernel.h"
#include "win/user.h"

extern const char GameTitle[] = "ompack";

namespace fs = std::filesystem;

namespace {

// Paths as text are UTF-8 on every host (a Windows path's narrow form would be the ANSI code page).
std::string Utf8(const fs::path& path) {
  const std::u8string text = path.u8string();
  return std::string(text.begin(), text.end());
}
fs::path FromUtf8(const std::string& text) { return fs::path(std::u8string(text.begin(), text.end())); }

constexpr size_t EntryNameMax = 127;  // what the framework's readers accept
constexpr size_t PictureNameMax = 30;  // what the picture loader accepts

enum class Kind { Pictures, Sounds };

struct Entry {
  std::string name;  // CP932, as stored
  uint64_t offset = 0;  // of the entry in the pack
  uint32_t width = 0, height = 0;  // pictures
  std::vector<uint8_t> format;  // sounds: the format block
  uint64_t dataOffset = 0, dataSize = 0;  // pixels or samples
};

struct Job {
  Kind kind = Kind::Pictures;
  fs::path pack;
  std::vector<fs::path> inputs;  // one folder, or files
  bool append = false;
  bool ok = false;
};
Job Work;

int Usage(const char* why) {
  if (why) std::fprintf(stderr, "ompack: %s (see ompack --help)\n", why);
  return 2;
}

const char* HelpText = R"(Usage:
  ompack pictures PACK (FOLDER | FILE.bmp ...) [--append]
  ompack sounds   PACK (FOLDER | FILE.wav ...) [--append]
  ompack list     PACK [--pictures | --sounds]
  ompack extract  PACK FOLDER [--pictures | --sounds] [NAME ...]
  ompack verify   PACK [--pictures | --sounds]

pictures  builds a picture pack from every *.BMP of FOLDER (in name order) or from
          the BMP files given, in that order; entry names are the file names in
          upper case (at most 30 bytes). Pixels are stored as 15-bit RGB.
sounds    builds a sound pack from every *.WAV of FOLDER or from the WAV files given.
          --append adds to an existing pack instead of starting a new one.
list      prints each entry: its name and size (pictures: width x height; sounds:
          format, channels, rate, bits, data bytes).
extract   writes the entries (or the NAMEs given) into FOLDER as BMP or WAV files.
verify    reads the whole pack and checks every entry; exit status 1 when it is damaged.

A pack has no header: its kind is told from its contents, or by --pictures / --sounds.
Exit status: 0 done, 1 a file could not be read or written or a pack is damaged,
2 bad arguments.
)";

bool ReadAll(const fs::path& path, std::vector<uint8_t>& bytes) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  in.seekg(0, std::ios::end);
  const std::streamoff size = in.tellg();
  if (size < 0) return false;
  bytes.resize(static_cast<size_t>(size));
  in.seekg(0);
  return bytes.empty() || static_cast<bool>(in.read(reinterpret_cast<char*>(bytes.data()), size));
}

uint32_t U16(const std::vector<uint8_t>& b, size_t at) { return b[at] | b[at + 1] << 8; }
uint32_t U32(const std::vector<uint8_t>& b, size_t at) {
  return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<uint32_t>(b[at + 3]) << 24;
}

// The NUL-ended name at `at`; false when it runs past the file or the readers' limit.
bool ReadName(const std::vector<uint8_t>& b, size_t& at, std::string& name, std::string& why) {
  const size_t start = at;
  while (at < b.size() && b[at] != 0) ++at;
  if (at >= b.size()) {
    why = "the name of the entry at byte " + std::to_string(start) + " is not ended";
    return false;
  }
  name.assign(reinterpret_cast<const char*>(b.data() + start), at - start);
  ++at;
  if (name.empty() || name.size() > EntryNameMax) {
    why = "the entry at byte " + std::to_string(start) + " has a name of " + std::to_string(name.size()) +
          " bytes (1 to 127 are readable)";
    return false;
  }
  return true;
}

// Walks the whole pack as one kind; false with `why` at the first entry that does not fit.
bool Parse(const std::vector<uint8_t>& b, Kind kind, std::vector<Entry>& entries, std::string& why) {
  entries.clear();
  size_t at = 0;
  while (at < b.size()) {
    Entry e;
    e.offset = at;
    if (kind == Kind::Pictures) {
      if (b.size() - at < 4) {
        why = "the pack ends inside the header of the entry at byte " + std::to_string(at);
        return false;
      }
      e.width = U16(b, at);
      e.height = U16(b, at + 2);
      at += 4;
      if (!ReadName(b, at, e.name, why)) return false;
      e.dataOffset = at;
      e.dataSize = uint64_t{e.width} * e.height * 2;
      if (e.dataSize > b.size() - at) {
        why = "the pixels of " + plat::Cp932ToUtf8(e.name) + " run past the end of the pack";
        return false;
      }
      for (uint64_t i = 0; i < e.dataSize; i += 2) {
        if (b[at + i + 1] & 0x80) {
          why = "a pixel of " + plat::Cp932ToUtf8(e.name) + " has bit 15 set (pack pixels are 15-bit)";
          return false;
        }
      }
    } else {
      if (b.size() - at < 4) {
        why = "the pack ends inside the header of the entry at byte " + std::to_string(at);
        return false;
      }
      e.dataSize = U32(b, at);
      at += 4;
      if (!ReadName(b, at, e.name, why)) return false;
      if (b.size() - at < 4) {
        why = "the pack ends inside the entry " + plat::Cp932ToUtf8(e.name);
        return false;
      }
      const uint32_t formatSize = U32(b, at);
      at += 4;
      if (formatSize > b.size() - at || (formatSize != 0 && formatSize < 16)) {
        why = "the format block of " + plat::Cp932ToUtf8(e.name) + " is " + std::to_string(formatSize) +
              " bytes, which does not fit";
        return false;
      }
      e.format.assign(b.begin() + static_cast<std::ptrdiff_t>(at), b.begin() + static_cast<std::ptrdiff_t>(at + formatSize));
      at += formatSize;
      e.dataOffset = at;
      if (e.dataSize > b.size() - at) {
        why = "the samples of " + plat::Cp932ToUtf8(e.name) + " run past the end of the pack";
        return false;
      }
    }
    at += e.dataSize;
    entries.push_back(std::move(e));
  }
  return true;
}

// Tells the kind from the contents when it was not given; both kinds may fit a tiny file.
bool Load(const fs::path& path, std::optional<Kind>& kind, std::vector<uint8_t>& bytes, std::vector<Entry>& entries) {
  if (!ReadAll(path, bytes)) {
    std::fprintf(stderr, "ompack: cannot read %s\n", Utf8(path).c_str());
    return false;
  }
  std::string why;
  if (kind) {
    if (Parse(bytes, *kind, entries, why)) return true;
    std::fprintf(stderr, "ompack: %s: %s\n", Utf8(path).c_str(), why.c_str());
    return false;
  }
  std::vector<Entry> pictures, sounds;
  std::string whyPictures, whySounds;
  const bool asPictures = Parse(bytes, Kind::Pictures, pictures, whyPictures);
  const bool asSounds = Parse(bytes, Kind::Sounds, sounds, whySounds);
  if (asPictures && asSounds && !bytes.empty()) {
    std::fprintf(stderr, "ompack: %s reads as either kind of pack: say --pictures or --sounds\n", Utf8(path).c_str());
    return false;
  }
  if (!asPictures && !asSounds) {
    std::fprintf(stderr, "ompack: %s is damaged or no pack: as pictures, %s; as sounds, %s\n", Utf8(path).c_str(),
                 whyPictures.c_str(), whySounds.c_str());
    return false;
  }
  kind = asSounds ? Kind::Sounds : Kind::Pictures;
  entries = asSounds ? std::move(sounds) : std::move(pictures);
  return true;
}

void PutU16(std::vector<uint8_t>& out, uint32_t v) {
  out.push_back(static_cast<uint8_t>(v));
  out.push_back(static_cast<uint8_t>(v >> 8));
}
void PutU32(std::vector<uint8_t>& out, uint32_t v) {
  PutU16(out, v & 0xFFFF);
  PutU16(out, v >> 16);
}

uint8_t Widen5(uint32_t v) { return static_cast<uint8_t>((v << 3) | (v >> 2)); }

// A picture entry as a 24-bit BMP; written back into a pack it gives the same pixels.
std::vector<uint8_t> PictureBmp(const std::vector<uint8_t>& pack, const Entry& e) {
  const uint32_t row = (e.width * 3 + 3) / 4 * 4;
  std::vector<uint8_t> out;
  out.push_back('B');
  out.push_back('M');
  PutU32(out, 54 + row * e.height);
  PutU32(out, 0);
  PutU32(out, 54);
  PutU32(out, 40);
  PutU32(out, e.width);
  PutU32(out, e.height);
  PutU16(out, 1);
  PutU16(out, 24);
  PutU32(out, 0);
  PutU32(out, row * e.height);
  PutU32(out, 2835);
  PutU32(out, 2835);
  PutU32(out, 0);
  PutU32(out, 0);
  for (uint32_t y = e.height; y-- > 0;) {
    for (uint32_t x = 0; x < e.width; ++x) {
      const uint32_t v = U16(pack, static_cast<size_t>(e.dataOffset + (uint64_t{y} * e.width + x) * 2));
      out.push_back(Widen5(v & 31));
      out.push_back(Widen5((v >> 5) & 31));
      out.push_back(Widen5((v >> 10) & 31));
    }
    out.resize(out.size() + (row - e.width * 3), 0);
  }
  return out;
}

// A sound entry as a WAV file: its format block and its samples, as they came from one.
std::vector<uint8_t> SoundWav(const std::vector<uint8_t>& pack, const Entry& e) {
  std::vector<uint8_t> out = {'R', 'I', 'F', 'F'};
  const uint32_t pad = e.format.size() & 1;
  PutU32(out, static_cast<uint32_t>(4 + 8 + e.format.size() + pad + 8 + e.dataSize + (e.dataSize & 1)));
  for (char c : std::string("WAVEfmt ")) out.push_back(static_cast<uint8_t>(c));
  PutU32(out, static_cast<uint32_t>(e.format.size()));
  out.insert(out.end(), e.format.begin(), e.format.end());
  if (pad) out.push_back(0);
  for (char c : std::string("data")) out.push_back(static_cast<uint8_t>(c));
  PutU32(out, static_cast<uint32_t>(e.dataSize));
  out.insert(out.end(), pack.begin() + static_cast<std::ptrdiff_t>(e.dataOffset),
             pack.begin() + static_cast<std::ptrdiff_t>(e.dataOffset + e.dataSize));
  if (e.dataSize & 1) out.push_back(0);
  return out;
}

std::string Describe(Kind kind, const Entry& e) {
  char text[160];
  if (kind == Kind::Pictures) {
    std::snprintf(text, sizeof text, "%u x %u", e.width, e.height);
  } else if (e.format.size() >= 16) {
    std::snprintf(text, sizeof text, "format %u, %u channel(s), %u Hz, %u bits, %llu bytes", U16(e.format, 0),
                  U16(e.format, 2), U32(e.format, 4), U16(e.format, 14), static_cast<unsigned long long>(e.dataSize));
  } else {
    std::snprintf(text, sizeof text, "empty (written from an unreadable WAV file)");
  }
  return text;
}

// A stored name as a file name of the host: no folders, no way out of the target folder.
bool SafeOutputName(const std::string& utf8) {
  return !utf8.empty() && utf8 != "." && utf8 != ".." && utf8.find('/') == std::string::npos &&
         utf8.find('\\') == std::string::npos;
}

bool WriteFile(const fs::path& path, const std::vector<uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  if (!out) return false;
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(out.flush());
}

int List(const fs::path& pack, std::optional<Kind> kind) {
  std::vector<uint8_t> bytes;
  std::vector<Entry> entries;
  if (!Load(pack, kind, bytes, entries)) return 1;
  std::printf("%s: %s pack, %zu entr%s\n", Utf8(pack).c_str(), *kind == Kind::Pictures ? "picture" : "sound",
              entries.size(), entries.size() == 1 ? "y" : "ies");
  for (const Entry& e : entries) std::printf("  %-32s %s\n", plat::Cp932ToUtf8(e.name).c_str(), Describe(*kind, e).c_str());
  return 0;
}

int Verify(const fs::path& pack, std::optional<Kind> kind) {
  std::vector<uint8_t> bytes;
  std::vector<Entry> entries;
  if (!Load(pack, kind, bytes, entries)) return 1;
  int problems = 0;
  std::vector<std::string> seen;
  for (const Entry& e : entries) {
    for (size_t i = 0; i < e.name.size(); ++i) {
      if (e.name[i] >= 'a' && e.name[i] <= 'z' && !(i > 0 && plat::IsCp932LeadByte(static_cast<uint8_t>(e.name[i - 1])))) {
        std::printf("  %s: the name has lower-case letters, so no load can find it\n", plat::Cp932ToUtf8(e.name).c_str());
        ++problems;
        break;
      }
    }
    for (const std::string& s : seen)
      if (s == e.name) std::printf("  %s: a second entry of this name (the first one is loaded)\n", plat::Cp932ToUtf8(e.name).c_str());
    seen.push_back(e.name);
    if (*kind == Kind::Sounds && e.format.empty())
      std::printf("  %s: empty (written from an unreadable WAV file); loading it fails\n", plat::Cp932ToUtf8(e.name).c_str());
  }
  std::printf("%s: %s pack, %zu entr%s, %s\n", Utf8(pack).c_str(), *kind == Kind::Pictures ? "picture" : "sound",
              entries.size(), entries.size() == 1 ? "y" : "ies", problems ? "with problems" : "intact");
  return problems ? 1 : 0;
}

int Extract(const fs::path& pack, const fs::path& folder, std::optional<Kind> kind, const std::vector<std::string>& names) {
  std::vector<uint8_t> bytes;
  std::vector<Entry> entries;
  if (!Load(pack, kind, bytes, entries)) return 1;
  std::error_code ec;
  fs::create_directories(folder, ec);
  if (!fs::is_directory(folder, ec)) {
    std::fprintf(stderr, "ompack: cannot make the folder %s\n", Utf8(folder).c_str());
    return 1;
  }
  int status = 0;
  std::vector<bool> found(names.size(), false);
  std::vector<std::string> written;
  for (const Entry& e : entries) {
    const std::string utf8 = plat::Cp932ToUtf8(e.name);
    if (!names.empty()) {
      bool wanted = false;
      for (size_t i = 0; i < names.size(); ++i) {
        std::string upper = plat::Utf8ToCp932(names[i]);
        win::CharUpperBuffA(upper.data(), static_cast<win::DWORD>(upper.size()));
        if (upper == e.name) wanted = found[i] = true;
      }
      if (!wanted) continue;
    }
    bool again = false;
    for (const std::string& w : written) again = again || w == e.name;
    if (again) continue;  // the first entry of a name is the one a game loads
    written.push_back(e.name);
    if (!SafeOutputName(utf8)) {
      std::fprintf(stderr, "ompack: the entry name \"%s\" is no plain file name; skipped\n", utf8.c_str());
      status = 1;
      continue;
    }
    const fs::path out = folder / FromUtf8(utf8);
    if (!WriteFile(out, *kind == Kind::Pictures ? PictureBmp(bytes, e) : SoundWav(bytes, e))) {
      std::fprintf(stderr, "ompack: cannot write %s\n", Utf8(out).c_str());
      status = 1;
      continue;
    }
    std::printf("%s\n", Utf8(out).c_str());
  }
  for (size_t i = 0; i < names.size(); ++i) {
    if (!found[i]) {
      std::fprintf(stderr, "ompack: %s has no entry %s\n", Utf8(pack).c_str(), names[i].c_str());
      status = 1;
    }
  }
  return status;
}

// A host path as the framework names files: relative to the program's folder, in CP932 with backslashes.
std::string FromProgramFolder(const fs::path& folder, const fs::path& target) {
  return plat::ToWindowsPath(Utf8(target.lexically_relative(folder)));
}

bool StartsWith(const std::vector<uint8_t>& b, const char* magic, size_t at = 0) {
  const size_t n = std::strlen(magic);
  return b.size() >= at + n && std::memcmp(b.data() + at, magic, n) == 0;
}

// Checks an input before the framework sees it, so a mistake is named here and not by an error box.
bool CheckInput(Kind kind, const fs::path& file) {
  std::vector<uint8_t> head;
  if (!ReadAll(file, head)) {
    std::fprintf(stderr, "ompack: cannot read %s\n", Utf8(file).c_str());
    return false;
  }
  const bool ok = kind == Kind::Pictures ? StartsWith(head, "BM") : StartsWith(head, "RIFF") && StartsWith(head, "WAVE", 8);
  if (!ok) {
    std::fprintf(stderr, "ompack: %s is not a %s file\n", Utf8(file).c_str(), kind == Kind::Pictures ? "BMP" : "WAV");
    return false;
  }
  if (kind == Kind::Pictures && plat::Utf8ToCp932(Utf8(file.filename())).size() > PictureNameMax) {
    std::fprintf(stderr, "ompack: %s: a picture's file name is at most %zu bytes\n", Utf8(file).c_str(), PictureNameMax);
    return false;
  }
  return true;
}

// Runs inside the framework (StartPlay): the writers need the display set up.
bool Build() {
  const fs::path pack = fs::absolute(Work.pack);
  std::error_code ec;
  const bool folderInput = Work.inputs.size() == 1 && fs::is_directory(Work.inputs[0], ec);
  std::vector<fs::path> files;
  if (folderInput) {
    for (const auto& item : fs::directory_iterator(Work.inputs[0], ec)) {
      std::string ext = Utf8(item.path().extension());
      for (char& c : ext) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
      if (item.is_regular_file(ec) && ext == (Work.kind == Kind::Pictures ? ".BMP" : ".WAV")) files.push_back(item.path());
    }
    if (files.empty())
      std::fprintf(stderr, "ompack: note: %s holds no %s files\n", Utf8(Work.inputs[0]).c_str(),
                   Work.kind == Kind::Pictures ? "BMP" : "WAV");
  } else {
    files = Work.inputs;
  }
  for (const fs::path& f : files)
    if (!CheckInput(Work.kind, f)) return false;
  if (!Work.append) {
    fs::remove(pack, ec);
    if (ec) {
      std::fprintf(stderr, "ompack: cannot replace %s\n", Utf8(pack).c_str());
      return false;
    }
  }
  if (folderInput) {
    const fs::path folder = fs::absolute(Work.inputs[0]);
    plat::SetProgramDirectory(Utf8(folder));
    const std::string packName = FromProgramFolder(folder, pack);
    if (Work.kind == Kind::Pictures) omDraw::Convert(packName.c_str(), "", 0);
    else omSound::BuildPack(packName.c_str(), "", 0);
  } else {
    for (const fs::path& f : files) {
      const fs::path file = fs::absolute(f);
      plat::SetProgramDirectory(Utf8(file.parent_path()));
      const std::string packName = FromProgramFolder(file.parent_path(), pack);
      std::string name = plat::Utf8ToCp932(Utf8(file.filename()));
      win::CharUpperBuffA(name.data(), static_cast<win::DWORD>(name.size()));  // as the folder builders name entries
      if (Work.kind == Kind::Pictures) omDraw::AppendToPack(packName.c_str(), name.c_str());
      else omSound::AppendToPack(packName.c_str(), name.c_str());
    }
  }
  plat::SetProgramDirectory("");
  if (!fs::exists(pack, ec) && !files.empty()) {
    std::fprintf(stderr, "ompack: cannot write %s\n", Utf8(pack).c_str());
    return false;
  }
  if (!fs::exists(pack, ec)) WriteFile(pack, {});  // an empty folder makes an empty pack
  return !omSystem::HasError();
}

std::optional<Kind> KindOption(std::vector<std::string>& args) {
  std::optional<Kind> kind;
  for (auto it = args.begin(); it != args.end();) {
    if (*it == "--pictures" || *it == "--sounds") {
      kind = *it == "--pictures" ? Kind::Pictures : Kind::Sounds;
      it = args.erase(it);
    } else {
      ++it;
    }
  }
  return kind;
}

}  // namespace

void StartPlay() {
  omDraw::Screen(640, 480, 1);
  Work.ok = !omSystem::HasError() && Build();
  omSystem::Shutdown();
}
void OnActivate(int32_t) {}
void Scene1Frame() {}

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  if (args.empty()) return Usage("a command is needed");
  if (args[0] == "--help" || args[0] == "-h" || args[0] == "help") {
    std::fputs(HelpText, stdout);
    return 0;
  }
  const std::string command = args[0];
  args.erase(args.begin());
  for (const std::string& a : args)
    if (a.starts_with("--") && a != "--append" && a != "--pictures" && a != "--sounds")
      return Usage(("unknown option " + a).c_str());
  std::optional<Kind> kind = KindOption(args);
  if (command == "list" || command == "verify") {
    if (args.size() != 1) return Usage((command + " needs one PACK").c_str());
    return command == "list" ? List(args[0], kind) : Verify(args[0], kind);
  }
  if (command == "extract") {
    if (args.size() < 2) return Usage("extract needs a PACK and a FOLDER");
    return Extract(args[0], args[1], kind, std::vector<std::string>(args.begin() + 2, args.end()));
  }
  if (command != "pictures" && command != "sounds") return Usage(("unknown command " + command).c_str());
  Work.kind = command == "pictures" ? Kind::Pictures : Kind::Sounds;
  for (auto it = args.begin(); it != args.end();) {
    if (*it == "--append") {
      Work.append = true;
      it = args.erase(it);
    } else {
      ++it;
    }
  }
  if (args.size() < 2) return Usage((command + " needs a PACK and a FOLDER or files").c_str());
  Work.pack = args[0];
  for (size_t i = 1; i < args.size(); ++i) {
    std::error_code ec;
    if (!fs::exists(args[i], ec)) {
      std::fprintf(stderr, "ompack: %s does not exist\n", args[i].c_str());
      return 1;
    }
    if (fs::is_directory(args[i], ec) && args.size() > 2) return Usage("give one FOLDER, or files");
    Work.inputs.emplace_back(args[i]);
  }
  // The framework on a headless full-colour desktop without sound: the writers' own conditions.
  plat::Options options;
  options.headless = true;
  options.noSound = true;
  options.desktopBits = 32;
  std::string error;
  if (!plat::Start(options, error)) {
    std::fprintf(stderr, "ompack: %s\n", error.c_str());
    return 1;
  }
  char commandLine[] = "";
  WinMain(win::GetModuleHandleA(nullptr), nullptr, commandLine, win::SW_SHOWNORMAL);
  plat::Stop();
  return Work.ok ? 0 : 1;
}
