// Faces sized as logical fonts ask, monochrome glyphs with synthesised bold,
// italic and rotation, and runs laid out along the escapement. Faces are kept
// per file and rendered glyphs per (face, size, style, angle, character), so a
// font made again every frame costs a table look-up.
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include FT_SIZES_H
#include FT_TRUETYPE_TABLES_H

#include <algorithm>
#include <atomic>
#include <cmath>
#include <map>
#include <numbers>
#include <tuple>
#include <unordered_map>

#include "font/engine.h"

namespace plat::font {
namespace {

// Applied to the em height and the em width alike after the request has been converted to em
// pixels. At the limit the cell height no longer follows lfHeight.
constexpr int32_t kMaxEm = 1024;      // larger requests are clamped: one glyph would not fit in memory sensibly
constexpr int32_t kDefaultCell = 12;  // lfHeight 0
constexpr size_t kMaxGlyphsPerInstance = 4096;
constexpr size_t kMaxInstances = 64;

// Total over the glyph tables of all instances: GlyphFor adds to it as it renders, and an instance
// takes its own share off when it is destroyed.
std::atomic<size_t> glyphCount{0};

struct Library {
  FT_Library handle = nullptr;
  Library() {
    if (FT_Init_FreeType(&handle) != 0) handle = nullptr;
  }
  ~Library() {
    if (handle) FT_Done_FreeType(handle);
  }
  Library(const Library&) = delete;
  Library& operator=(const Library&) = delete;
};

// Each Face keeps its own reference, so FT_Done_FreeType cannot run before the last face is
// closed, whatever order the static caches are torn down in.
std::shared_ptr<Library> SharedLibrary() {
  static const std::shared_ptr<Library> library = std::make_shared<Library>();
  return library;
}

// One opened font file; sizes of it hold a reference, so it outlives them.
struct Face {
  // Members are released after the destructor body, so the library is still alive when
  // FT_Done_Face runs.
  std::shared_ptr<Library> library;
  FT_Face handle = nullptr;
  Face(std::shared_ptr<Library> lib, const std::string& file, int32_t index) : library(std::move(lib)) {
    if (!library->handle || FT_New_Face(library->handle, file.c_str(), index, &handle) != 0) handle = nullptr;
  }
  ~Face() {
    if (handle) FT_Done_Face(handle);
  }
  Face(const Face&) = delete;
  Face& operator=(const Face&) = delete;
};

// Returns null when the file or the library cannot be opened. Instances of different sizes and
// styles share one FT_Face, which is why they must activate their own size before using it.
std::shared_ptr<Face> OpenFace(const std::string& file, int32_t index) {
  static std::map<std::pair<std::string, int32_t>, std::shared_ptr<Face>> faces;
  // The look-up inserts an empty slot, which is erased again if opening fails. A failure is
  // therefore not remembered, and the next request tries the file again.
  auto& slot = faces[{file, index}];
  if (!slot) {
    auto face = std::make_shared<Face>(SharedLibrary(), file, index);
    if (!face->handle) {
      faces.erase({file, index});
      return nullptr;
    }
    slot = std::move(face);
  }
  return slot;
}

// Font units to pixels, rounded to the nearest: 880 units at 18 pixels with 1000 units per em is
// 15.84, so 16. The product is formed in double, where it cannot overflow an int.
int32_t Scale(int64_t units, int32_t pixels, int32_t unitsPerEm) {
  if (unitsPerEm <= 0) return 0;
  return static_cast<int32_t>(std::llround(static_cast<double>(units) * pixels / unitsPerEm));
}

// FreeType's 16.16 fixed point: 0.2 becomes 13107.
FT_Fixed ToFixed(double v) { return static_cast<FT_Fixed>(std::lround(v * 65536.0)); }

}  // namespace

struct Glyph {
  int32_t left = 0, top = 0;  // bitmap origin from the pen: right, and up
  int32_t width = 0, rows = 0;
  int32_t advance = 0;  // along the baseline, whole pixels
  std::vector<uint8_t> bits;
};

class Instance {
 public:
  // Needs a face with an open handle, which OpenFace guarantees. The em size is settled first
  // because the metrics, the bold strength and the line positions are all scaled from it. If no
  // size object can be made it stops early, and SharedInstance discards the result by asking
  // Usable.
  Instance(std::shared_ptr<Face> face, const FaceChoice& choice, const win::LOGFONTA& logFont)
      : face_(std::move(face)), choice_(choice) {
    FT_Face f = face_->handle;
    if (FT_New_Size(f, &size_) != 0) {
      size_ = nullptr;
      return;
    }
    // Pixel sizes are set on the face's active size. Without this the calls below would resize
    // whichever instance last used the shared face.
    FT_Activate_Size(size_);
    // Bitmap-only faces may report no units per em, and the divisions below need a positive value.
    const int32_t units = f->units_per_EM > 0 ? f->units_per_EM : 1000;
    const TT_OS2* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(f, FT_SFNT_OS2));
    // The cell is the Windows ascent and descent where the face has them.
    int32_t ascentUnits = f->ascender, descentUnits = -f->descender;
    // FreeType marks a missing OS/2 table with version 0xFFFF. Without usable Windows values the
    // face's own ascender and descender stay in force.
    if (os2 && os2->version != 0xFFFF && os2->usWinAscent + os2->usWinDescent > 0) {
      ascentUnits = os2->usWinAscent;
      descentUnits = os2->usWinDescent;
    }
    // Last resort for a face without vertical metrics, which also keeps cellUnits above zero: 1000
    // units per em give 875 up and 125 down.
    if (ascentUnits + descentUnits <= 0) {
      ascentUnits = units * 7 / 8;
      descentUnits = units / 8;
    }
    const int32_t requested = logFont.lfHeight == 0 ? kDefaultCell : logFont.lfHeight;
    const int32_t cellUnits = choice.cellIsEm ? units : ascentUnits + descentUnits;
    // A negative lfHeight is the em height itself; a positive one is the cell height and is
    // converted. With 1000 units per em and a cell of 1200 units, lfHeight 21 gives (21000 + 600)
    // / 1200 = 18. With cellIsEm the cell counts as one em, so 21 stays 21.
    const int64_t wanted = requested < 0 ? -static_cast<int64_t>(requested)
                                         : (static_cast<int64_t>(requested) * units + cellUnits / 2) / cellUnits;
    int32_t em = static_cast<int32_t>(std::clamp<int64_t>(wanted, 1, kMaxEm));
    const int32_t avgUnits = (os2 && os2->version != 0xFFFF && os2->xAvgCharWidth > 0) ? os2->xAvgCharWidth : units / 2;
    // The horizontal em differs from the vertical one only when lfWidth asks for an average width:
    // 8 pixels with an average of 500 in 1000 units gives 16.
    int32_t xem = em;
    if (logFont.lfWidth > 0) {
      xem = static_cast<int32_t>(std::clamp<int64_t>(static_cast<int64_t>(logFont.lfWidth) * units / avgUnits, 1, kMaxEm));
    }

