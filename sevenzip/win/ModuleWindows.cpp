// The module on Windows: LoadLibraryExW, never from the current folder (a planted DLL there
// would run in the program), and the string allocator of oleaut32, which the module imports
// rather than exports.
#include "Module.h"

#include "WinText.h"

#include <oleauto.h>

#include <cstdint>

namespace vaz {

static_assert(sizeof(::PROPVARIANT) == sizeof(PROPVARIANT), "the SDK's PROPVARIANT");
static_assert(offsetof(::PROPVARIANT, vt) == offsetof(PROPVARIANT, vt));
static_assert(offsetof(::PROPVARIANT, uhVal) == offsetof(PROPVARIANT, uhVal));
static_assert(offsetof(::PROPVARIANT, bstrVal) == offsetof(PROPVARIANT, bstrVal));
static_assert(sizeof(::HRESULT) == sizeof(HRESULT) && sizeof(::OLECHAR) == sizeof(OLECHAR));
static_assert(sizeof(::VARIANT_BOOL) == sizeof(VARIANT_BOOL) && sizeof(::PROPID) == sizeof(PROPID));
static_assert(sizeof(::GUID) == sizeof(TGUID));

const char* const kModuleName = "7z.dll";

TModule OpenModule(const std::string& Path, std::string& Reason) {
  const std::wstring path = WidePath(Path);
  const bool plain = Path.find_first_of("/\\") == std::string::npos;
  // A plain name: the program's folder, System32 and the folders the program added; a path:
  // that file, whose own imports come from its folder and System32.
  const DWORD search = plain ? LOAD_LIBRARY_SEARCH_DEFAULT_DIRS
                             : LOAD_LIBRARY_SEARCH_DLL_LOAD_DIR | LOAD_LIBRARY_SEARCH_DEFAULT_DIRS;
  HMODULE module = ::LoadLibraryExW(path.c_str(), nullptr, search);
  if (!module) Reason = WindowsErrorMessage(::GetLastError());
  return reinterpret_cast<TModule>(module);
}

void CloseModule(TModule Module) { ::FreeLibrary(reinterpret_cast<HMODULE>(Module)); }

void* ModuleSymbol(TModule Module, const char* Name) {
  return reinterpret_cast<void*>(::GetProcAddress(reinterpret_cast<HMODULE>(Module), Name));
}

std::vector<std::string> SystemModulePaths() {
  std::vector<std::string> paths{kModuleName};
  wchar_t programFiles[MAX_PATH];
  const DWORD n = ::GetEnvironmentVariableW(L"ProgramFiles", programFiles, MAX_PATH);
  if (n > 0 && n < MAX_PATH) paths.push_back(EnginePath(programFiles) + "/7-Zip/7z.dll");
  return paths;
}

std::string ModuleFileOf(void* Address) {
  HMODULE module = nullptr;
  if (!::GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                            static_cast<LPCWSTR>(Address), &module))
    return "";
  wchar_t path[32768];
  const DWORD n = ::GetModuleFileNameW(module, path, 32768);
  return n == 0 || n >= 32768 ? std::string() : EnginePath(std::wstring_view(path, n));
}

std::string EnvironmentText(const char* Name) {
  const std::wstring name = WideText(Name);
  const DWORD needed = ::GetEnvironmentVariableW(name.c_str(), nullptr, 0);
  if (needed == 0) return "";
  std::wstring value(needed, L'\0');
  const DWORD n = ::GetEnvironmentVariableW(name.c_str(), value.data(), needed);
  value.resize(n);
  return Utf8Text(value);
}

namespace {

BSTR AllocString(const OLECHAR* Text) { return ::SysAllocString(Text); }
BSTR AllocStringLen(const OLECHAR* Text, UInt32 Length) { return ::SysAllocStringLen(Text, Length); }
BSTR AllocStringByteLen(const char* Bytes, UInt32 Length) { return ::SysAllocStringByteLen(Bytes, Length); }
void FreeString(BSTR Text) { ::SysFreeString(Text); }
UInt32 StringLen(BSTR Text) { return ::SysStringLen(Text); }
UInt32 StringByteLen(BSTR Text) { return ::SysStringByteLen(Text); }

// The module's values hold a string or a plain number, never anything VariantClear would
// refuse (a FILETIME is no VARIANT type): a string is freed, then the record is emptied.
HRESULT ClearValue(PROPVARIANT* Value) {
  if (Value->vt == VT_BSTR) ::SysFreeString(Value->bstrVal);
  *Value = PROPVARIANT{};
  return S_OK;
}

}  // namespace

void FindStringAllocator(TModule, TSevenzipFunctions& Functions, std::string&) {
  Functions.SysAllocString = AllocString;
  Functions.SysAllocStringLen = AllocStringLen;
  Functions.SysAllocStringByteLen = AllocStringByteLen;
  Functions.SysFreeString = FreeString;
  Functions.SysStringLen = StringLen;
  Functions.SysStringByteLen = StringByteLen;
  Functions.VariantClear = ClearValue;
}

}  // namespace vaz
