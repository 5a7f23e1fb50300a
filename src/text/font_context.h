// Writing the shared font description and holding a font made from it in a
// surface's device context: shared by the plain text output and the text boxes.
#pragma once
#include <cstdint>

#include "win/ddraw.h"

namespace textfont {

// Face 0 the standard Mincho, 1 the standard Gothic; any other value keeps the face.
void WriteFace(int32_t face);
// The given name (cut to the field); the character set from the font list, 128 when unlisted.
void WriteFaceName(const char* name);
// Height (also CurrentFontHeight), width 0, escapement, weight code, italic, underline.
void Describe(int32_t height, int32_t angle, int32_t weight, uint8_t italic, uint8_t underline);
// Makes the font from FontDescriptor and selects it into a context of `surface`;
// TextContext holds the context, the font and the font it replaced.
void HoldFont(win::IDirectDrawSurface* surface);
// Selects the replaced font back, deletes the font and gives the context back to `surface`.
void DropFont(win::IDirectDrawSurface* surface);

}  // namespace textfont
