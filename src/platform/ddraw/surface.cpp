// Surfaces of the software display: memory in the display's pixel format with
// a byte pitch, colour keys, locks, device contexts, Blt and BltFast, and the
// primary surface whose copies go to the window through the present seam.
#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

#include "ddraw/blit.h"
#include "ddraw/internal.h"
#include "ddraw/objects.h"
#include "ddraw/present.h"
#include "user/window_system.h"

namespace plat::display {
namespace {

// Empty rectangles pass, inverted ones do not. With left >= 0, left <= right and right <= w, both
// edges are in range, and likewise for the rows.
bool Inside(const win::RECT& r, int32_t w, int32_t h) {
  return r.left >= 0 && r.top >= 0 && r.left <= r.right && r.top <= r.bottom && r.right <= w && r.bottom <= h;
}

}  // namespace

Surface::Surface(Device* owner, win::DWORD caps, int32_t w, int32_t h, const PixelFormat& f, bool padded)
    : device(owner), caps_(caps), format_(f) {
  Resize(w, h, padded);
}

void Surface::Resize(int32_t w, int32_t h, bool padded) {
  width_ = w;
  height_ = h;
  const int32_t rowBytes = w * format_.Bytes();
  // A 3-pixel row of 16 bits has 6 bytes: the plain pitch rounds up to 8, the padded one to 64 and
  // then adds 64, giving 128. The extra 64 means a padded pitch never equals the row size, even
  // for a row of exactly 64 bytes.
  pitch_ = padded ? (rowBytes + 63) / 64 * 64 + 64 : (rowBytes + 3) / 4 * 4;
  const size_t bytes = static_cast<size_t>(pitch_) * static_cast<size_t>(std::max(h, 0));
  // Rounds up to whole 8-byte units: 12 bytes take 2 units. The assign also zeroes old contents,
  // so a resized surface starts out blank.
  memory_.assign((bytes + 7) / 8, 0);
  inSync_ = false;
}

PixelTarget Surface::Target() {
  return {reinterpret_cast<uint8_t*>(memory_.data()), width_, height_, pitch_, format_};
}

win::HRESULT Surface::Busy() const {
  if (lost_) return win::DDERR_SURFACELOST;
  if (locked_ || dc_) return win::DDERR_SURFACEBUSY;
  return win::DD_OK;
}

win::HRESULT Surface::Blt(const win::RECT* destRect, win::IDirectDrawSurface* sourceIf, const win::RECT* sourceRect,
                          win::DWORD flags, const win::DDBLTFX* fx) {
  auto* source = static_cast<Surface*>(sourceIf);
  // Comes before the default rectangle is built, which would otherwise use the size from before a
  // window or mode change.
  if (primary_) EnsurePrimarySize();
  win::RECT d = destRect ? *destRect : win::RECT{0, 0, width_, height_};
  if (const win::HRESULT busy = Busy(); busy != win::DD_OK) return busy;
  if (flags & win::DDBLT_COLORFILL) {
    if (!fx) return win::DDERR_INVALIDPARAMS;
    if (!Inside(d, width_, height_)) return win::DDERR_INVALIDRECT;
    // The fill value is a raw pixel in the surface's format, not an RGB colour to be converted.
    blit::Fill(RowsAt(d.left, d.top, d.right - d.left, d.bottom - d.top), fx->dwFillColor);
    if (primary_) Show();
    return win::DD_OK;
  }
  if (!source) return win::DDERR_INVALIDPARAMS;
  // For a blit within one surface, Busy was already answered above.
  if (const win::HRESULT busy = source->Busy(); busy != win::DD_OK && source != this) return busy;
  win::RECT s = sourceRect ? *sourceRect : win::RECT{0, 0, source->width_, source->height_};
  // There is no format conversion between surfaces: the kernels copy raw pixel values, so a
  // mismatch is refused.
  if (!Inside(s, source->width_, source->height_) || source->format_ != format_) return win::DDERR_INVALIDRECT;
  const bool keyed = (flags & win::DDBLT_KEYSRC) != 0;
  if (keyed && !source->hasKey_) return win::DDERR_NOCOLORKEY;
  // Taken before clipping, so a copy partly outside the window still counts as unscaled and a
  // stretch keeps its ratio. Moving the rectangle to client coordinates below does not alter them.
  int32_t dw = d.right - d.left, dh = d.bottom - d.top;
  const int32_t sw = s.right - s.left, sh = s.bottom - s.top;
  if (dw < 0 || dh < 0) return win::DDERR_INVALIDRECT;
  // On the primary the clipper maps screen coordinates to the window's client area and cuts off the rest.
  int32_t cutLeft = 0, cutTop = 0;
  if (primary_ && clipper_ && clipper_->window) {
    const win::RECT client = clipper_->window->client;
    d = {d.left - client.left, d.top - client.top, d.right - client.left, d.bottom - client.top};
    // What is cut off the destination must be skipped in the source too. With the client area at x
    // = 100 and a destination starting at 90, d.left becomes -10 and cutLeft 10: the copy writes
    // from column 0 and reads from the source's column 10.
    cutLeft = std::max(0, -d.left);
    cutTop = std::max(0, -d.top);
  } else if (!Inside(d, width_, height_)) {
    return win::DDERR_INVALIDRECT;
  }
  // Nothing to copy, and returning here also keeps dw and dh from being zero divisors in the
  // stretch.
  if (dw == 0 || dh == 0 || sw == 0 || sh == 0) return win::DD_OK;
  // Without a clipper the rectangle already lies inside and these change nothing; with one they
  // cut it to the surface. When it misses the window entirely, x1 <= x0 or y1 <= y0 and no pixels
  // are touched.
  const int32_t x0 = std::max(d.left, 0), y0 = std::max(d.top, 0);
  const int32_t x1 = std::min(d.right, width_), y1 = std::min(d.bottom, height_);
  // The present's copy: only the rows that changed go on to the window.
  const bool noteRows = primary_ && inSync_ && source != this && !keyed && dw == sw && dh == sh;
  if (dw == sw && dh == sh) {
    if (x1 > x0 && y1 > y0) {
      const blit::Rows rows = RowsFrom(*source, x0, y0, s.left + cutLeft, s.top + cutTop, x1 - x0, y1 - y0);
      if (keyed) blit::CopyKeyed(rows, source->key_.dwColorSpaceLowValue);
      else if (noteRows) CopyNotingRows(rows, y0);
      else blit::Copy(rows);
    } else if (noteRows) {
      // The copy was clipped away completely, so no row differs from the last Show. The flags must
      // be cleared, or those of an earlier copy would be handed on.
      changedRows_.assign(static_cast<size_t>(height_), 0);
    }
  } else {
    // Nearest-neighbour stretch (the emulation caps offer it): one table of
    // source columns and one of source rows per call.
    if (x1 > x0 && y1 > y0 && source == this) {
      // Within one surface each pixel is read after the writes before it.
      const PixelTarget t = Target();
      const uint32_t key = key_.dwColorSpaceLowValue;
      for (int32_t y = y0; y < y1; ++y) {
        // The offset counts from d.top and not from y0, so cutting off the top does not shift the
        // sampling. Stretching 2 source rows over 6, offsets 0 to 2 read row 0 and 3 to 5 read row
        // 1. The product is 64-bit because offset × height can exceed 32 bits.
        const int32_t sy = s.top + static_cast<int32_t>(static_cast<int64_t>(y - d.top) * sh / dh);
        for (int32_t x = x0; x < x1; ++x) {
          const uint32_t v = t.Read(s.left + static_cast<int32_t>(static_cast<int64_t>(x - d.left) * sw / dw), sy);
          if (!keyed || v != key) t.Write(x, y, v);
        }
      }
    } else if (x1 > x0 && y1 > y0) {
      // Kept per thread so that repeated stretches reuse the storage instead of allocating on each
      // call.
      thread_local std::vector<int32_t> columns, rowsOf;
      columns.resize(static_cast<size_t>(x1 - x0));
      rowsOf.resize(static_cast<size_t>(y1 - y0));
      // The first argument is the number of columns clipped off at the left, so the table starts
      // at the sample for the first visible pixel.
      blit::StretchTable(int64_t{x0} - d.left, sw, dw, columns);
      blit::StretchTable(int64_t{y0} - d.top, sh, dh, rowsOf);
      // The source pointer stays at the rectangle's corner with no cut added, since the tables
      // already account for the clipped part. Width and height are those of the visible
      // destination.
      blit::Rows rows = RowsFrom(*source, x0, y0, s.left, s.top, x1 - x0, y1 - y0);
      blit::Stretch(rows, columns, rowsOf, keyed, source->key_.dwColorSpaceLowValue);
    }
  }
  // With noteRows false the frame carries no flags, and the backend has to take every row as
  // changed.
  if (primary_) Show(noteRows);
  return win::DD_OK;
}

void Surface::CopyNotingRows(const blit::Rows& rows, int32_t firstRow) {
  // Starts with all rows unchanged, including those outside the copied rectangle: inSync_
  // guarantees that they still match the last Show.
  changedRows_.assign(static_cast<size_t>(height_), 0);
  const size_t bytes = static_cast<size_t>(rows.width) * static_cast<size_t>(rows.bytesPerPixel);
  for (int32_t y = 0; y < rows.height; ++y) {
    uint8_t* d = rows.dest + y * rows.destPitch;
    const uint8_t* from = rows.source + y * rows.sourcePitch;
    // Only the copied pixels are compared, not the padding after them. Source and destination are
    // different surfaces here, so the memcpy below cannot overlap.
    if (std::memcmp(d, from, bytes) == 0) continue;
    std::memcpy(d, from, bytes);
    // Flags are indexed by surface row: a copy starting at row 40 marks its third row as 42.
    changedRows_[static_cast<size_t>(firstRow + y)] = 1;
  }
}

win::HRESULT Surface::BltFast(win::DWORD x, win::DWORD y, win::IDirectDrawSurface* sourceIf, const win::RECT* sourceRect,
                              win::DWORD trans) {
  auto* source = static_cast<Surface*>(sourceIf);
  if (!source) return win::DDERR_INVALIDPARAMS;
  if (primary_) EnsurePrimarySize();
  if (const win::HRESULT busy = Busy(); busy != win::DD_OK) return busy;
  if (const win::HRESULT busy = source->Busy(); busy != win::DD_OK && source != this) return busy;
  const win::RECT s = sourceRect ? *sourceRect : win::RECT{0, 0, source->width_, source->height_};
  if (!Inside(s, source->width_, source->height_) || source->format_ != format_) return win::DDERR_INVALIDRECT;
  // 64-bit so that x + w and y + h below cannot wrap. A negative position passed as a DWORD
  // becomes a huge value and is refused.
  const int64_t w = s.right - s.left, h = s.bottom - s.top;
  // Unlike Blt, nothing is clipped or mapped to a window: a copy that sticks out by one pixel is
  // refused whole.
  if (x > static_cast<win::DWORD>(width_) || y > static_cast<win::DWORD>(height_) || x + w > width_ ||
      y + h > height_)
    return win::DDERR_INVALIDRECT;
  const bool keyed = (trans & win::DDBLTFAST_SRCCOLORKEY) != 0;
  if (keyed && !source->hasKey_) return win::DDERR_NOCOLORKEY;
  const blit::Rows rows = RowsFrom(*source, static_cast<int32_t>(x), static_cast<int32_t>(y), s.left, s.top,
                                   static_cast<int32_t>(w), static_cast<int32_t>(h));
  if (keyed) blit::CopyKeyed(rows, source->key_.dwColorSpaceLowValue);
  else blit::Copy(rows);
  if (primary_) Show();
  return win::DD_OK;
}

blit::Rows Surface::RowsAt(int32_t x, int32_t y, int32_t w, int32_t h) {
  blit::Rows r;
  // The row offset is widened to 64 bits before multiplying by the pitch, as a large surface can
  // exceed what 32 bits hold.
  r.dest = reinterpret_cast<uint8_t*>(memory_.data()) + static_cast<int64_t>(y) * pitch_ +
           static_cast<int64_t>(x) * format_.Bytes();
  r.destPitch = pitch_;
  r.width = w;
  r.height = h;
  r.bytesPerPixel = format_.Bytes();
  return r;
}

blit::Rows Surface::RowsFrom(Surface& source, int32_t x, int32_t y, int32_t sx, int32_t sy, int32_t w, int32_t h) {
  blit::Rows r = RowsAt(x, y, w, h);
  // Uses the source's own pitch, which may differ from this surface's even at equal widths when
  // one of them is padded.
  r.source = reinterpret_cast<const uint8_t*>(source.memory_.data()) + static_cast<int64_t>(sy) * source.pitch_ +
             static_cast<int64_t>(sx) * format_.Bytes();
  r.sourcePitch = source.pitch_;
  return r;
}

void Surface::FillDesc(win::DDSURFACEDESC& desc) const {
  // Leaves lpSurface alone; Lock fills it in afterwards, since the address is only handed out with
  // a lock.
  desc.dwFlags = win::DDSD_CAPS | win::DDSD_HEIGHT | win::DDSD_WIDTH | win::DDSD_PITCH | win::DDSD_PIXELFORMAT;
  desc.dwWidth = static_cast<win::DWORD>(width_);
  desc.dwHeight = static_cast<win::DWORD>(height_);
  desc.lPitch = pitch_;
  desc.ddsCaps.dwCaps = caps_;
  desc.ddpfPixelFormat = {};
  desc.ddpfPixelFormat.dwFlags = win::DDPF_RGB;
  desc.ddpfPixelFormat.dwRGBBitCount = static_cast<win::DWORD>(format_.bits);
  desc.ddpfPixelFormat.dwRBitMask = format_.red;
  desc.ddpfPixelFormat.dwGBitMask = format_.green;
  desc.ddpfPixelFormat.dwBBitMask = format_.blue;
  // The flag tells the caller that the key field is valid; without a key neither is written.
  if (hasKey_) {
    desc.dwFlags |= win::DDSD_CKSRCBLT;
    desc.ddckCKSrcBlt = key_;
  }
}

win::HRESULT Surface::Lock(const win::RECT* rect, win::DDSURFACEDESC* desc, win::DWORD flags, win::HANDLE) {
  // Counted before any check, so refused calls show up in the test's totals as well.
  CountLock((flags & win::DDLOCK_WAIT) != 0);
  if (!desc) return win::DDERR_INVALIDPARAMS;
  if (primary_) EnsurePrimarySize();
  if (lost_) return win::DDERR_SURFACELOST;
  // The flag is tested first, so a waiting lock does not use up an armed refusal.
  if (!(flags & win::DDLOCK_WAIT) && TakeBusyLock()) return win::DDERR_WASSTILLDRAWING;
  if (locked_ || dc_) return win::DDERR_SURFACEBUSY;
  if (ShouldFail(Call::Lock)) return win::DDERR_SURFACEBUSY;
  if (rect && !Inside(*rect, width_, height_)) return win::DDERR_INVALIDRECT;
  FillDesc(*desc);
  uint8_t* base = reinterpret_cast<uint8_t*>(memory_.data());
  // In a 16-bit surface with a pitch of 20, a rectangle at left 3, top 2 starts 2 × 20 + 3 × 2 =
  // 46 bytes in. The reported pitch remains the whole surface's.
  if (rect) base += static_cast<int64_t>(rect->top) * pitch_ + static_cast<int64_t>(rect->left) * format_.Bytes();
  desc->lpSurface = base;
  // One flag covers the surface, so a second lock is refused even for a separate rectangle.
  locked_ = true;
  return win::DD_OK;
}

win::HRESULT Surface::Unlock(void*) {
  if (!locked_) return win::DDERR_NOTLOCKED;
  locked_ = false;
  // What was written through the pointer is unknown, so the whole picture is shown with no row
  // flags.
  if (primary_) Show();
  return win::DD_OK;
}

win::HRESULT Surface::GetDC(win::HDC* dc) {
  if (!dc) return win::DDERR_INVALIDPARAMS;
  *dc = nullptr;
  if (primary_) EnsurePrimarySize();
  if (const win::HRESULT busy = Busy(); busy != win::DD_OK) return busy;
  if (ShouldFail(Call::GetDC)) return win::DDERR_GENERIC;
  // The context draws straight into memory_. The primary must be sized before this, because Target
  // captures the address that a resize may change.
  dc_ = gdi::MakeTargetDC(Target());
  gdi::Register(dc_.get());
  *dc = dc_.get();
  return win::DD_OK;
}

win::HRESULT Surface::ReleaseDC(win::HDC dc) {
  if (!dc_ || dc != dc_.get()) return win::DDERR_INVALIDPARAMS;
  // Has to come before the reset, which destroys the context that the pointer names.
  gdi::Unregister(dc_.get());
  dc_.reset();
  if (primary_) Show();
  return win::DD_OK;
}

win::HRESULT Surface::SetColorKey(win::DWORD flags, const win::DDCOLORKEY* key) {
  if (flags != win::DDCKEY_SRCBLT) return win::DDERR_INVALIDPARAMS;
  if (lost_) return win::DDERR_SURFACELOST;
  // A null key removes the current one; keyed blits from this surface then fail with
  // DDERR_NOCOLORKEY.
  if (!key) {
    hasKey_ = false;
    return win::DD_OK;
  }
  // One exact value is transparent: the range collapses to its low end.
  key_ = {key->dwColorSpaceLowValue, key->dwColorSpaceLowValue};
  hasKey_ = true;
  return win::DD_OK;
}

win::HRESULT Surface::GetColorKey(win::DWORD flags, win::DDCOLORKEY* key) {
  if (flags != win::DDCKEY_SRCBLT || !key) return win::DDERR_INVALIDPARAMS;
  if (!hasKey_) return win::DDERR_NOCOLORKEY;
  *key = key_;
  return win::DD_OK;
}

win::HRESULT Surface::GetPixelFormat(win::DDPIXELFORMAT* pf) {
  if (!pf) return win::DDERR_INVALIDPARAMS;
  if (ShouldFail(Call::PixelFormat)) return win::DDERR_INVALIDOBJECT;
  win::DDSURFACEDESC desc;
  // Goes through the full description so that both queries report the format in the same way.
  FillDesc(desc);
  *pf = desc.ddpfPixelFormat;
  return win::DD_OK;
}

win::HRESULT Surface::GetSurfaceDesc(win::DDSURFACEDESC* desc) {
  if (!desc) return win::DDERR_INVALIDPARAMS;
  // Brings the size up to date first, so a caller sees the window's present client area and not
  // that of the last blit.
  if (primary_) EnsurePrimarySize();
  FillDesc(*desc);
  return win::DD_OK;
}

win::HRESULT Surface::GetCaps(win::DDSCAPS* caps) {
  if (!caps) return win::DDERR_INVALIDPARAMS;
  caps->dwCaps = caps_;
  return win::DD_OK;
}

win::HRESULT Surface::SetClipper(win::IDirectDrawClipper* clipper) {
  if (ShouldFail(Call::SetClipper)) return win::DDERR_INVALIDOBJECT;
  clipper_ = static_cast<Clipper*>(clipper);
  return win::DD_OK;
}

win::HRESULT Surface::IsLost() { return lost_ ? win::DDERR_SURFACELOST : win::DD_OK; }

win::HRESULT Surface::Restore() {
  // A restored surface's old contents are gone: whoever owns it must redraw or reload it.
  if (lost_) std::fill(memory_.begin(), memory_.end(), 0);
  // The zeroed memory no longer matches what was shown, so the next copy must send every row. A
  // surface that was not lost keeps both its contents and its sync state.
  if (lost_) inSync_ = false;
  lost_ = false;
  return win::DD_OK;
}

win::ULONG Surface::Release() { return ReleaseSurface(this); }

// The primary surface is the client area in window mode, the whole mode in fullscreen.
void Surface::EnsurePrimarySize() {
  // A living clipper window decides first, then the device's mode; with neither, the old size
  // stays.
  int32_t w = width_, h = height_;
  if (clipper_ && clipper_->window && windows::IsAlive(clipper_->window)) {
    w = clipper_->window->client.right - clipper_->window->client.left;
    h = clipper_->window->client.bottom - clipper_->window->client.top;
  } else if (device) {
    const win::SIZE mode = device->ModeSize();
    w = mode.cx;
    h = mode.cy;
  }
  format_ = CurrentFormat();
  // The pitch test catches a format that grew at an unchanged size: 640 pixels at 16 bits have a
  // pitch of 1280, but 32 bits need 2560. Resizing blanks the picture, so it is done only when
  // needed.
  if (w != width_ || h != height_ || pitch_ < w * format_.Bytes()) Resize(std::max(w, 0), std::max(h, 0), false);
}

void Surface::Show(bool rowsNoted) {
  present::Frame frame;
  // The size check keeps the backend from reading past flags that were noted for another height.
  if (rowsNoted && changedRows_.size() == static_cast<size_t>(height_)) frame.changedRows = changedRows_.data();
  // From here on, memory_ counts as what is on screen, and the next unscaled, unkeyed copy from
  // another surface can note its rows.
  inSync_ = true;
  // The frame borrows the surface's memory and flags, so both must stay unchanged while
  // present::Show runs.
  frame.pixels = reinterpret_cast<const uint8_t*>(memory_.data());
  frame.width = width_;
  frame.height = height_;
  frame.pitch = pitch_;
  frame.format = format_;
  frame.fullscreen = ExclusiveFullscreen();
  present::Show(frame);
}

}  // namespace plat::display
