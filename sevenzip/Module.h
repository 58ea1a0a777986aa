#pragma once
// What loading the 7-Zip module asks of the system: ModulePosix.cpp (dlopen) on Linux,
// win/ModuleWindows.cpp (LoadLibraryExW) on Windows.
#include <string>
#include <vector>

#include "Library.h"

namespace vaz {

using TModule = void*;

// The module's file name on this system ("7z.so", "7z.dll").
extern const char* const kModuleName;

// nullptr with the system's reason when the file cannot be loaded.
TModule OpenModule(const std::string& Path, std::string& Reason);
void CloseModule(TModule Module);
void* ModuleSymbol(TModule Module, const char* Name);

// The places searched after the program's own folder: the system loader's search for the plain
// name, then where the system's packages put the module.
std::vector<std::string> SystemModulePaths();

// The file holding Address, links resolved; empty when unknown.
std::string ModuleFileOf(void* Address);

// The value of an environment variable as UTF-8; empty when unset.
std::string EnvironmentText(const char* Name);

// The BSTR and value helpers: the module's own exports on Linux, the system's on Windows.
// Names what cannot be found in Missing (", "-separated).
void FindStringAllocator(TModule Module, TSevenzipFunctions& Functions, std::string& Missing);

template <class F>
void LookUp(TModule Module, const char* Name, F& Function, std::string& Missing) {
  Function = reinterpret_cast<F>(ModuleSymbol(Module, Name));
  if (!Function) Missing += Missing.empty() ? Name : std::string(", ") + Name;
}

}  // namespace vaz
