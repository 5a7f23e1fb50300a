// The drawing object table: loading BMP pictures from files and resources,
// blank objects, colour keys, release, and the reload after lost surfaces.
#include <cstring>
#include <string>

#include "om/display.h"
#include "om/shell.h"
#include "om/sprites.h"
#include "shell/fixed_text.h"
#include "shell/report.h"
#include "sprites/object_access.h"
#include "win/user.h"

// Keeps pictures as DirectDraw surfaces in a fixed table and addresses them by index. An entry is
// free while its name is empty, so loading claims one by writing the name, and release or failure
// gives it back by clearing the name. The stored name also serves as the recipe for reloading a
// picture after its surface is lost, with "*" marking objects that have no source to reload.
// KeySetting is shared state: it must be set before a load or creation, because new surfaces take
// their colour key from it. ReleaseAll ends the use of the surfaces and then of DirectDraw itself.
DrawObject DrawObjectTable[DrawObjectCount];
// Read when a surface is created or reloaded; changing it does not touch the keys of objects
// already in the table.
KeySettingRecord KeySetting;

namespace {

constexpr const char* TooLong = "ファイル名またはリソース名が長すぎます";
constexpr const char* TooMany = "オブジェクト数が多過ぎます";
constexpr const char* CannotRead = "BMPファイルを読み込めません";

// The search starts at FirstUserObject, so the entries below it are not handed out. That leaves 0
// free to mean a full table, which the callers test for.
int32_t FreeEntry() {
  for (int32_t i = FirstUserObject; i < DrawObjectCount; ++i)
    if (DrawObjectTable[i].name[0] == '\0') return i;
  return 0;
}

// Undoes a claim after a failed load. It accepts an entry whose surface was never made, and it is
// the emptied name, not the null surface, that lets FreeEntry find the entry again.
void FreeAgain(DrawObject& o) {
  if (o.surface) o.surface->Release();
  o.surface = nullptr;
  o.name[0] = '\0';
}

}  // namespace

namespace sprites {

win::DWORD CapsOfKind(int32_t kind) {
  return kind == 2 ? win::DDSCAPS_OFFSCREENPLAIN : win::DDSCAPS_OFFSCREENPLAIN | win::DDSCAPS_SYSTEMMEMORY;
}

win::IDirectDrawSurface* NewSurface(int32_t width, int32_t height, int32_t kind) {
  // There is no DirectDraw object after ReleaseAll, so requests made then end here with null.
  if (!ScreenState.DirectDrawObject) return nullptr;
  win::DDSURFACEDESC desc;
  // DirectDraw reads only the fields announced in dwFlags, so a further field set below needs its
  // flag here too.
  desc.dwFlags = win::DDSD_CAPS | win::DDSD_HEIGHT | win::DDSD_WIDTH;
  desc.ddsCaps.dwCaps = CapsOfKind(kind);
  desc.dwWidth = static_cast<win::DWORD>(width);
  desc.dwHeight = static_cast<win::DWORD>(height);
  win::IDirectDrawSurface* s = nullptr;
  if (win::FAILED(ScreenState.DirectDrawObject->CreateSurface(&desc, &s, nullptr))) return nullptr;
  return s;
}

void ApplyKeySetting(DrawObject& o) {
  // Corner mode records -1, which has the same 32 bits as 0xFFFFFFFF. RestoreObjects can therefore
  // cast the recorded value back and get corner mode again without a separate flag.
  if (KeySetting.keyFromCorner) {
    SetSurfaceColorKey(o.surface, 0xFFFFFFFF);
    o.colorKey = -1;
  } else {
    SetSurfaceColorKey(o.surface, KeySetting.keyColor);
    o.colorKey = static_cast<int32_t>(KeySetting.keyColor);
  }
}

}  // namespace sprites

namespace {

using sprites::ApplyKeySetting;
using sprites::NewSurface;

// Steps 3 and 4 of the loaders: the file (or a resource under the full path), then a resource under the bare name.
bool LoadInto(DrawObject& o, const char* name, int32_t kind) {
  const std::string path = std::string(ExeDirectory(0)) + name;
  o.surface = LoadBitmapSurface(path.c_str(), kind, &o.width, &o.height);
  if (o.surface) {
    ApplyKeySetting(o);
    return true;
  }
  // The bare name is tried only after the path under the program's folder has failed both as a
  // resource and as a file.
  win::HBITMAP bitmap = win::LoadImageA(AppState.Instance, name, win::IMAGE_BITMAP, 0, 0, win::LR_CREATEDIBSECTION);
  if (!bitmap) return false;
  win::BITMAP bm;
  win::GetObjectA(bitmap, sizeof bm, &bm);
  o.width = static_cast<uint16_t>(bm.bmWidth);
  o.height = static_cast<uint16_t>(bm.bmHeight);
  o.surface = NewSurface(bm.bmWidth, bm.bmHeight, kind);
  if (o.surface) {
    ApplyKeySetting(o);
    // Only a completed copy counts as success. Otherwise the new surface stays in the entry, and
    // the caller's FreeAgain releases it.
    if (CopyBitmapToSurface(o.surface, bitmap, 0, 0, 0, 0) == 0) {
      win::DeleteObject(bitmap);
      return true;
    }
  }
  win::DeleteObject(bitmap);
  return false;
}

}  // namespace

