// The present seam: the primary surface hands each finished picture to the
// backend that shows it, and captures requested frames on the way.
#pragma once
#include <cstdint>
#include <string>

#include "ddraw/convert.h"
#include "gdi/dc.h"

namespace plat::present {

struct Frame {
  const uint8_t* pixels = nullptr;
  int32_t width = 0, height = 0, pitch = 0;
  PixelFormat format{};
  bool fullscreen = false;
  // One flag a row: which rows differ from the frame shown before; null when
  // that is not known (every row may have changed).
  const uint8_t* changedRows = nullptr;
};

// The conversion kernels' name for a surface format (5-6-5, 5-5-5 or 8-8-8).
convert::Source SourceOf(const PixelFormat& format);

// Captures the frame if --capture asked for this frame number, then shows it.
void Show(const Frame& frame);
// Returns at the start of the next vertical blank.
void WaitVerticalBlank();
void Reset();

// Writes the frame's pixels as a 24-bit bottom-up BMP file; false when it cannot be written.
bool WriteBmp24(const std::string& hostPath, const Frame& frame);

// Backends.
void ShowHeadless(const Frame& frame);
void ResetHeadless();
void ShowSdl(const Frame& frame);
void WaitSdlVerticalBlank();

}  // namespace plat::present