    if (FT_IS_SCALABLE(f)) {
      FT_Set_Pixel_Sizes(f, static_cast<FT_UInt>(xem), static_cast<FT_UInt>(em));
    } else if (f->num_fixed_sizes > 0) {
      // A face with bitmap strikes only cannot be scaled, so the strike nearest in height is
      // taken, the first one on a tie. The em then becomes that strike's height, so the vertical
      // metrics match what is drawn.
      int best = 0;
      for (int i = 1; i < f->num_fixed_sizes; ++i) {
        if (std::abs(f->available_sizes[i].height - em) < std::abs(f->available_sizes[best].height - em)) best = i;
      }
      FT_Select_Size(f, best);
      em = f->available_sizes[best].height;
    }

    metrics_.emSize = em;
    // Normally the em spans units, and ascent and descent may add up to more than it. With
    // cellIsEm both are squeezed into the em: 880 and 320 units at 16 pixels give 12 and 4.
    metrics_.ascent = Scale(ascentUnits, em, choice.cellIsEm ? ascentUnits + descentUnits : units);
    metrics_.descent = Scale(descentUnits, em, choice.cellIsEm ? ascentUnits + descentUnits : units);
    // Rounding ascent and descent apart can miss the requested cell height. For lfHeight 21 and em
    // 18, 880 and 320 units round to 16 and 6, which is 22; the descent becomes 5 instead. A
    // clamped em is left out, since the descent would have to fill the whole difference.
    if (requested > 0 && em < kMaxEm && FT_IS_SCALABLE(f)) metrics_.descent = requested - metrics_.ascent;
    metrics_.descent = std::max(metrics_.descent, 0);
    metrics_.height = metrics_.ascent + metrics_.descent;
    metrics_.internalLeading = std::max(metrics_.height - em, 0);
    metrics_.averageCharWidth = std::max(Scale(avgUnits, xem, units), 1);
    metrics_.maxCharWidth = std::max(Scale(f->max_advance_width, xem, units), metrics_.averageCharWidth);

