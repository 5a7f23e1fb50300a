// The font list and the shared font description.
#include <cstring>

#include "om/display.h"
#include "om/sprites.h"
#include "om/text.h"
#include "shell/fixed_text.h"
#include "text/font_context.h"
#include "win/gdi_text.h"

namespace {
// Backs FontDescriptor, whose null state doubles as the "not ready" mark: ListFonts points it
// here, FreeFontDescriptor clears only the pointer, and the select calls return early on null. The
// textfont writers dereference it unchecked.
win::LOGFONTA FontDescriptorRecord;
}

win::LOGFONTA* FontDescriptor = nullptr;
int32_t CurrentFontHeight = 0;
FontListEntry FontList[FontListSize];
int32_t FontListCount = 0;
TextContextRecord TextContext;
int32_t TextBoxDrawNow = 0;

namespace {

// Enumeration callback: returning 0 stops the walk once the list is full, 1 asks for the next
// font.
int32_t ListFont(const win::LOGFONTA* font, const void*, win::DWORD, win::LPARAM) {
  if (FontListCount >= FontListSize) return 0;
  FontListEntry& entry = FontList[FontListCount];
  fixedtext::CopyCut(std::span<char>(entry.faceName, 32), font->lfFaceName);
  entry.characterSet = font->lfCharSet;
  entry.kind = font->lfCharSet == 128 ? 1 : font->lfCharSet == 2 ? 3 : 2;
  ++FontListCount;
  return 1;
}

}  // namespace

namespace textfont {

void WriteFace(int32_t face) {
  if (face == 0) fixedtext::CopyCut(FontDescriptor->lfFaceName, "標準明朝");
  else if (face == 1) fixedtext::CopyCut(FontDescriptor->lfFaceName, "標準ゴシック");
  FontDescriptor->lfCharSet = 128;
}

void WriteFaceName(const char* faceName) {
  const char* name = faceName ? faceName : "";
  // A name longer than the 31 characters of the field is cut there.
  fixedtext::CopyCut(FontDescriptor->lfFaceName, name);
  // Stands unless the list has the name; the first match wins, so a face listed under several
  // character sets takes the one enumerated first.
  FontDescriptor->lfCharSet = 128;
  for (const FontListEntry& entry : FontList) {
    if (entry.kind != -1 && std::strcmp(entry.faceName, name) == 0) {
      FontDescriptor->lfCharSet = entry.characterSet;
      break;
    }
  }
}

void Describe(int32_t height, int32_t angle, int32_t weight, uint8_t italic, uint8_t underline) {
  FontDescriptor->lfHeight = height;
  CurrentFontHeight = height;
  FontDescriptor->lfWidth = 0;
  // Tenths of a degree; an angle whose tenths do not fit 32 bits keeps its direction.
  const int64_t tenths = int64_t{angle} * 10;
  // 45 degrees gives 450. 300000000 degrees would give 3000000000, past INT32_MAX, so the
  // remainder 1200 is stored: 120 degrees, the same direction.
  FontDescriptor->lfEscapement =
      static_cast<int32_t>(tenths >= INT32_MIN && tenths <= INT32_MAX ? tenths : tenths % 3600);
  // Code 0 is normal, 1 is bold; any other code stores 0, which leaves the weight to GDI.
  FontDescriptor->lfWeight = weight == 0 ? 400 : weight == 1 ? 700 : 0;
  FontDescriptor->lfItalic = italic;
  FontDescriptor->lfUnderline = underline;
}

// Overwrites the handles in TextContext without releasing them, so each hold needs a DropFont
// before the next. If no context can be had, the font still exists and dc stays null.
void HoldFont(win::IDirectDrawSurface* surface) {
  TextContext.font = win::CreateFontIndirectA(FontDescriptor);
  TextContext.dc = nullptr;
  if (!surface || surface->GetDC(&TextContext.dc) != 0) TextContext.dc = nullptr;
  TextContext.previousFont = TextContext.dc ? win::SelectObject(TextContext.dc, TextContext.font) : nullptr;
}

// The old font goes back in first, because a font must not be deleted while selected. Clearing the
// handles makes a repeated call do nothing.
void DropFont(win::IDirectDrawSurface* surface) {
  if (TextContext.dc) {
    win::SelectObject(TextContext.dc, TextContext.previousFont);
    if (surface) surface->ReleaseDC(TextContext.dc);
  }
  if (TextContext.font) win::DeleteObject(TextContext.font);
  TextContext.dc = nullptr;
  TextContext.font = TextContext.previousFont = nullptr;
}

}  // namespace textfont

namespace omDraw {

void ListFonts() {
  FontDescriptorRecord = win::LOGFONTA{};
  FontDescriptor = &FontDescriptorRecord;
  for (FontListEntry& entry : FontList) entry = FontListEntry{};
  win::HDC dc = omDraw::BeginGdi();
  // Must precede the enumeration: ListFont appends at this index.
  FontListCount = 0;
  win::LOGFONTA all{};
  all.lfCharSet = win::DEFAULT_CHARSET;
  win::EnumFontFamiliesExA(dc, &all, ListFont, 0, 0);
  omDraw::EndGdi();
  TextBoxDrawNow = 1;
}

// A font already held stays releasable, since DropFont works from TextContext alone.
void FreeFontDescriptor() { FontDescriptor = nullptr; }

void SelectFont(int32_t face, int32_t height, int32_t angle, int32_t weight, uint8_t italic, uint8_t underline) {
  if (!FontDescriptor) return;
  textfont::WriteFace(face);
  textfont::Describe(height, angle, weight, italic, underline);
  // Comes last because the font is created from the finished description. The back buffer's
  // context then stays taken until ReleaseFont.
  textfont::HoldFont(ScreenState.BackBuffer);
}

void SelectFontByName(const char* faceName, int32_t height, int32_t angle, int32_t weight, uint8_t italic,
                      uint8_t underline) {
  if (!FontDescriptor) return;
  textfont::WriteFaceName(faceName);
  textfont::Describe(height, angle, weight, italic, underline);
  textfont::HoldFont(ScreenState.BackBuffer);
}

void ReleaseFont() { textfont::DropFont(ScreenState.BackBuffer); }

}  // namespace omDraw