// The caller owns the returned surface and must release it. The bitmap is only a source and is
// deleted on each path once loaded. Width and height stay unwritten when the picture cannot be
// loaded or its size is refused.
win::IDirectDrawSurface* LoadBitmapSurface(const char* path, int32_t kind, uint16_t* width, uint16_t* height) {
  win::HBITMAP bitmap = win::LoadImageA(AppState.Instance, path, win::IMAGE_BITMAP, 0, 0, win::LR_CREATEDIBSECTION);
  if (!bitmap)
    bitmap = win::LoadImageA(nullptr, path, win::IMAGE_BITMAP, 0, 0, win::LR_CREATEDIBSECTION | win::LR_LOADFROMFILE);
  if (!bitmap) return nullptr;
  win::BITMAP bm;
  win::GetObjectA(bitmap, sizeof bm, &bm);
  // Sizes beyond 16 bits cannot be recorded in the table; such a picture is refused.
  if (bm.bmWidth <= 0 || bm.bmHeight <= 0 || bm.bmWidth > 0xFFFF || bm.bmHeight > 0xFFFF) {
    win::DeleteObject(bitmap);
    return nullptr;
  }
  *width = static_cast<uint16_t>(bm.bmWidth);
  *height = static_cast<uint16_t>(bm.bmHeight);
  win::IDirectDrawSurface* surface = NewSurface(bm.bmWidth, bm.bmHeight, kind);
  if (surface) CopyBitmapToSurface(surface, bitmap, 0, 0, 0, 0);
  win::DeleteObject(bitmap);
  return surface;
}

// Stretches a part of the bitmap, starting at x, y, over the whole surface. Zero for w or h means
// the bitmap's full width or height, not the remainder after x or y, so the loaders pass four
// zeros for a plain full copy.
win::HRESULT CopyBitmapToSurface(win::IDirectDrawSurface* surface, win::HBITMAP bitmap, int32_t x, int32_t y,
                                 int32_t w, int32_t h) {
  if (!bitmap || !surface) return win::E_FAIL;
  // A lost surface has no memory to draw into, so it is restored before a context is requested.
  surface->Restore();
  win::HDC memory = win::CreateCompatibleDC(nullptr);
  win::HGDIOBJ previous = win::SelectObject(memory, bitmap);
  win::BITMAP bm;
  win::GetObjectA(bitmap, sizeof bm, &bm);
  if (w == 0) w = bm.bmWidth;
  if (h == 0) h = bm.bmHeight;
  win::DDSURFACEDESC desc;
  surface->GetSurfaceDesc(&desc);
  win::HDC dc = nullptr;
  const win::HRESULT hr = surface->GetDC(&dc);
  if (win::SUCCEEDED(hr)) {
    win::StretchBlt(dc, 0, 0, static_cast<int32_t>(desc.dwWidth), static_cast<int32_t>(desc.dwHeight), memory, x, y,
                    w, h, win::SRCCOPY);
    surface->ReleaseDC(dc);
  }
  // The bitmap must leave the memory context before the caller deletes it, since GDI does not
  // delete a bitmap that is still selected.
  if (previous) win::SelectObject(memory, previous);
  win::DeleteDC(memory);
  return hr;
}