    if (choice.syntheticBold) {
      // In 26.6 fixed point: a twenty-fourth of the em, but at least one pixel. An em of 12 would
      // give 32 and is raised to 64; an em of 48 gives 128, two pixels.
      boldStrength_ = std::max<FT_Pos>(64, static_cast<FT_Pos>(em) * 64 / 24);
      boldPixels_ = static_cast<int32_t>((boldStrength_ + 32) >> 6);
      metrics_.averageCharWidth += boldPixels_;
      metrics_.maxCharWidth += boldPixels_;
    }

    // FreeType's position is positive upwards and names the middle of the line, so it is negated
    // here and half the thickness is taken off below to get the top row.
    const int32_t underlinePos = f->underline_position != 0 ? -f->underline_position : units / 10;
    underlineThick_ = std::max(1, Scale(f->underline_thickness, em, units));
    underlineRow_ = metrics_.ascent + std::max(0, Scale(underlinePos, em, units) - underlineThick_ / 2);
    // Holds the line inside the cell but never above the baseline; if the descent is thinner than
    // the line, the baseline wins. With ascent 16, height 21 and thickness 1, the lowest row is
    // 20.
    underlineRow_ = std::max(metrics_.ascent, std::min(underlineRow_, metrics_.height - underlineThick_));
    int32_t strikePos = units / 4, strikeSize = f->underline_thickness;
    if (os2 && os2->version != 0xFFFF && os2->yStrikeoutSize > 0) {
      strikePos = os2->yStrikeoutPosition;
      strikeSize = os2->yStrikeoutSize;
    }
    strikeThick_ = std::max(1, Scale(strikeSize, em, units));
    // The strike position is measured up from the baseline, so it is subtracted from the ascent
    // and held to the rows above the baseline.
    strikeRow_ = std::clamp(metrics_.ascent - Scale(strikePos, em, units), 0, std::max(metrics_.ascent - 1, 0));

    // The glyph transform in FreeType's y-up space: slant first, then rotation.
    const int32_t tenths = ((logFont.lfEscapement % 3600) + 3600) % 3600;
    const double angle = tenths * std::numbers::pi / 1800.0;
    // Exact values for level text keep rounding noise from the trigonometric functions out of the
    // positions.
    cos_ = tenths == 0 ? 1.0 : std::cos(angle);
    sin_ = tenths == 0 ? 0.0 : std::sin(angle);
    const double slant = choice.syntheticItalic ? 0.2 : 0.0;
    transformed_ = tenths != 0 || choice.syntheticItalic;
    matrix_.xx = ToFixed(cos_);
    // The product of rotation and slant. Unrotated italic has 0.2 here, so a point 10 pixels above
    // the baseline moves 2 to the right.
    matrix_.xy = ToFixed(cos_ * slant - sin_);
    matrix_.yx = ToFixed(sin_);
    matrix_.yy = ToFixed(sin_ * slant + cos_);
    rotated_ = tenths != 0;
  }

