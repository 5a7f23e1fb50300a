// LoadImageA for bitmaps: BMP files and RT_BITMAP resources (DIBs without the
// file header). The header is checked here before SDL's decoder sees the
// bytes, so a hostile size never reaches an allocation or a read.
#include <SDL.h>

#include <bit>
#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

#include "gdi/dc.h"
#include "plat/paths.h"
#include "win/resources.h"

namespace plat::bmp {
namespace {

constexpr uint32_t FileHeaderSize = 14;
constexpr int64_t MaxSide = 16384;
constexpr int64_t MaxPixels = 64ll * 1024 * 1024;
constexpr std::streamoff MaxFileBytes = 512ll * 1024 * 1024;
// Run-length rows need not be present in the file, so a tiny file could name a huge
// picture. Such a picture may have as many pixels as the larger of a fixed allowance
// (2048 x 2048, beyond any picture a 640 x 480 game draws) and 64 per byte of the file.
constexpr int64_t RlePixelsFree = 2048ll * 2048;
constexpr int64_t RlePixelsPerByte = 64;

uint32_t U32(const std::vector<uint8_t>& b, size_t at) {
  return static_cast<uint32_t>(b[at]) | static_cast<uint32_t>(b[at + 1]) << 8 | static_cast<uint32_t>(b[at + 2]) << 16 |
         static_cast<uint32_t>(b[at + 3]) << 24;
}
uint16_t U16(const std::vector<uint8_t>& b, size_t at) {
  return static_cast<uint16_t>(b[at] | b[at + 1] << 8);
}

struct Header {
  uint32_t infoSize = 0;
  int64_t width = 0, height = 0;
  uint32_t bits = 0, compression = 0, colours = 0;
};

bool ReadInfo(const std::vector<uint8_t>& b, size_t at, Header& h) {
  if (b.size() < at + 4) return false;
  h.infoSize = U32(b, at);
  if (h.infoSize == 12) {
    if (b.size() < at + 12) return false;
    // OS/2 sizes are unsigned (such pictures are always bottom-up), as the decoder reads them.
    h.width = U16(b, at + 4);
    h.height = U16(b, at + 6);
    h.bits = U16(b, at + 10);
    return U16(b, at + 8) == 1;
  }
  if (h.infoSize < 16 || h.infoSize > 4096 || b.size() < at + std::min<uint32_t>(h.infoSize, 40)) return false;
  h.width = static_cast<int32_t>(U32(b, at + 4));
  h.height = static_cast<int32_t>(U32(b, at + 8));
  if (U16(b, at + 12) != 1) return false;
  h.bits = U16(b, at + 14);
  if (h.infoSize >= 20) h.compression = U32(b, at + 16);
  if (h.infoSize >= 36) h.colours = U32(b, at + 32);
  return true;
}

// What the decoder may be given: sane sizes and, for plain rows, enough bytes.
bool Plausible(const std::vector<uint8_t>& file) {
  if (file.size() < FileHeaderSize + 12 || file[0] != 'B' || file[1] != 'M') return false;
  Header h;
  if (!ReadInfo(file, FileHeaderSize, h)) return false;
  const int64_t rows = h.height < 0 ? -h.height : h.height;
  if (h.width <= 0 || rows == 0 || h.width > MaxSide || rows > MaxSide || h.width * rows > MaxPixels) return false;
  switch (h.bits) {
    case 1: case 4: case 8: case 16: case 24: case 32: break;
    default: return false;
  }
  const bool rle = h.compression == 1 || h.compression == 2;
  if (h.compression > 3) return false;
  if (rle && (h.height < 0 || h.bits != (h.compression == 1 ? 8u : 4u))) return false;
  if (h.compression == 3 && h.bits != 16 && h.bits != 32) return false;
  if (h.bits <= 8 && h.colours > (1u << h.bits)) return false;
  const uint64_t offset = U32(file, 10);
  if (offset >= file.size()) return false;
  if (rle && rows * h.width > std::max<int64_t>(RlePixelsFree, static_cast<int64_t>(file.size()) * RlePixelsPerByte))
    return false;
  if (!rle) {
    const uint64_t rowBytes = ((static_cast<uint64_t>(h.width) * h.bits + 31) / 32) * 4;
    if (offset + rowBytes * static_cast<uint64_t>(rows) > file.size()) return false;
  }
  return true;
}

// One channel of a BITFIELDS pixel: a contiguous run of bits, scaled to 0..255.
struct Channel {
  uint32_t mask = 0;
  int32_t shift = 0;
  uint64_t max = 0;
  bool Set(uint32_t m) {
    mask = m;
    if (m == 0) return true;  // channel absent: reads as 0
    shift = std::countr_zero(m);
    max = static_cast<uint64_t>(m) >> shift;
    return (max & (max + 1)) == 0;  // a gap inside the run is not a field
  }
  uint32_t Read(uint32_t pixel) const {
    if (mask == 0) return 0;
    const uint64_t field = (pixel & mask) >> shift;  // 64-bit: a 32-bit field times 255 overflows 32 bits
    return static_cast<uint32_t>((field * 255 + max / 2) / max);
  }
};

// SDL's decoder only takes masks that name one of its own pixel formats, so
// fields of any width and place (8 bits at bit 4, 10-bit channels ...) are
// unpacked here. Plausible() has already checked that the rows are present.
std::unique_ptr<gdi::Bitmap> DecodeBitfields(const std::vector<uint8_t>& file, const Header& h) {
  // After a 40-byte header the masks follow it; larger headers hold them at the same place.
  if (h.infoSize != 40 && h.infoSize < 52) return nullptr;
  const size_t masksAt = FileHeaderSize + 40;
  if (file.size() < masksAt + 12) return nullptr;
  Channel red, green, blue;
  const uint32_t r = U32(file, masksAt), g = U32(file, masksAt + 4), b = U32(file, masksAt + 8);
  const uint64_t limit = h.bits == 16 ? 0xFFFFu : 0xFFFFFFFFu;
  if (r > limit || g > limit || b > limit || (r & g) || (r & b) || (g & b)) return nullptr;
  if (!red.Set(r) || !green.Set(g) || !blue.Set(b)) return nullptr;

  const size_t width = static_cast<size_t>(h.width);
  const size_t rows = static_cast<size_t>(h.height < 0 ? -h.height : h.height);
  const size_t bytesPerPixel = h.bits / 8;
  const size_t rowBytes = ((width * h.bits + 31) / 32) * 4;
  const size_t offset = U32(file, 10);
  auto bitmap = std::make_unique<gdi::Bitmap>();
  bitmap->width = static_cast<int32_t>(width);
  bitmap->height = static_cast<int32_t>(rows);
  bitmap->sourceBits = static_cast<int32_t>(h.bits);
  bitmap->pixels.resize(width * rows);
  for (size_t y = 0; y < rows; ++y) {
    const size_t fileRow = h.height < 0 ? y : rows - 1 - y;
    const size_t at = offset + fileRow * rowBytes;
    uint32_t* out = &bitmap->pixels[y * width];
    for (size_t x = 0; x < width; ++x) {
      const size_t p = at + x * bytesPerPixel;
      const uint32_t v = bytesPerPixel == 2 ? U16(file, p) : U32(file, p);
      out[x] = red.Read(v) << 16 | green.Read(v) << 8 | blue.Read(v);
    }
  }
  return bitmap;
}

win::HGDIOBJ Decode(const std::vector<uint8_t>& file) {
  if (!Plausible(file)) return nullptr;
  Header h;
  ReadInfo(file, FileHeaderSize, h);
  if (h.compression == 3) {
    auto bitmap = DecodeBitfields(file, h);
    return bitmap ? gdi::Adopt(std::move(bitmap)) : nullptr;
  }
  SDL_RWops* rw = SDL_RWFromConstMem(file.data(), static_cast<int>(file.size()));
  if (!rw) return nullptr;
  SDL_Surface* decoded = SDL_LoadBMP_RW(rw, 1);
  if (!decoded) return nullptr;
  // The decoder must have read the sizes checked above; anything else is refused before more memory is spent.
  const int64_t rows = h.height < 0 ? -h.height : h.height;
  if (decoded->w != h.width || decoded->h != rows || static_cast<int64_t>(decoded->w) * decoded->h > MaxPixels) {
    SDL_FreeSurface(decoded);
    return nullptr;
  }
  SDL_Surface* rgb = SDL_ConvertSurfaceFormat(decoded, SDL_PIXELFORMAT_RGB888, 0);
  SDL_FreeSurface(decoded);
  if (!rgb) return nullptr;
  auto bitmap = std::make_unique<gdi::Bitmap>();
  bitmap->width = rgb->w;
  bitmap->height = rgb->h;
  bitmap->sourceBits = static_cast<int32_t>(h.bits);
  bitmap->pixels.resize(static_cast<size_t>(rgb->w) * static_cast<size_t>(rgb->h));
  if (SDL_LockSurface(rgb) == 0) {
    for (int32_t y = 0; y < rgb->h; ++y) {
      const auto* row = static_cast<const uint8_t*>(rgb->pixels) + static_cast<std::ptrdiff_t>(y) * rgb->pitch;
      std::memcpy(&bitmap->pixels[static_cast<size_t>(y) * rgb->w], row, static_cast<size_t>(rgb->w) * 4);
    }
    SDL_UnlockSurface(rgb);
  }
  SDL_FreeSurface(rgb);
  for (uint32_t& p : bitmap->pixels) p &= 0xFFFFFF;
  return gdi::Adopt(std::move(bitmap));
}

bool ReadHostFile(const std::string& path, std::vector<uint8_t>& out) {
  std::ifstream f(HostFsPath(path), std::ios::binary | std::ios::ate);
  if (!f) return false;
  const std::streamoff size = f.tellg();
  if (size <= 0 || size > MaxFileBytes) return false;
  out.resize(static_cast<size_t>(size));
  f.seekg(0);
  return static_cast<bool>(f.read(reinterpret_cast<char*>(out.data()), size));
}

// A DIB resource with a file header in front, so it reads as a BMP file.
bool FileFromDib(const uint8_t* dib, size_t size, std::vector<uint8_t>& out) {
  out.assign(FileHeaderSize, 0);
  out.insert(out.end(), dib, dib + size);
  Header h;
  if (!ReadInfo(out, FileHeaderSize, h)) return false;
  uint64_t palette = h.colours ? h.colours : (h.bits <= 8 ? (1u << std::min<uint32_t>(h.bits, 8)) : 0);
  if (h.bits > 8 && h.colours == 0) palette = 0;
  const uint64_t masks = (h.infoSize == 40 && h.compression == 3) ? 12 : 0;
  const uint64_t offset = FileHeaderSize + h.infoSize + masks + palette * (h.infoSize == 12 ? 3 : 4);
  if (offset > out.size()) return false;
  out[0] = 'B';
  out[1] = 'M';
  const uint32_t total = static_cast<uint32_t>(out.size());
  for (int i = 0; i < 4; ++i) {
    out[2 + i] = static_cast<uint8_t>(total >> (8 * i));
    out[10 + i] = static_cast<uint8_t>(offset >> (8 * i));
  }
  return true;
}

}  // namespace

}  // namespace plat::bmp

namespace win {

HGDIOBJ LoadImageA(HINSTANCE instance, const char* name, UINT type, int32_t, int32_t, UINT flags) {
  if (type != IMAGE_BITMAP || !name) return nullptr;
  std::vector<uint8_t> file;
  if (flags & LR_LOADFROMFILE) {
    if (IS_INTRESOURCE(name) || !plat::bmp::ReadHostFile(plat::ToHostPath(name), file)) return nullptr;
  } else {
    HRSRC res = FindResourceA(instance, name, RT_BITMAP);
    if (!res) return nullptr;
    const auto* data = static_cast<const uint8_t*>(LockResource(LoadResource(instance, res)));
    const DWORD size = SizeofResource(instance, res);
    if (!data || !plat::bmp::FileFromDib(data, size, file)) return nullptr;
  }
  return plat::bmp::Decode(file);
}

}  // namespace win
