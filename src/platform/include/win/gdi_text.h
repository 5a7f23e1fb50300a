// GDI-shaped text: fonts made from logical-font records, their enumeration,
// and text output into device contexts (monochrome glyphs, as classic GDI drew).
#pragma once
#include "win/font.h"
#include "win/gdi.h"
#include "win/types.h"

namespace win {

// Called once per installed family; return 0 to stop the enumeration.
using FONTENUMPROCA = int32_t (*)(const LOGFONTA* font, const void* metrics, DWORD fontType, LPARAM data);

HFONT CreateFontIndirectA(const LOGFONTA* font);
int32_t EnumFontFamiliesExA(HDC dc, const LOGFONTA* filter, FONTENUMPROCA proc, LPARAM data, DWORD flags);
BOOL TextOutA(HDC dc, int32_t x, int32_t y, const char* text, int32_t length);
// Returns the height of the text; with DT_CALCRECT the rectangle is set to what the text needs.
int32_t DrawTextA(HDC dc, const char* text, int32_t length, RECT* rect, UINT format);
BOOL GetTextExtentPoint32A(HDC dc, const char* text, int32_t length, SIZE* size);

}  // namespace win