  // The size belongs to the face, and face_ is released only after this body, so the size is freed
  // while the face is still open.
  ~Instance() {
    glyphCount -= glyphs_.size();
    if (size_) FT_Done_Size(size_);
  }
  Instance(const Instance&) = delete;
  Instance& operator=(const Instance&) = delete;

  // Must be checked before any glyph is asked for, since Load activates size_.
  bool Usable() const { return size_ != nullptr; }
  const FaceChoice& Choice() const { return choice_; }
  const Metrics& GetMetrics() const { return metrics_; }

  const Glyph& GlyphFor(char32_t character) {
    auto found = glyphs_.find(character);
    if (found != glyphs_.end()) return found->second;
    if (glyphs_.size() >= kMaxGlyphsPerInstance) {
      glyphCount -= glyphs_.size();
      glyphs_.clear();
    }
    ++glyphCount;
    return glyphs_.emplace(character, Load(character)).first->second;
  }

  // Text direction and the "down" direction of the text, in screen space (y down).
  double Cos() const { return cos_; }
  double Sin() const { return sin_; }
  bool Rotated() const { return rotated_; }
  int32_t UnderlineRow() const { return underlineRow_; }
  int32_t UnderlineThick() const { return underlineThick_; }
  int32_t StrikeRow() const { return strikeRow_; }
  int32_t StrikeThick() const { return strikeThick_; }

 private:
  // Does not fail outright: a glyph that cannot be loaded or rendered comes back without pixels
  // but with an advance, so the rest of the run keeps its place.
  Glyph Load(char32_t character) {
    Glyph glyph;
    FT_Face f = face_->handle;
    // Another instance of the same file may have been active since the last call.
    FT_Activate_Size(size_);
    // The face's own transform stays off so that the advance read below runs along the unrotated
    // baseline; the slant and rotation are applied to the outline alone.
    FT_Set_Transform(f, nullptr, nullptr);
    const FT_UInt index = FT_Get_Char_Index(f, character);
    FT_Int32 flags = FT_LOAD_TARGET_MONO;
    if (transformed_ && FT_IS_SCALABLE(f)) flags |= FT_LOAD_NO_BITMAP;  // bitmaps cannot be turned
    if (FT_Load_Glyph(f, index, flags) != 0) {
      glyph.advance = metrics_.averageCharWidth;
      return glyph;
    }
    FT_GlyphSlot slot = f->glyph;
    // From 26.6 to the nearest pixel: 615 is about 9.6 pixels and gives 647 >> 6 = 10.
    glyph.advance = static_cast<int32_t>((slot->advance.x + 32) >> 6);
    bool overstrike = false;
    if (slot->format == FT_GLYPH_FORMAT_OUTLINE) {
      if (boldStrength_ > 0) {
        // Widens horizontally only, and before the transform, so that the added weight follows the
        // text direction when the run is rotated.
        FT_Outline_EmboldenXY(&slot->outline, boldStrength_, 0);
        glyph.advance += boldPixels_;
      }
      if (transformed_) FT_Outline_Transform(&slot->outline, &matrix_);
      if (FT_Render_Glyph(slot, FT_RENDER_MODE_MONO) != 0) return glyph;
    } else if (boldStrength_ > 0) {
      overstrike = true;  // bitmap strike: widen by drawing it twice
      glyph.advance += 1;
    }
    Unpack(slot, overstrike, glyph);
    return glyph;
  }

