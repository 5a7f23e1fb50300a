// Picture packs: the input as a pack file, its first entry's name (and a fixed one)
// loaded with LoadPack and swapped into an object with SwapPack.
#include <string>

#include "fuzz_support.h"
#include "om/om.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::StartOnce(true);
  fuzz::ForgetReports();
  const std::string_view bytes = fuzz::Bytes(data, size);
  fuzz::Write("p.pak", bytes);
  omDraw::SetPackFile(fuzz::Rel("p.pak").c_str());
  std::string first = size > 4 ? std::string(bytes.substr(4, bytes.find('\0', 4) - 4)) : std::string();
  if (first.size() > 40) first.resize(40);
  for (const std::string& name : {first, std::string("A.BMP")}) {
    const int32_t object = omDraw::LoadPack(name.c_str(), 2);
    if (object > 0) {
      omDraw::SwapPack(name.c_str(), object, 2);
      omDraw::ReleaseObject(object);
    }
  }
  return 0;
}
