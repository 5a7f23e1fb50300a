/*
 * Keeps a table of resources in memory and serves it through the Win32 resource calls.
 * Registration and lookup build their keys with the same function, so both follow the same
 * spelling rules. The handle found is the address of the entry, and loading turns it into the
 * address of the entry's bytes, which locking passes on unchanged.
 */
#include "win/resources.h"

#include <memory>

#include "plat/text.h"
#include "win/kernel.h"

struct win::ResourceEntry {
  std::string type;
  std::string name;
  std::vector<uint8_t> bytes;
};

namespace plat {
namespace {

// Entries are held by pointer so that an HRSRC stays valid while the vector grows; ClearResources
// ends that.
std::vector<std::unique_ptr<win::ResourceEntry>> Registry;

// The key of a name or type: "#n" for integers, upper case for texts.
std::string Key(const char* id) {
  if (!id) return {};
  // Appended, not "#" + ...: GCC 12 warns falsely (-Wrestrict) on inserting before a temporary.
  if (win::IS_INTRESOURCE(id)) return std::string("#").append(std::to_string(reinterpret_cast<uintptr_t>(id)));
  std::string key = id;
  UpperCaseCp932(key);
  return key;
}

}  // namespace

void RegisterResource(const char* type, const char* name, std::span<const uint8_t> bytes) {
  const std::string t = Key(type), n = Key(name);
  for (auto& entry : Registry) {
    if (entry->type == t && entry->name == n) {
      // Registering a name again keeps the entry and its HRSRC, but data pointers obtained earlier
      // may dangle.
      entry->bytes.assign(bytes.begin(), bytes.end());
      return;
    }
  }
  Registry.push_back(std::make_unique<win::ResourceEntry>(win::ResourceEntry{t, n, {bytes.begin(), bytes.end()}}));
}

void ClearResources() { Registry.clear(); }

}  // namespace plat

namespace win {

HRSRC FindResourceA(HMODULE, const char* name, const char* type) {
  const std::string t = plat::Key(type), n = plat::Key(name);
  for (auto& entry : plat::Registry)
    if (entry->type == t && entry->name == n) return entry.get();
  SetLastError(1814);  // ERROR_RESOURCE_NAME_NOT_FOUND
  return nullptr;
}

HGLOBAL LoadResource(HMODULE, HRSRC resource) { return resource ? resource->bytes.data() : nullptr; }

const void* LockResource(HGLOBAL data) { return data; }

DWORD SizeofResource(HMODULE, HRSRC resource) { return resource ? static_cast<DWORD>(resource->bytes.size()) : 0; }

}  // namespace win