  // Turns FreeType's bitmap into one byte per pixel, 0 or 1, top row first. An empty bitmap, such
  // as that of a space, leaves the glyph without pixels and its advance untouched.
  static void Unpack(FT_GlyphSlot slot, bool overstrike, Glyph& glyph) {
    const FT_Bitmap& bitmap = slot->bitmap;
    if (!bitmap.buffer || bitmap.width == 0 || bitmap.rows == 0) return;
    const int32_t width = static_cast<int32_t>(bitmap.width), rows = static_cast<int32_t>(bitmap.rows);
    const int32_t pitch = std::abs(bitmap.pitch);
    glyph.left = slot->bitmap_left;
    glyph.top = slot->bitmap_top;
    // The extra column receives the second strike of the last source column, so out[x + 1] stays
    // inside the row.
    glyph.width = width + (overstrike ? 1 : 0);
    glyph.rows = rows;
    glyph.bits.assign(static_cast<size_t>(glyph.width) * static_cast<size_t>(rows), 0);
    for (int32_t y = 0; y < rows; ++y) {
      // A negative pitch stores the bottom row first.
      const uint8_t* row = bitmap.buffer + static_cast<ptrdiff_t>(bitmap.pitch < 0 ? rows - 1 - y : y) * pitch;
      uint8_t* out = glyph.bits.data() + static_cast<size_t>(y) * static_cast<size_t>(glyph.width);
      for (int32_t x = 0; x < width; ++x) {
        bool ink = false;
        switch (bitmap.pixel_mode) {
          // Eight pixels to a byte, leftmost in the highest bit: x = 10 reads bit 5 of byte 1.
          case FT_PIXEL_MODE_MONO: ink = (row[x >> 3] >> (7 - (x & 7))) & 1; break;
          case FT_PIXEL_MODE_GRAY: ink = row[x] >= 128; break;
          case FT_PIXEL_MODE_BGRA: ink = row[x * 4 + 3] >= 128; break;
          default: ink = false; break;
        }
        if (ink) {
          out[x] = 1;
          if (overstrike) out[x + 1] = 1;
        }
      }
    }
  }

  std::shared_ptr<Face> face_;
  FaceChoice choice_;
  FT_Size size_ = nullptr;
  Metrics metrics_;
  FT_Pos boldStrength_ = 0;
  int32_t boldPixels_ = 0;
  int32_t underlineRow_ = 0, underlineThick_ = 1, strikeRow_ = 0, strikeThick_ = 1;
  double cos_ = 1.0, sin_ = 0.0;
  bool transformed_ = false, rotated_ = false;
  FT_Matrix matrix_{};
  std::unordered_map<char32_t, Glyph> glyphs_;
};

namespace {

using InstanceKey = std::tuple<std::string, int32_t, int32_t, int32_t, int32_t, bool, bool, bool>;

// Underline and strikeout are not part of the key because Render draws them from the font's own
// LOGFONTA, so fonts differing only in those share glyphs. Null means the face could not be opened
// or sized, and that is not cached.
std::shared_ptr<Instance> SharedInstance(const FaceChoice& choice, const win::LOGFONTA& logFont) {
  static std::map<InstanceKey, std::shared_ptr<Instance>> instances;
  const InstanceKey key{choice.file,          choice.index,          logFont.lfHeight,
                        logFont.lfWidth,      logFont.lfEscapement % 3600, choice.syntheticBold,
                        choice.syntheticItalic, choice.cellIsEm};
  if (auto found = instances.find(key); found != instances.end()) return found->second;
  auto face = OpenFace(choice.file, choice.index);
  if (!face) return nullptr;
  auto instance = std::make_shared<Instance>(std::move(face), choice, logFont);
  if (!instance->Usable()) return nullptr;
  if (instances.size() >= kMaxInstances) {
    // Drops the instances that only this table still holds. Those in use by a Font remain, so the
    // table can grow past the limit.
    std::erase_if(instances, [](const auto& entry) { return entry.second.use_count() == 1; });
  }
  instances.emplace(key, instance);
  return instance;
}

// Axis-aligned box of points; starts empty.
struct Box {
  int32_t left = INT32_MAX, top = INT32_MAX, right = INT32_MIN, bottom = INT32_MIN;
  void Add(int32_t x, int32_t y) {
    // Right and bottom are exclusive, hence the added one. AddRect subtracts it again for its far
    // corner: a span from 2 to 5 adds points 2 and 4 and ends at 5.
    left = std::min(left, x);
    top = std::min(top, y);
    right = std::max(right, x + 1);
    bottom = std::max(bottom, y + 1);
  }
  void AddRect(int32_t l, int32_t t, int32_t r, int32_t b) {
    if (r <= l || b <= t) return;
    Add(l, t);
    Add(r - 1, b - 1);
  }
  bool Empty() const { return right <= left || bottom <= top; }
};

// A band of the run (start..end along the text, rows along "down"), as screen
// geometry: d = (cos, -sin) along the text, n = (sin, cos) down the text.
struct Band {
  // Starts are inclusive and ends exclusive, in pixels from the top-left corner of the first cell
  // before rotation.
  double along0, along1, down0, down1;
};

}  // namespace

