#include "FolderHandle.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <fstream>

#include "PosixIo.h"

namespace vaz {

TFolderHandle::~TFolderHandle() {
  if (FHandle >= 0) ::close(FHandle);
}

TFolderRef OpenFolderHandle(const std::string& Path) {
  const int fd = OpenRetrying(Path.c_str(), O_PATH | O_DIRECTORY);
  if (fd < 0) return nullptr;
  return std::make_shared<const TFolderHandle>(fd);
}

std::string ReadLinkAt(int Folder, const std::string& Name) {
  std::string text(256, '\0');
  while (true) {
    const ssize_t length = ::readlinkat(Folder, Name.c_str(), text.data(), text.size());
    if (length < 0) return std::string();
    if (static_cast<size_t>(length) < text.size()) {
      text.resize(static_cast<size_t>(length));
      return text;
    }
    text.resize(text.size() * 2);
  }
}

mode_t CurrentUmask() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    unsigned mask = 0;
    if (std::sscanf(line.c_str(), "Umask: %o", &mask) == 1) return static_cast<mode_t>(mask & 0777);
  }
  // Without /proc: the common default, which takes nothing from what a file would get anyway.
  return 022;
}

}  // namespace vaz
