// Resources of the program's module. This host has no resource section, so a
// program (or a test) registers its resources by type and name at start-up.
#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "win/types.h"

namespace win {

struct ResourceEntry;
using HRSRC = ResourceEntry*;
using HGLOBAL = const void*;

// Integer resource names and types travel in the pointer, as on the original system.
inline const char* MAKEINTRESOURCEA(uint16_t id) { return reinterpret_cast<const char*>(static_cast<uintptr_t>(id)); }
inline bool IS_INTRESOURCE(const char* p) { return (reinterpret_cast<uintptr_t>(p) >> 16) == 0; }
inline const char* const RT_BITMAP = MAKEINTRESOURCEA(2);
inline const char* const RT_RCDATA = MAKEINTRESOURCEA(10);

// Names and types match without regard to case; null when there is no such resource.
HRSRC FindResourceA(HMODULE module, const char* name, const char* type);
HGLOBAL LoadResource(HMODULE module, HRSRC resource);
const void* LockResource(HGLOBAL data);
DWORD SizeofResource(HMODULE module, HRSRC resource);

}  // namespace win

namespace plat {

// Adds (or replaces) a resource. A bitmap resource (RT_BITMAP) holds a DIB:
// a BMP file without its 14-byte file header.
void RegisterResource(const char* type, const char* name, std::span<const uint8_t> bytes);
void ClearResources();

}  // namespace plat
