/*
 * Wraps the dlopen family for loading the module, finding its exports and tracing an address back
 * to its file, with failures reported through return values and text rather than exceptions.
 */
#include "Module.h"

#include <dlfcn.h>
#include <limits.h>
#include <stdlib.h>

namespace vaz {

const char* const kModuleName = "7z.so";

TModule OpenModule(const std::string& Path, std::string& Reason) {
  ::dlerror();
  // RTLD_NOW makes an unresolved function fail here, not at its first call; a name without a slash
  // goes through the loader's search.
  void* module = ::dlopen(Path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!module) {
    const char* text = ::dlerror();
    Reason = text ? text : "unknown loader error";
  }
  return module;
}

void CloseModule(TModule Module) { ::dlclose(Module); }

void* ModuleSymbol(TModule Module, const char* Name) { return ::dlsym(Module, Name); }

std::vector<std::string> SystemModulePaths() { return {kModuleName, "/usr/lib/p7zip/7z.so", "/usr/lib/7zip/7z.so"}; }

std::string ModuleFileOf(void* Address) {
  Dl_info info{};
  if (::dladdr(Address, &info) == 0 || !info.dli_fname) return "";
  char resolved[PATH_MAX];
  // If realpath fails, the loader's own unresolved name is returned instead of an empty string.
  return ::realpath(info.dli_fname, resolved) ? resolved : info.dli_fname;
}

std::string EnvironmentText(const char* Name) {
  const char* value = std::getenv(Name);
  return value ? value : "";
}

// A failed lookup leaves a null pointer and the search goes on, so Missing can end as
// "SysFreeString, VariantClear".
void FindStringAllocator(TModule Module, TSevenzipFunctions& Functions, std::string& Missing) {
  LookUp(Module, "SysAllocString", Functions.SysAllocString, Missing);
  LookUp(Module, "SysAllocStringLen", Functions.SysAllocStringLen, Missing);
  LookUp(Module, "SysAllocStringByteLen", Functions.SysAllocStringByteLen, Missing);
  LookUp(Module, "SysFreeString", Functions.SysFreeString, Missing);
  LookUp(Module, "SysStringLen", Functions.SysStringLen, Missing);
  LookUp(Module, "SysStringByteLen", Functions.SysStringByteLen, Missing);
  LookUp(Module, "VariantClear", Functions.VariantClear, Missing);
}

}  // namespace vaz