// Finds the raw pixel value of a colour by letting GDI convert it: the colour is drawn at the top
// left, read back from memory, and the old pixel is put back. On a 5-6-5 surface pure red,
// 0x000000FF, reads back as 0xF800. Passing 0xFFFFFFFF skips the drawing and returns the corner
// pixel as it is; the same value is the result when the surface is null or cannot be locked.
uint32_t SurfaceColorValue(win::IDirectDrawSurface* surface, win::COLORREF colour) {
  uint32_t result = 0xFFFFFFFF;
  if (!surface) return result;
  const bool convert = colour != 0xFFFFFFFF;
  win::COLORREF saved = 0;
  win::HDC dc = nullptr;
  if (convert && win::SUCCEEDED(surface->GetDC(&dc))) {
    saved = win::GetPixel(dc, 0, 0);
    win::SetPixel(dc, 0, 0, colour);
    // The context must be returned before Lock, because DirectDraw keeps the surface locked while
    // a context is out.
    surface->ReleaseDC(dc);
  }
  win::DDSURFACEDESC desc;
  win::HRESULT hr;
  // Without a wait flag Lock reports a blit in progress, so this loop repeats until the surface is
  // idle or another result arrives.
  while ((hr = surface->Lock(nullptr, &desc, 0, nullptr)) == win::DDERR_WASSTILLDRAWING) {
  }
  if (hr == win::DD_OK) {
    uint32_t word = 0;
    const size_t bytes = desc.ddpfPixelFormat.dwRGBBitCount >= 32 ? 4 : 2;
    std::memcpy(&word, desc.lpSurface, bytes);
    const uint32_t bits = desc.ddpfPixelFormat.dwRGBBitCount;
    // At 16 bits the mask is 0xFFFF, at 15 bits 0x7FFF, which drops the unused top bit. A shift by
    // 32 would be undefined, so 32-bit values bypass the mask.
    result = bits < 32 ? word & ((1u << bits) - 1) : word;
    surface->Unlock(desc.lpSurface);
  }
  if (convert && win::SUCCEEDED(surface->GetDC(&dc))) {
    win::SetPixel(dc, 0, 0, saved);
    surface->ReleaseDC(dc);
  }
  return result;
}

win::HRESULT SetSurfaceColorKey(win::IDirectDrawSurface* surface, win::COLORREF colour) {
  if (!surface) return win::DDERR_INVALIDOBJECT;
  const uint32_t v = SurfaceColorValue(surface, colour);
  // The key is a range from low to high; equal ends make exactly one pixel value transparent.
  const win::DDCOLORKEY key{v, v};
  return surface->SetColorKey(win::DDCKEY_SRCBLT, &key);
}

