// ompack: picture and sound packs for games on the framework. Packs are written
// by the framework's own writers (omDraw::Convert and AppendToPack on a
// full-colour virtual desktop, omSound::BuildPack and AppendToPack), so a file
// made here is byte for byte what a game would make; reading (list, extract,
// verify) checks every size against the file before it is used, and reads the
// pack in pieces: memory stays bounded whatever the pack's size.
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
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
  std::vector<uint8_t> format;  // sounds: the start of the format block (16 bytes at most)
  uint64_t formatOffset = 0, formatSize = 0;  // sounds: the whole format block in the pack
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
verify    checks the structure of every entry (sizes, names, 15-bit pixels; packs have no
          checksum) and names each repeated name once with its count; exit status 1
          when it is damaged. An empty file is no pack.

A pack has no header: its kind is told from its contents, or by --pictures / --sounds.
Exit status: 0 done, 1 a file could not be read or written or a pack is damaged,
2 bad arguments.
)";

// The first `n` bytes of a file (fewer when it is shorter); false when it is
// no regular file or cannot be read.
bool ReadHead(const fs::path& path, size_t n, std::vector<uint8_t>& bytes) {
  const std::unique_ptr<std::FILE, int (*)(std::FILE*)> f(plat::OpenHostFile(Utf8(path), "rb"), std::fclose);
  if (!f) return false;
  bytes.resize(n);
  bytes.resize(std::fread(bytes.data(), 1, n, f.get()));
  return !std::ferror(f.get());
}

uint32_t U16(const std::vector<uint8_t>& b, size_t at) { return b[at] | b[at + 1] << 8; }
uint32_t U32(const std::vector<uint8_t>& b, size_t at) {
  return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<uint32_t>(b[at + 3]) << 24;
}

// A pack read in pieces: headers and names as they come, entries only when
// one is needed, so memory is bounded by the largest entry held, not the file.
class PackFile {
 public:
  explicit PackFile(const fs::path& path) : file_(plat::OpenHostFile(Utf8(path), "rb"), std::fclose) {
    struct stat st;
    if (file_ && fstat(fileno(file_.get()), &st) == 0) size_ = static_cast<uint64_t>(st.st_size);
    else file_.reset();
  }
  bool Open() const { return file_ != nullptr; }
  uint64_t Size() const { return size_; }
  // n bytes at `at`, which the caller has checked lie inside the file.
  bool Read(uint64_t at, size_t n, std::vector<uint8_t>& out) {
    out.resize(n);
    if (n == 0) return true;
    if (fseeko(file_.get(), static_cast<off_t>(at), SEEK_SET) != 0) return false;
    return std::fread(out.data(), 1, n, file_.get()) == n;
  }

 private:
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> file_;
  uint64_t size_ = 0;
};

// The NUL-ended name at `at`; false when it runs past the file or the readers' limit.
bool ReadName(PackFile& f, uint64_t& at, std::string& name, std::string& why) {
  const uint64_t start = at;
  std::vector<uint8_t> b;
  // One byte more than the longest readable name and its NUL tell both faults apart.
  const uint64_t n = std::min<uint64_t>(f.Size() - at, EntryNameMax + 2);
  if (!f.Read(at, static_cast<size_t>(n), b)) {
    why = "cannot read the entry at byte " + std::to_string(start);
    return false;
  }
  const auto end = std::find(b.begin(), b.end(), uint8_t{0});
  if (end == b.end() && n < EntryNameMax + 2) {
    why = "the name of the entry at byte " + std::to_string(start) + " is not ended";
    return false;
  }
  name.assign(b.begin(), end);
  if (name.empty() || name.size() > EntryNameMax) {
    why = "the entry at byte " + std::to_string(start) + " has a name of " +
          (name.size() > EntryNameMax ? "more than 127" : std::to_string(name.size())) +
          " bytes (1 to 127 are readable)";
    return false;
  }
  at += name.size() + 1;
  return true;
}

