// Sound packs: the input as a pack; its first entry's name (and a fixed one) loaded
// with LoadPack and as a stream, which then plays and is refilled over the virtual clock.
#include <string>

#include "fuzz_support.h"
#include "om/om.h"
#include "plat/test.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::StartOnce(false);
  static const bool sound = (omSound::Init(), omSound::ClearObjects(), true);
  (void)sound;
  fuzz::ForgetReports();
  const std::string_view bytes = fuzz::Bytes(data, size);
  fuzz::Write("s.pak", bytes);
  omSound::SetPack(fuzz::Rel("s.pak").c_str());
  std::string first = size > 4 ? std::string(bytes.substr(4, bytes.find('\0', 4) - 4)) : std::string();
  if (first.size() > 40) first.resize(40);
  for (const std::string& name : {first, std::string("A.WAV")}) {
    const int32_t object = omSound::LoadPack(name.c_str(), 2);
    if (object >= 0) {
      omSound::Play(object, -1);
      omSound::FreeObject(object);
    }
    const int32_t stream = omSound::LoadStream(name.c_str(), size > 0 ? data[0] * 97 : 0);
    if (stream >= 0) {
      omSound::PlayLoop(stream, -1);
      for (int i = 0; i < 6; ++i) {
        plat::test::AdvanceClock(120);
        omSound::Streaming();
      }
      omSound::FreeObject(stream);
    }
  }
  // A stream whose name is too long stays loaded after its report: free every slot for the next input.
  for (int32_t object = 0; object < SoundObjectCount; ++object)
    if (SoundObjectTable[object].inUse) omSound::FreeObject(object);
  return 0;
}