Font Font::Create(const win::LOGFONTA& logFont) {
  Font font;
  font.logFont_ = logFont;
  const FaceChoice choice = ChooseFace(logFont);
  // A font without an instance is still valid to use: its queries answer with empty or zero values
  // and Render returns an empty mask.
  if (!choice.file.empty()) font.instance_ = SharedInstance(choice, logFont);
  return font;
}

namespace {
// Family, File and GetMetrics return references, so the answers for a font without an instance
// need objects that outlive the call.
const FaceChoice kNoFace{};
const Metrics kNoMetrics{};
}  // namespace

const std::string& Font::Family() const { return instance_ ? instance_->Choice().family : kNoFace.family; }
const std::string& Font::File() const { return instance_ ? instance_->Choice().file : kNoFace.file; }
bool Font::CoversJapanese() const { return instance_ && instance_->Choice().coversJapanese; }
bool Font::SyntheticBold() const { return instance_ && instance_->Choice().syntheticBold; }
bool Font::SyntheticItalic() const { return instance_ && instance_->Choice().syntheticItalic; }
const Metrics& Font::GetMetrics() const { return instance_ ? instance_->GetMetrics() : kNoMetrics; }

int32_t Font::Advance(char32_t character) const {
  return instance_ ? instance_->GlyphFor(character).advance : 0;
}

// The width is summed along the baseline and ignores the rotation. Empty text still has the height
// of the cell.
win::SIZE Font::Measure(std::u32string_view text) const {
  if (!instance_) return {};
  int32_t width = 0;
  for (const char32_t c : text) width += instance_->GlyphFor(c).advance;
  return {width, instance_->GetMetrics().height};
}

