// Kernel handles: one table for every kind of object a HANDLE can name.
#pragma once
#include <memory>
#include <string>
#include <vector>
#include "win/types.h"

struct win::KernelObject {
  virtual ~KernelObject() = default;
};

namespace plat::handles {

win::HANDLE Add(std::unique_ptr<win::KernelObject> object);
// The object behind a handle if it is of type T, else null.
template <typename T>
T* Get(win::HANDLE handle);
bool Close(win::HANDLE handle);
void Reset();

// Implementation detail of Get.
win::KernelObject* Lookup(win::HANDLE handle);
template <typename T>
T* Get(win::HANDLE handle) {
  return dynamic_cast<T*>(Lookup(handle));
}

}  // namespace plat::handles
