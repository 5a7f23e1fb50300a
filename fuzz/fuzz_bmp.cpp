// BMP pictures: the input as a file (the layer's loader and omDraw::LoadObject) and,
// without its first 14 bytes, as a bitmap resource.
#include "fuzz_support.h"
#include "om/om.h"
#include "win/gdi.h"
#include "win/resources.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::StartOnce(true);
  fuzz::ForgetReports();
  fuzz::Write("f.bmp", fuzz::Bytes(data, size));
  const int32_t object = omDraw::LoadObject(fuzz::Rel("f.bmp").c_str(), 2);
  if (object > 0) omDraw::ReleaseObject(object);
  if (size > 14) {
    plat::RegisterResource(win::RT_BITMAP, "FUZZ", std::span<const uint8_t>(data + 14, size - 14));
    const int32_t fromResource = omDraw::LoadObject("FUZZ", 2);
    if (fromResource > 0) omDraw::ReleaseObject(fromResource);
    plat::ClearResources();
  }
  return 0;
}
