#include "Library.h"

#include <atomic>
#include <cstdlib>
#include <mutex>
#include <vector>

#include "FileUtils.h"
#include "Module.h"
#include "PropIds.h"

namespace vaz {

namespace {

struct TLoaderState {
  std::mutex Lock;
  // Set last, with release order, so that a reader who sees it also sees the functions.
  std::atomic<bool> Loaded{false};
  TSevenzipFunctions Functions{};
  uint32_t Version = 0;
  std::string LastError;
  std::string ChosenPath;
};

TLoaderState& State() {
  static TLoaderState state;
  return state;
}

// Own folder first so that a module shipped beside the program wins over the system's.
std::vector<std::string> CandidatePaths(const std::string& chosen) {
  if (!chosen.empty()) return {chosen};
  if (const std::string named = EnvironmentText("VAZARCHIVE_7Z_LIBRARY"); !named.empty()) return {named};
  std::vector<std::string> paths;
  const std::string ownDir = ProgramDir();
  if (!ownDir.empty()) paths.push_back(ownDir + "/" + kModuleName);
  for (std::string& path : SystemModulePaths()) paths.push_back(std::move(path));
  return paths;
}

// Opens one candidate and fills functions; on failure closes it again and says why.
bool TryModule(const std::string& path, TSevenzipFunctions& functions, uint32_t& version, std::string& reason) {
  TModule module = OpenModule(path, reason);
  if (!module) return false;

  // The layout decides whether any further call is safe, so it is checked before the rest.
  TSevenzipFunctions found{};
  std::string missing;
  LookUp(module, "GetModuleProp", found.GetModuleProp, missing);
  missing.clear();  // its absence is a layout verdict, not a missing function
  PROPVARIANT layout{};
  HRESULT layoutResult = E_NOTIMPL;
  if (found.GetModuleProp) layoutResult = found.GetModuleProp(NModulePropID::kInterfaceType, &layout);
  if (!HasCurrentInterfaceLayout(found.GetModuleProp != nullptr, layoutResult, layout)) {
    CloseModule(module);
    reason = "old interface layout (virtual destructor)";
    return false;
  }

  LookUp(module, "CreateObject", found.CreateObject, missing);
  LookUp(module, "GetHandlerProperty2", found.GetHandlerProperty2, missing);
  LookUp(module, "GetHandlerProperty", found.GetHandlerProperty, missing);
  LookUp(module, "GetMethodProperty", found.GetMethodProperty, missing);
  LookUp(module, "GetNumberOfFormats", found.GetNumberOfFormats, missing);
  LookUp(module, "GetNumberOfMethods", found.GetNumberOfMethods, missing);
  LookUp(module, "SetLargePageMode", found.SetLargePageMode, missing);
  FindStringAllocator(module, found, missing);
  if (!missing.empty()) {
    CloseModule(module);
    reason = "missing function " + missing;
    return false;
  }

  PROPVARIANT versionValue{};
  version = 0;
  if (found.GetModuleProp(NModulePropID::kVersion, &versionValue) == S_OK && versionValue.vt == VT_UI4)
    version = versionValue.ulVal;
  functions = found;
  return true;
}

}  // namespace

bool HasCurrentInterfaceLayout(bool exportPresent, HRESULT result, const PROPVARIANT& value) {
  return exportPresent && result == S_OK && value.vt == VT_UI4 && value.ulVal == 0;
}

bool LoadSevenzipLibrary() {
  TLoaderState& state = State();
  if (state.Loaded.load(std::memory_order_acquire)) return true;

  std::lock_guard<std::mutex> guard(state.Lock);
  if (state.Loaded.load(std::memory_order_relaxed)) return true;

  std::string errors;
  for (const std::string& path : CandidatePaths(state.ChosenPath)) {
    std::string reason;
    if (TryModule(path, state.Functions, state.Version, reason)) {
      // The handle is kept by the loader for the rest of the process, never closed.
      state.LastError.clear();
      state.Loaded.store(true, std::memory_order_release);
      return true;
    }
    if (!errors.empty()) errors += "; ";
    errors += path + ": " + reason;
  }
  state.LastError = std::move(errors);
  return false;
}

void SetSevenzipLibraryPath(std::string Path) {
  TLoaderState& state = State();
  std::lock_guard<std::mutex> guard(state.Lock);
  state.ChosenPath = std::move(Path);
}

bool IsSevenzipLibraryLoaded() { return State().Loaded.load(std::memory_order_acquire); }

std::string SevenzipLoadError() {
  TLoaderState& state = State();
  std::lock_guard<std::mutex> guard(state.Lock);
  return state.LastError;
}

const TSevenzipFunctions& SevenzipFunctions() { return State().Functions; }

uint32_t SevenzipModuleVersion() { return IsSevenzipLibraryLoaded() ? State().Version : 0; }

std::string SevenzipModulePath() {
  if (!IsSevenzipLibraryLoaded()) return "";
  // The plain name was found by the loader's search, so the loader is asked where it is.
  return ModuleFileOf(reinterpret_cast<void*>(State().Functions.CreateObject));
}

}  // namespace vaz
