// Picture pack files: entries of width, height, a NUL-ended name and 15-bit
// pixels, appended one after another; reading searches them in order.
#include <cstdio>
#include <cstring>
#include <string>

#include "om/display.h"
#include "om/shell.h"
#include "om/sprites.h"
#include "shell/fixed_text.h"
#include "shell/report.h"
#include "sprites/object_access.h"
#include "win/crt.h"
#include "win/kernel.h"
#include "win/user.h"

char PackPath[PackPathSize] = {};

namespace {

// Longest entry name a reader accepts; the writer never makes names over 30 characters.
constexpr size_t EntryNameMax = 127;

struct File {
  std::FILE* f = nullptr;
  explicit File(std::FILE* file) : f(file) {}
  ~File() {
    if (f) std::fclose(f);
  }
  File(const File&) = delete;
  File& operator=(const File&) = delete;
};

bool ReadU16(std::FILE* f, uint16_t& v) {
  uint8_t b[2];
  if (std::fread(b, 1, 2, f) != 2) return false;
  v = static_cast<uint16_t>(b[0] | b[1] << 8);
  return true;
}

void WriteU16(std::FILE* f, uint16_t v) {
  const uint8_t b[2] = {static_cast<uint8_t>(v & 0xFF), static_cast<uint8_t>(v >> 8)};
  std::fwrite(b, 1, 2, f);
}

uint32_t Widen5(uint32_t v) { return (v << 3) | (v >> 2); }

// The part after the last folder separator; a double-byte character's second byte
// may be a backslash code (as in "ソ") and is not one.
const char* AfterLastBackslash(const char* name) {
  const char* start = name;
  for (const char* p = name; *p; ++p) {
    if (win::IsDBCSLeadByte(static_cast<win::BYTE>(*p))) {
      if (!p[1]) break;
      ++p;
    } else if (*p == '\\') {
      start = p + 1;
    }
  }
  return start;
}

// Finds the entry; leaves the file at its first pixel.
bool FindEntry(std::FILE* f, const char* wanted, uint16_t& width, uint16_t& height) {
  for (;;) {
    if (!ReadU16(f, width) || !ReadU16(f, height)) return false;
    char name[EntryNameMax + 1];
    size_t n = 0;
    bool tooLong = false;
    for (;;) {
      const int c = std::fgetc(f);
      if (c == EOF) return false;
      if (c == 0) break;
      if (n < EntryNameMax) name[n++] = static_cast<char>(c);
      else tooLong = true;
    }
    name[n] = '\0';
    if (!tooLong && std::strcmp(name, wanted) == 0) return true;
    if (std::fseek(f, static_cast<long>(width) * height * 2, SEEK_CUR) != 0) return false;
  }
}

// Common part of LoadPack (`makeNew`) and SwapPack (into `object`).
int32_t ReadPack(const char* location, const char* name, bool makeNew, int32_t object, int32_t kind) {
  File file(PackPath[0] ? win::fopen(PackPath, "rb") : nullptr);
  if (!file.f) {
    if (PackPath[0]) shell::NoteUnreadableFile(location, PackPath);
    return ReportError(location, "パックファイル名が指定されていません", 0);
  }
  char wanted[ObjectNameMax + 2] = {};
  if (!name || std::strlen(name) > ObjectNameMax) return ReportError(location, "BMPファイルを読み込めません", 0);
  fixedtext::CopyCut(wanted, name);
  win::CharUpperBuffA(wanted, static_cast<win::DWORD>(std::strlen(wanted)));
  uint16_t width = 0, height = 0;
  if (!FindEntry(file.f, wanted, width, height)) return ReportError(location, "BMPファイルを読み込めません", 0);
  // The entry must hold all the pixels its header claims.
  const long start = std::ftell(file.f);
  const long bytes = static_cast<long>(width) * height * 2;
  if (start < 0 || std::fseek(file.f, 0, SEEK_END) != 0 || std::ftell(file.f) - start < bytes ||
      std::fseek(file.f, start, SEEK_SET) != 0)
    return ReportError(location, "BMPファイルを読み込めません", 0);

  // An empty entry (width or height 0) is read, and fails where a surface is made, with that report.
  int32_t target = object;
  if (makeNew) {
    target = omDraw::CreateObject(width, height, kind);
    if (target == 0) return 0;
  } else {
    if (target < 0 || target >= DrawObjectCount) return ReportError(location, "BMPファイルを読み込めません", 0);
    DrawObject& o = DrawObjectTable[target];
    if (o.surface) o.surface->Release();
    o.surface = sprites::NewSurface(width, height, kind);
    if (!o.surface) {
      o.name[0] = '\0';
      return ReportError("omDraw::CreateObject", "スプライトを作成できません", 0);
    }
    // Marked in use as CreateObject marks its entries, so the temporary object below cannot take this one.
    fixedtext::CopyCut(o.name, "*");
    o.fromPack = 0;
    o.memoryKind = 2;
    o.width = width;
    o.height = height;
  }
  const int32_t temp = omDraw::CreateObject(width, height, 2);
  if (temp == 0) return 0;
  win::IDirectDrawSurface* tempSurface = DrawObjectTable[temp].surface;
  win::DDSURFACEDESC desc;
  if (tempSurface->Lock(nullptr, &desc, win::DDLOCK_WAIT, nullptr) != win::DD_OK) {
    omDraw::ReleaseObject(temp);
    return 0;
  }
  const ScreenStateRecord& s = ScreenState;
  const bool wide = desc.ddpfPixelFormat.dwRGBBitCount == 32;
  for (uint32_t y = 0; y < height; ++y) {
    auto* row = static_cast<uint8_t*>(desc.lpSurface) + static_cast<std::ptrdiff_t>(y) * desc.lPitch;
    for (uint32_t x = 0; x < width; ++x) {
      uint16_t v = 0;
      ReadU16(file.f, v);
      const uint32_t r5 = (v >> 10) & 31u, g5 = (v >> 5) & 31u, b5 = v & 31u;
      if (wide) {
        // An 8-bit channel takes the 5-bit value in its top bits, the low bits repeated below,
        // so white stays white and black stays the black key.
        const uint32_t pixel = (Widen5(r5) << s.RedShift) | (Widen5(g5) << s.GreenShift) | (Widen5(b5) << s.BlueShift);
        std::memcpy(row + x * 4, &pixel, 4);
      } else {
        const uint32_t pixel = (r5 << s.Red5Shift) | (g5 << s.Green5Shift) | (b5 << s.Blue5Shift);
        const uint16_t p16 = static_cast<uint16_t>(pixel);
        std::memcpy(row + x * 2, &p16, 2);
      }
    }
  }
  tempSurface->Unlock(desc.lpSurface);
  std::fclose(file.f);
  file.f = nullptr;

  DrawObject& o = DrawObjectTable[target];
  const win::RECT all{0, 0, width, height};
  const win::RECT dest{0, 0, o.width, o.height};
  win::HRESULT hr = win::E_FAIL;
  for (int32_t attempt = 0; attempt < 10; ++attempt) {
    hr = o.surface->Blt(&dest, tempSurface, &all, win::DDBLT_WAIT, nullptr);
    if (hr == win::DD_OK) break;
    if (hr == win::DDERR_SURFACELOST) omDraw::RestoreObjects();
  }
  omDraw::ReleaseObject(temp);
  if (hr != win::DD_OK) return ReportError(location, "サーフェース間で展開できません", hr);
  sprites::ApplyKeySetting(o);
  fixedtext::CopyCut(o.name, wanted);
  o.fromPack = 1;
  o.memoryKind = 2;
  o.width = width;
  o.height = height;
  return target;
}

}  // namespace

