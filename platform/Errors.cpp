#include <vazarchive/platform/Errors.h>

#include <cerrno>
#include <cstring>

namespace vaz {

std::string SysErrorMessage(int code) {
  char buffer[256];
#ifdef _WIN32
  // The system's own codes are turned into errno values at the border (platform/win).
  const char* text = strerror_s(buffer, sizeof buffer, code) == 0 ? buffer : nullptr;
#else
  // The GNU strerror_r may return a static string instead of filling the buffer.
  const char* text = strerror_r(code, buffer, sizeof buffer);
#endif
  return text ? std::string(text) : std::string("Unknown error ") + std::to_string(code);
}

void RaiseLastOSError(const std::string& context) {
  const int code = errno;
  std::string message = code ? SysErrorMessage(code) : "A call to an OS function failed";
  if (!context.empty()) message = context + ": " + message;
  throw EOSError(code, message);
}

void RaiseListError(int64_t index) {
  throw EListError("List index out of bounds (" + std::to_string(index) + ")");
}

void CheckListIndex(int64_t index, int64_t count) {
  if (index < 0 || index >= count) RaiseListError(index);
}

std::string FOpenErrorMessage(const std::string& fileName, int code) {
  return "Cannot open file \"" + fileName + "\". " + SysErrorMessage(code);
}

std::string FCreateErrorMessage(const std::string& fileName, int code) {
  return "Cannot create file \"" + fileName + "\". " + SysErrorMessage(code);
}

}  // namespace vaz
