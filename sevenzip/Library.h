#pragma once
// The 7-Zip module, loaded once per process on first need and never unloaded: library objects
// and strings it handed out may live until the process ends.
#include <cstdint>
#include <string>

#include <vazarchive/platform/Guid.h>
#include "Types.h"

namespace vaz {

// The module's exports the project calls. Valid only while IsSevenzipLibraryLoaded().
struct TSevenzipFunctions {
  HRESULT (*CreateObject)(const TGUID* classId, const TGUID* interfaceId, void** out);
  HRESULT (*GetHandlerProperty2)(UInt32 formatIndex, PROPID propId, PROPVARIANT* value);
  HRESULT (*GetHandlerProperty)(PROPID propId, PROPVARIANT* value);
  HRESULT (*GetMethodProperty)(UInt32 methodIndex, PROPID propId, PROPVARIANT* value);
  HRESULT (*GetNumberOfFormats)(UInt32* count);
  HRESULT (*GetNumberOfMethods)(UInt32* count);
  HRESULT (*SetLargePageMode)();
  HRESULT (*GetModuleProp)(PROPID propId, PROPVARIANT* value);

  // The module's own allocator for strings and values that cross the border.
  BSTR (*SysAllocString)(const OLECHAR* text);
  BSTR (*SysAllocStringLen)(const OLECHAR* text, UInt32 length);
  BSTR (*SysAllocStringByteLen)(const char* bytes, UInt32 byteLength);
  void (*SysFreeString)(BSTR text);
  UInt32 (*SysStringLen)(BSTR text);
  UInt32 (*SysStringByteLen)(BSTR text);
  HRESULT (*VariantClear)(PROPVARIANT* value);
};

// The module to load instead of searching for one: the path given here, else the environment
// variable VAZARCHIVE_7Z_LIBRARY; empty (the default) searches. Only the named file is tried
// then, since falling back to another module would hide a wrong name. Takes effect at the next
// load that has not succeeded yet.
void SetSevenzipLibraryPath(std::string Path);

// True when the module is loaded, at once on later calls. Tries the module named by
// SetSevenzipLibraryPath or VAZARCHIVE_7Z_LIBRARY, else, in order: the program's own
// folder, the dynamic loader's search for the plain name, then the package locations. A module
// with the older interface layout is refused (and unloaded without a call). On failure nothing
// stays loaded and the next call tries again. Safe to call from several threads at once.
bool LoadSevenzipLibrary();
bool IsSevenzipLibraryLoaded();

// Why the last load failed: each path tried and its reason. Empty after a success.
std::string SevenzipLoadError();

// Precondition: IsSevenzipLibraryLoaded().
const TSevenzipFunctions& SevenzipFunctions();

// (major << 16) | minor as the module reports it; 0 when not loaded or not reported.
uint32_t SevenzipModuleVersion();

// Whether a module's interfaces have no virtual destructor, from what its GetModuleProp
// answered for the interface type (exportPresent false: the module has no GetModuleProp).
bool HasCurrentInterfaceLayout(bool exportPresent, HRESULT result, const PROPVARIANT& value);

}  // namespace vaz
