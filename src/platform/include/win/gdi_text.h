// GDI-shaped text: fonts made from logical-font records, their enumeration,
// and text output into device contexts (monochrome glyphs, as classic GDI drew).
#pragma once
#include "win/font.h"
#include "win/gdi.h"
#include "win/types.h"

namespace win {

using HFONT = HGDIOBJ;

// Called once per installed family; return 0 to stop the enumeration.
using FONTENUMPROCA = int32_t (*)(const LOGFONTA* font, const void* metrics, DWORD fontType, LPARAM data);
constexpr DWORD TRUETYPE_FONTTYPE = 0x0004;

constexpr UINT DT_LEFT = 0x0000;
constexpr UINT DT_CENTER = 0x0001;
constexpr UINT DT_RIGHT = 0x0002;
constexpr UINT DT_WORDBREAK = 0x0010;
constexpr UINT DT_SINGLELINE = 0x0020;
constexpr UINT DT_CALCRECT = 0x0400;
constexpr UINT DT_NOPREFIX = 0x0800;

HFONT CreateFontIndirectA(const LOGFONTA* font);
int32_t EnumFontFamiliesExA(HDC dc, const LOGFONTA* filter, FONTENUMPROCA proc, LPARAM data, DWORD flags);
BOOL TextOutA(HDC dc, int32_t x, int32_t y, const char* text, int32_t length);
// Returns the height of the text; with DT_CALCRECT the rectangle is set to what the text needs.
int32_t DrawTextA(HDC dc, const char* text, int32_t length, RECT* rect, UINT format);
BOOL GetTextExtentPoint32A(HDC dc, const char* text, int32_t length, SIZE* size);

}  // namespace win