namespace omDraw {

void SetPackFile(const char* name) {
  const std::string path = std::string(ExeDirectory(0)) + (name ? name : "");
  // A path that does not fit is refused rather than cut, so no other file is opened by mistake.
  if (path.size() >= sizeof PackPath) {
    PackPath[0] = '\0';
    return;
  }
  fixedtext::CopyCut(PackPath, path);
}

int32_t LoadPack(const char* name, int32_t kind) { return ReadPack("omDraw::LoadPack", name, true, 0, kind); }

int32_t SwapPack(const char* name, int32_t object, int32_t kind) {
  return ReadPack("omDraw::SwapPack", name, false, object, kind);
}

void AppendToPack(const char* pack, const char* pictureName) {
  const int32_t n = LoadObject(pictureName, 1);
  if (n == 0) return;
  const DrawObject& o = DrawObjectTable[n];
  win::HDC dc = nullptr;
  o.surface->GetDC(&dc);
  const std::string path = std::string(ExeDirectory(0)) + (pack ? pack : "");
  if (std::FILE* f = win::fopen(path.c_str(), "ab")) {
    WriteU16(f, o.width);
    WriteU16(f, o.height);
    const char* entry = AfterLastBackslash(pictureName);
    std::fwrite(entry, 1, std::strlen(entry) + 1, f);
    for (int32_t y = 0; y < o.height; ++y) {
      for (int32_t x = 0; x < o.width; ++x) {
        const win::COLORREF c = dc ? win::GetPixel(dc, x, y) : 0;
        const uint32_t r = win::GetRValue(c), g = win::GetGValue(c), b = win::GetBValue(c);
        uint16_t v = 0;
        if (r != 0 || g != 0 || b != 0) {
          uint32_t r5 = r >> 3, g5 = g >> 3, b5 = b >> 3;
          if (r5 == 0 && g5 == 0 && b5 == 0) b5 = 1;
          v = static_cast<uint16_t>((r5 << 10) | (g5 << 5) | b5);
        }
        WriteU16(f, v);
      }
    }
    std::fclose(f);
  }
  if (dc) o.surface->ReleaseDC(dc);
  ReleaseObject(n);
}

int32_t Convert(const char* pack, const char* folder, int32_t deleteFirst) {
  win::HDC desktop = win::GetDC(AppState.MainWindow);
  const int32_t bits = win::GetDeviceCaps(desktop, win::BITSPIXEL);
  win::ReleaseDC(AppState.MainWindow, desktop);
  if (bits <= 16) return ReportError("omDraw::Convert", "画面をフルカラーにして下さい", bits);
  const std::string base = ExeDirectory(0);
  if (deleteFirst) win::DeleteFileA((base + (pack ? pack : "")).c_str());
  const std::string folderName = folder ? folder : "";
  const std::string pattern = folderName.empty() ? base + "*.BMP" : base + folderName + "\\*.BMP";
  win::WIN32_FIND_DATAA found;
  win::HANDLE search = win::FindFirstFileA(pattern.c_str(), &found);
  if (search == win::INVALID_HANDLE_VALUE || !search) return 1;
  do {
    std::string picture = folderName.empty() ? std::string(found.cFileName) : folderName + "\\" + found.cFileName;
    win::CharUpperBuffA(picture.data(), static_cast<win::DWORD>(picture.size()));
    AppendToPack(pack, picture.c_str());
  } while (win::FindNextFileA(search, &found));
  win::FindClose(search);
  return 1;
}

}  // namespace omDraw