namespace omDraw {

int32_t LoadObject(const char* name, int32_t kind) {
  constexpr const char* Location = "omDraw::LoadObject";
  // Refusing long names keeps the stored name complete, as RestoreObjects later loads by it.
  if (!name || std::strlen(name) > ObjectNameMax) return ReportError(Location, TooLong, 0);
  const int32_t n = FreeEntry();
  if (n == 0) return ReportError(Location, TooMany, 0);
  DrawObject& o = DrawObjectTable[n];
  fixedtext::CopyCut(o.name, name);
  o.fromPack = 0;
  o.memoryKind = 2;
  if (LoadInto(o, name, kind)) return n;
  FreeAgain(o);
  shell::NoteUnreadableFile(Location, (std::string(ExeDirectory(0)) + name).c_str());
  return ReportError(Location, CannotRead, 0);
}

int32_t CreateObject(int32_t width, int32_t height, int32_t kind) {
  constexpr const char* Location = "omDraw::CreateObject";
  const int32_t n = FreeEntry();
  if (n == 0) return ReportError(Location, TooMany, 0);
  DrawObject& o = DrawObjectTable[n];
  fixedtext::CopyCut(o.name, "*");
  o.fromPack = 0;
  o.memoryKind = 2;
  o.width = static_cast<uint16_t>(width);
  o.height = static_cast<uint16_t>(height);
  // The table holds sizes in 16 bits: a width of 65536 would be recorded as 0, so it gets no
  // surface and is reported as a failure.
  o.surface = width > 0 && height > 0 && width <= 0xFFFF && height <= 0xFFFF ? NewSurface(width, height, kind)
                                                                             : nullptr;
  if (!o.surface) {
    FreeAgain(o);
    return ReportError(Location, "スプライトを作成できません", 0);
  }
  ApplyKeySetting(o);
  return n;
}

// Replaces the picture under an unchanged index and returns 1, not the index. The name and index
// are checked before the old surface is released, so a refused argument leaves the old picture
// intact, while a failed load leaves the entry empty and free.
int32_t SwapObject(const char* name, int32_t object, int32_t kind) {
  constexpr const char* Location = "omDraw::SwapObject";
  if (!name || std::strlen(name) > ObjectNameMax) return ReportError(Location, TooLong, 0);
  if (object < 0 || object >= DrawObjectCount) return ReportError(Location, CannotRead, 0);
  DrawObject& o = DrawObjectTable[object];
  if (o.surface) {
    o.surface->Release();
    o.surface = nullptr;
  }
  fixedtext::CopyCut(o.name, name);
  o.fromPack = 0;
  o.memoryKind = 2;
  if (LoadInto(o, name, kind)) return 1;
  FreeAgain(o);
  shell::NoteUnreadableFile(Location, (std::string(ExeDirectory(0)) + name).c_str());
  return ReportError(Location, CannotRead, 0);
}

// An index out of range or an entry without a surface is ignored, so releasing twice does no harm.
void ReleaseObject(int32_t object) {
  if (object < 0 || object >= DrawObjectCount) return;
  DrawObject& o = DrawObjectTable[object];
  if (!o.surface) return;
  o.surface->Release();
  o.surface = nullptr;
  o.name[0] = '\0';
  o.colorKey = 0;
  o.width = 0;
  o.height = 0;
}

int32_t RestoreObjects() {
  if (ScreenState.PrimarySurface) ScreenState.PrimarySurface->Restore();
  if (ScreenState.BackBuffer && ScreenState.BackBuffer->IsLost() != win::DD_OK) ScreenState.BackBuffer->Restore();
  for (int32_t i = 0; i < FirstUserObject; ++i) {
    win::IDirectDrawSurface* s = DrawObjectTable[i].surface;
    if (s && s->IsLost() != win::DD_OK) s->Restore();
  }
  for (int32_t i = FirstUserObject; i < DrawObjectCount; ++i) {
    DrawObject& o = DrawObjectTable[i];
    if (o.name[0] == '\0' || !o.surface || o.surface->IsLost() == win::DD_OK) continue;
    o.surface->Restore();
    // Blank objects get their memory back but not their contents; whoever drew them must draw them
    // again.
    if (std::strcmp(o.name, "*") == 0) continue;
    // The reload takes its key from KeySetting, so the object's own recorded key is put there
    // first.
    SetKeyColor(static_cast<win::COLORREF>(o.colorKey));
    char name[sizeof o.name];
    // The swap writes to and may clear o.name, so it needs a separate copy of the name to read
    // from.
    fixedtext::CopyCut(name, o.name);
    if (o.fromPack == 1) SwapPack(name, i, o.memoryKind);
    else SwapObject(name, i, o.memoryKind);
  }
  // The result is the same whether or not anything was restored, telling callers that the frame
  // must be drawn again.
  return win::DDERR_SURFACELOST;
}

void ReleaseAll() {
  ScreenStateRecord& s = ScreenState;
  // The surfaces and the clipper go before the DirectDraw object that created them, which is
  // released last.
  if (s.DirectDrawObject) {
    for (DrawObject& o : DrawObjectTable) {
      if (!o.surface) continue;
      o.surface->Release();
      o = DrawObject{};
    }
    if (!s.Fullscreen && s.Clipper) s.Clipper->Release();
    s.Clipper = nullptr;
    if (s.PrimarySurface) s.PrimarySurface->Release();
    if (s.BackBuffer) s.BackBuffer->Release();
    s.PrimarySurface = nullptr;
    s.BackBuffer = nullptr;
    if (s.Fullscreen) {
      s.DirectDrawObject->RestoreDisplayMode();
      s.DirectDrawObject->SetCooperativeLevel(AppState.MainWindow, win::DDSCL_NORMAL);
    }
    s.DirectDrawObject->Release();
    s.DirectDrawObject = nullptr;
  }
  // CloseWindow minimizes the window; it does not destroy it.
  if (s.Fullscreen == 1) win::CloseWindow(AppState.MainWindow);
}

void SetKeyColor(win::COLORREF colour) {
  KeySetting.keyColor = colour;
  KeySetting.keyFromCorner = false;
}

void SetKeyFromCorner() { KeySetting.keyFromCorner = true; }

win::HRESULT CopyColorKey(int32_t destination, int32_t source) {
  win::IDirectDrawSurface* d = pixels::SurfaceOf(destination);
  win::IDirectDrawSurface* s = pixels::SurfaceOf(source);
  if (!d || !s) return win::DDERR_INVALIDOBJECT;
  // The key is copied as a raw pixel value without conversion, so it means the same colour only
  // where both surfaces share a pixel format.
  win::DDCOLORKEY key;
  s->GetColorKey(win::DDCKEY_SRCBLT, &key);
  return d->SetColorKey(win::DDCKEY_SRCBLT, &key);
}

win::HRESULT SetObjectKey(int32_t object, win::COLORREF colour) {
  win::IDirectDrawSurface* s = pixels::SurfaceOf(object);
  if (!s) return win::DDERR_INVALIDOBJECT;
  // Recorded so that RestoreObjects can apply the same key after a reload.
  DrawObjectTable[object].colorKey = static_cast<int32_t>(colour);
  return SetSurfaceColorKey(s, colour);
}

win::HRESULT SetObjectKeyFromCorner(int32_t object) {
  win::IDirectDrawSurface* s = pixels::SurfaceOf(object);
  if (!s) return win::DDERR_INVALIDOBJECT;
  DrawObjectTable[object].colorKey = -1;
  return SetSurfaceColorKey(s, 0xFFFFFFFF);
}

}  // namespace omDraw
