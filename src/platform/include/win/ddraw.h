// DirectDraw-shaped display and surfaces.
#pragma once
#include "win/types.h"

namespace win {

class IDirectDraw {
 public:
  virtual ~IDirectDraw() = default;
  virtual HRESULT FlipToGDISurface() = 0;
};

}  // namespace win
