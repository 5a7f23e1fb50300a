/*
 * Owns each object passed to Add in one table and hands out the object's address as its handle.
 * Lookup and Close find it by comparing pointers in a linear scan, so an unknown value yields null
 * or false. Close and Reset destroy the objects.
 */
#include "kernel/handles.h"

#include <algorithm>

#include "win/kernel.h"

namespace plat::handles {
namespace {
std::vector<std::unique_ptr<win::KernelObject>> Table;
}

win::HANDLE Add(std::unique_ptr<win::KernelObject> object) {
  Table.push_back(std::move(object));
  return Table.back().get();
}

win::KernelObject* Lookup(win::HANDLE handle) {
  for (const auto& o : Table)
    if (o.get() == handle) return o.get();
  return nullptr;
}

bool Close(win::HANDLE handle) {
  auto it = std::find_if(Table.begin(), Table.end(), [&](const auto& o) { return o.get() == handle; });
  if (it == Table.end()) return false;
  Table.erase(it);
  return true;
}

void Reset() { Table.clear(); }

}  // namespace plat::handles

namespace win {

BOOL CloseHandle(HANDLE handle) {
  if (plat::handles::Close(handle)) return TRUE;
  SetLastError(ERROR_INVALID_HANDLE);
  return FALSE;
}

}  // namespace win