// Walks the whole pack as one kind, handing each entry to `each`; false with
// `why` at the first entry that does not fit.
template <typename Each>
bool Parse(PackFile& f, Kind kind, std::string& why, Each&& each) {
  const uint64_t size = f.Size();
  uint64_t at = 0;
  std::vector<uint8_t> b;
  while (at < size) {
    Entry e;
    e.offset = at;
    if (size - at < 4 || !f.Read(at, 4, b)) {
      why = "the pack ends inside the header of the entry at byte " + std::to_string(at);
      return false;
    }
    at += 4;
    if (kind == Kind::Pictures) {
      e.width = U16(b, 0);
      e.height = U16(b, 2);
      if (!ReadName(f, at, e.name, why)) return false;
      e.dataOffset = at;
      e.dataSize = uint64_t{e.width} * e.height * 2;
      if (e.dataSize > size - at) {
        why = "the pixels of " + plat::Cp932ToUtf8(e.name) + " run past the end of the pack";
        return false;
      }
      // The pixels in pieces of 64 KB: an entry is never held whole to be checked.
      constexpr uint64_t Piece = 65536;
      for (uint64_t done = 0; done < e.dataSize; done += Piece) {
        const auto n = static_cast<size_t>(std::min(Piece, e.dataSize - done));
        if (!f.Read(at + done, n, b)) {
          why = "cannot read the pixels of " + plat::Cp932ToUtf8(e.name);
          return false;
        }
        for (size_t i = 1; i < n; i += 2) {
          if (b[i] & 0x80) {
            why = "a pixel of " + plat::Cp932ToUtf8(e.name) + " has bit 15 set (pack pixels are 15-bit)";
            return false;
          }
        }
      }
    } else {
      e.dataSize = U32(b, 0);
      if (!ReadName(f, at, e.name, why)) return false;
      if (size - at < 4 || !f.Read(at, 4, b)) {
        why = "the pack ends inside the entry " + plat::Cp932ToUtf8(e.name);
        return false;
      }
      const uint32_t formatSize = U32(b, 0);
      at += 4;
      if (formatSize > size - at || (formatSize != 0 && formatSize < 16)) {
        why = "the format block of " + plat::Cp932ToUtf8(e.name) + " is " + std::to_string(formatSize) +
              " bytes, which does not fit";
        return false;
      }
      e.formatOffset = at;
      e.formatSize = formatSize;
      if (!f.Read(at, std::min<size_t>(formatSize, 16), e.format)) {
        why = "cannot read the format block of " + plat::Cp932ToUtf8(e.name);
        return false;
      }
      at += formatSize;
      e.dataOffset = at;
      if (e.dataSize > size - at) {
        why = "the samples of " + plat::Cp932ToUtf8(e.name) + " run past the end of the pack";
        return false;
      }
    }
    at += e.dataSize;
    each(e);
  }
  return true;
}

// Opens the pack and tells its kind from the contents when it was not given
// (both kinds may fit a tiny file); false after the message.
bool Load(const fs::path& path, std::optional<Kind>& kind, std::optional<PackFile>& pack) {
  pack.emplace(path);
  if (!pack->Open()) {
    std::fprintf(stderr, "ompack: cannot read %s%s\n", Utf8(path).c_str(),
                 plat::IsOtherThanRegularFile(plat::ToWindowsPath(Utf8(path))) ? " (not a regular file)" : "");
    return false;
  }
  if (pack->Size() == 0) {
    std::fprintf(stderr, "ompack: %s is empty: not a pack\n", Utf8(path).c_str());
    return false;
  }
  std::string why;
  const auto none = [](const Entry&) {};
  if (kind) {
    if (Parse(*pack, *kind, why, none)) return true;
    std::fprintf(stderr, "ompack: %s: %s\n", Utf8(path).c_str(), why.c_str());
    return false;
  }
  std::string whyPictures, whySounds;
  const bool asPictures = Parse(*pack, Kind::Pictures, whyPictures, none);
  const bool asSounds = Parse(*pack, Kind::Sounds, whySounds, none);
  if (asPictures && asSounds) {
    std::fprintf(stderr, "ompack: %s reads as either kind of pack: say --pictures or --sounds\n", Utf8(path).c_str());
    return false;
  }
  if (!asPictures && !asSounds) {
    std::fprintf(stderr, "ompack: %s is damaged or no pack: as pictures, %s; as sounds, %s\n", Utf8(path).c_str(),
                 whyPictures.c_str(), whySounds.c_str());
    return false;
  }
  kind = asSounds ? Kind::Sounds : Kind::Pictures;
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

// Copies n bytes of the pack from `at` to `out` in pieces of 64 KB.
bool CopyPiece(PackFile& file, uint64_t at, uint64_t n, std::ofstream& out) {
  constexpr uint64_t Piece = 65536;
  std::vector<uint8_t> b;
  for (uint64_t done = 0; done < n; done += Piece) {
    const auto k = static_cast<size_t>(std::min(Piece, n - done));
    if (!file.Read(at + done, k, b)) return false;
    out.write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(k));
  }
  return static_cast<bool>(out);
}

