// Settings files and the data-root file: the input as a one-number file and as the
// data-root file in the Windows directory.
#include <cstdlib>

#include "fuzz_support.h"
#include "om/om.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::StartOnce(false);
  static const bool windows = (setenv("OM_WINDOWS_DIR", fuzz::Host("").c_str(), 1), true);
  (void)windows;
  fuzz::ForgetReports();
  AppState.DataRoot[0] = '\0';
  fuzz::Write("n.dat", fuzz::Bytes(data, size));
  omSystem::LoadValue(fuzz::Rel("n.dat").c_str());
  omSystem::LoadNumber(fuzz::Rel("n.dat").c_str());
  omSystem::LoadDataRoot("n.dat");
  omSystem::LoadValue("n.dat");
  (void)ExeDirectory(1);
  AppState.DataRoot[0] = '\0';
  return 0;
}