// Positions are relative to the cell's top-left corner at the start of the run. First the glyphs
// are placed and a box grown around all ink, cells and lines, then the box is cut to the clip and
// allocated, and last the pixels are set.
TextMask Font::Render(std::u32string_view text, const win::RECT* clip) const {
  TextMask mask;
  if (!instance_) return mask;
  Instance& in = *instance_;
  const Metrics& m = in.GetMetrics();
  const double c = in.Cos(), s = in.Sin();
  // Screen position of a point `along` the baseline direction and `down` from the cell top.
  auto at = [&](double along, double down, int32_t& x, int32_t& y) {
    // Text runs counter-clockwise while screen y points down, hence the minus sign below. At 90
    // degrees, 10 pixels along the text land at (0, -10), straight up.
    x = static_cast<int32_t>(std::lround(along * c + down * s));
    y = static_cast<int32_t>(std::lround(-along * s + down * c));
  };

  struct Placed {
    const Glyph* glyph;
    int32_t x, y;  // bitmap top-left
  };
  std::vector<Placed> placed;
  placed.reserve(text.size());
  mask.cells.reserve(text.size());
  Box box;
  int32_t pen = 0;
  for (const char32_t ch : text) {
    const Glyph& g = in.GlyphFor(ch);
    int32_t ox = 0, oy = 0;
    at(pen, m.ascent, ox, oy);
    // The glyph's top is counted upwards from the baseline, so it is subtracted in screen space.
    const Placed p{&g, ox + g.left, oy - g.top};
    placed.push_back(p);
    box.AddRect(p.x, p.y, p.x + g.width, p.y + g.rows);
    // The cell's corners are edges, not pixels: their box is [min, max).
    win::RECT cell{INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN};
    const double corners[4][2] = {{0.0, 0.0}, {1.0, 0.0}, {0.0, 1.0}, {1.0, 1.0}};
    for (const auto& k : corners) {
      int32_t x = 0, y = 0;
      // All four corners are turned because any of them can be the outermost one, depending on the
      // angle.
      at(pen + k[0] * g.advance, k[1] * m.height, x, y);
      cell = {std::min(cell.left, x), std::min(cell.top, y), std::max(cell.right, x), std::max(cell.bottom, y)};
    }
    mask.cells.push_back(cell);
    box.AddRect(cell.left, cell.top, cell.right, cell.bottom);
    pen += g.advance;
  }
  at(pen, 0, mask.advance.x, mask.advance.y);

  std::vector<Band> bands;
  if (logFont_.lfUnderline) {
    bands.push_back({0.0, double(pen), double(in.UnderlineRow()), double(in.UnderlineRow() + in.UnderlineThick())});
  }
  if (logFont_.lfStrikeOut) {
    bands.push_back({0.0, double(pen), double(in.StrikeRow()), double(in.StrikeRow() + in.StrikeThick())});
  }
  for (const Band& b : bands) {
    for (const double along : {b.along0, b.along1}) {
      for (const double down : {b.down0, b.down1}) {
        int32_t x = 0, y = 0;
        at(along, down, x, y);
        box.Add(x, y);
      }
    }
  }
  if (clip) {
    // Cutting before the allocation limits the mask to the visible part of a long run.
    box.left = std::max(box.left, clip->left);
    box.top = std::max(box.top, clip->top);
    box.right = std::min(box.right, clip->right);
    box.bottom = std::min(box.bottom, clip->bottom);
  }
  // The cells and the advance are already filled in, so a run that is clipped away entirely still
  // reports its layout.
  if (box.Empty()) return mask;

  mask.left = box.left;
  mask.top = box.top;
  mask.width = box.right - box.left;
  mask.height = box.bottom - box.top;
  mask.pixels.assign(static_cast<size_t>(mask.width) * static_cast<size_t>(mask.height), 0);
  auto set = [&](int32_t x, int32_t y) {
    x -= mask.left;
    y -= mask.top;
    // Glyphs may reach past the clipped box, so pixels outside it are dropped here.
    if (x >= 0 && y >= 0 && x < mask.width && y < mask.height) {
      mask.pixels[static_cast<size_t>(y) * static_cast<size_t>(mask.width) + static_cast<size_t>(x)] = 1;
    }
  };
  for (const Placed& p : placed) {
    const Glyph& g = *p.glyph;
    if (p.x >= box.right || p.y >= box.bottom || p.x + g.width <= box.left || p.y + g.rows <= box.top) continue;
    for (int32_t y = 0; y < g.rows; ++y) {
      for (int32_t x = 0; x < g.width; ++x) {
        if (g.bits[static_cast<size_t>(y) * static_cast<size_t>(g.width) + static_cast<size_t>(x)]) set(p.x + x, p.y + y);
      }
    }
  }
  // Lines: every pixel whose centre falls inside the band.
  for (const Band& b : bands) {
    for (int32_t y = mask.top; y < mask.top + mask.height; ++y) {
      for (int32_t x = mask.left; x < mask.left + mask.width; ++x) {
        const double px = x + 0.5, py = y + 0.5;
        // The inverse of the rotation in at(), taking the pixel centre back to text coordinates.
        // Unrotated, a line one pixel thick at row 20 covers just the centre 20.5.
        const double along = px * c - py * s, down = px * s + py * c;
        if (along >= b.along0 && along < b.along1 && down >= b.down0 && down < b.down1) set(x, y);
      }
    }
  }
  return mask;
}

size_t CachedGlyphCount() { return glyphCount.load(); }

}  // namespace plat::font