void Put(std::ofstream& out, const std::vector<uint8_t>& bytes) {
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// A picture entry as a 24-bit BMP, a row at a time; written back into a pack
// it gives the same pixels.
bool PictureBmp(PackFile& file, const Entry& e, std::ofstream& out) {
  const uint32_t row = (e.width * 3 + 3) / 4 * 4;
  std::vector<uint8_t> head;
  head.push_back('B');
  head.push_back('M');
  PutU32(head, 54 + row * e.height);
  PutU32(head, 0);
  PutU32(head, 54);
  PutU32(head, 40);
  PutU32(head, e.width);
  PutU32(head, e.height);
  PutU16(head, 1);
  PutU16(head, 24);
  PutU32(head, 0);
  PutU32(head, row * e.height);
  PutU32(head, 2835);
  PutU32(head, 2835);
  PutU32(head, 0);
  PutU32(head, 0);
  Put(out, head);
  std::vector<uint8_t> pixels, line;
  for (uint32_t y = e.height; y-- > 0;) {
    if (!file.Read(e.dataOffset + uint64_t{y} * e.width * 2, size_t{e.width} * 2, pixels)) return false;
    line.clear();
    for (uint32_t x = 0; x < e.width; ++x) {
      const uint32_t v = U16(pixels, size_t{x} * 2);
      line.push_back(Widen5(v & 31));
      line.push_back(Widen5((v >> 5) & 31));
      line.push_back(Widen5((v >> 10) & 31));
    }
    line.resize(row, 0);
    Put(out, line);
  }
  return static_cast<bool>(out);
}

// A sound entry as a WAV file: its format block and its samples, as they came from one.
bool SoundWav(PackFile& file, const Entry& e, std::ofstream& out) {
  std::vector<uint8_t> head = {'R', 'I', 'F', 'F'};
  const uint32_t pad = e.formatSize & 1;
  PutU32(head, static_cast<uint32_t>(4 + 8 + e.formatSize + pad + 8 + e.dataSize + (e.dataSize & 1)));
  for (char c : std::string("WAVEfmt ")) head.push_back(static_cast<uint8_t>(c));
  PutU32(head, static_cast<uint32_t>(e.formatSize));
  Put(out, head);
  if (!CopyPiece(file, e.formatOffset, e.formatSize, out)) return false;
  head.clear();
  if (pad) head.push_back(0);
  for (char c : std::string("data")) head.push_back(static_cast<uint8_t>(c));
  PutU32(head, static_cast<uint32_t>(e.dataSize));
  Put(out, head);
  if (!CopyPiece(file, e.dataOffset, e.dataSize, out)) return false;
  if (e.dataSize & 1) Put(out, {0});
  return static_cast<bool>(out);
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

// One entry written to `path` as its BMP or WAV file; a file left half written is removed.
bool WriteEntry(PackFile& file, Kind kind, const Entry& e, const fs::path& path) {
  bool written = false;
  {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out) return false;
    written = (kind == Kind::Pictures ? PictureBmp(file, e, out) : SoundWav(file, e, out)) &&
              static_cast<bool>(out.flush());
  }
  std::error_code ec;
  if (!written) fs::remove(path, ec);
  return written;
}

int List(const fs::path& pack, std::optional<Kind> kind) {
  std::optional<PackFile> file;
  if (!Load(pack, kind, file)) return 1;
  std::string why;
  uint64_t count = 0;
  Parse(*file, *kind, why, [&](const Entry&) { ++count; });
  std::printf("%s: %s pack, %llu entr%s\n", Utf8(pack).c_str(), *kind == Kind::Pictures ? "picture" : "sound",
              static_cast<unsigned long long>(count), count == 1 ? "y" : "ies");
  Parse(*file, *kind, why, [&](const Entry& e) {
    std::printf("  %-32s %s\n", plat::Cp932ToUtf8(e.name).c_str(), Describe(*kind, e).c_str());
  });
  return 0;
}

int Verify(const fs::path& pack, std::optional<Kind> kind) {
  std::optional<PackFile> file;
  if (!Load(pack, kind, file)) return 1;
  int problems = 0;
  uint64_t count = 0;
  // Each name once, in the order of first appearance, with how often it is stored.
  std::unordered_map<std::string, uint64_t> seen;
  std::vector<std::string> order;
  std::string why;
  Parse(*file, *kind, why, [&](const Entry& e) {
    ++count;
    for (size_t i = 0; i < e.name.size(); ++i) {
      if (e.name[i] >= 'a' && e.name[i] <= 'z' && !(i > 0 && plat::IsCp932LeadByte(static_cast<uint8_t>(e.name[i - 1])))) {
        std::printf("  %s: the name has lower-case letters, so no load can find it\n", plat::Cp932ToUtf8(e.name).c_str());
        ++problems;
        break;
      }
    }
    if (++seen[e.name] == 1) order.push_back(e.name);
    if (*kind == Kind::Sounds && e.formatSize == 0)
      std::printf("  %s: empty (written from an unreadable WAV file); loading it fails\n", plat::Cp932ToUtf8(e.name).c_str());
  });
  for (const std::string& name : order)
    if (seen[name] > 1)
      std::printf("  %s: %llu entries of this name (the first one is loaded)\n", plat::Cp932ToUtf8(name).c_str(),
                static_cast<unsigned long long>(seen[name]));
  // The format has no checksum: what can be checked is the structure.
  std::printf("%s: %s pack, %llu entr%s, %s\n", Utf8(pack).c_str(), *kind == Kind::Pictures ? "picture" : "sound",
              static_cast<unsigned long long>(count), count == 1 ? "y" : "ies",
              problems ? "with problems" : "structure intact");
  return problems ? 1 : 0;
}

int Extract(const fs::path& pack, const fs::path& folder, std::optional<Kind> kind, const std::vector<std::string>& names) {
  std::optional<PackFile> file;
  if (!Load(pack, kind, file)) return 1;
  std::error_code ec;
  fs::create_directories(folder, ec);
  if (!fs::is_directory(folder, ec)) {
    std::fprintf(stderr, "ompack: cannot make the folder %s\n", Utf8(folder).c_str());
    return 1;
  }
  int status = 0;
  std::vector<bool> found(names.size(), false);
  std::unordered_set<std::string> written;
  std::string why;
  Parse(*file, *kind, why, [&](const Entry& e) {
    const std::string utf8 = plat::Cp932ToUtf8(e.name);
    if (!names.empty()) {
      bool wanted = false;
      for (size_t i = 0; i < names.size(); ++i) {
        std::string upper = plat::Utf8ToCp932(names[i]);
        win::CharUpperBuffA(upper.data(), static_cast<win::DWORD>(upper.size()));
        if (upper == e.name) wanted = found[i] = true;
      }
      if (!wanted) return;
    }
    if (!written.insert(e.name).second) return;  // the first entry of a name is the one a game loads
    if (!SafeOutputName(utf8)) {
      std::fprintf(stderr, "ompack: the entry name \"%s\" is no plain file name; skipped\n", utf8.c_str());
      status = 1;
      return;
    }
    const fs::path out = folder / FromUtf8(utf8);
    if (!WriteEntry(*file, *kind, e, out)) {
      std::fprintf(stderr, "ompack: cannot write %s\n", Utf8(out).c_str());
      status = 1;
      return;
    }
    std::printf("%s\n", Utf8(out).c_str());
  });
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
  if (!ReadHead(file, 12, head)) {
    std::fprintf(stderr, "ompack: cannot read %s%s\n", Utf8(file).c_str(),
                 plat::IsOtherThanRegularFile(plat::ToWindowsPath(Utf8(file))) ? " (not a regular file)" : "");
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
  if (!fs::exists(pack, ec)) std::ofstream(pack, std::ios::binary);  // an empty folder makes an empty pack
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

// The command line run; main() turns an allocation failure into a message.
static int Run(int argc, char** argv) {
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

int main(int argc, char** argv) {
  // A pack that asks for more memory than there is gets a message and status 1, not an abort.
  try {
    return Run(argc, argv);
  } catch (const std::bad_alloc&) {
    std::fprintf(stderr, "ompack: out of memory\n");
  } catch (const std::length_error&) {
    std::fprintf(stderr, "ompack: out of memory\n");
  }
  return 1;
}
