#pragma once
// File attributes and times in the form the archive library's Linux build uses.
#include <vazarchive/platform/FileTime.h>

#include <cstdint>
#include <string>

namespace vaz {

inline constexpr uint32_t faReadOnly = 0x01;
inline constexpr uint32_t faHidden = 0x02;
inline constexpr uint32_t faSysFile = 0x04;
inline constexpr uint32_t faDirectory = 0x10;
inline constexpr uint32_t faArchive = 0x20;
// Set when the high 16 bits hold the POSIX mode.
inline constexpr uint32_t faUnixExtension = 0x8000;

struct TFileAttributeData {
  int64_t FileSize = 0;
  uint32_t Attributes = 0;
  TFileTime CreationTime = 0;
  TFileTime LastAccessTime = 0;
  TFileTime LastWriteTime = 0;
  uint32_t PosixAttrib = 0;
  std::string LinkText;  // a symbolic link's text, when the link itself was queried
  uint64_t Device = 0;
  uint64_t Inode = 0;
  uint32_t LinkCount = 1;  // names of the file (hard links)
  uint32_t OwnerId = 0;
  uint32_t GroupId = 0;
};

// Windows bits plus faUnixExtension plus (mode << 16).
uint32_t AttributesFromMode(uint32_t mode);

// Follows links unless followLinks is false: then a symbolic link is described itself, its
// size being its text's. False (errno set) when the path cannot be queried.
[[nodiscard]] bool QueryFileAttributes(const std::string& path, TFileAttributeData& out, bool followLinks = true);

// The names of user uid and group gid; empty when the system knows none.
std::string UserNameOf(uint32_t uid);
std::string GroupNameOf(uint32_t gid);

// Gives the file Path the permission bits Mode; Windows files have none, and keep what they have.
[[nodiscard]] bool SetFileMode(const std::string& path, uint32_t mode);

// Null times are left as they are. Creation time cannot be set on Linux.
[[nodiscard]] bool SetFileTimes(const std::string& path, const TFileTime* lastAccess, const TFileTime* lastWrite,
                  bool createIfMissing);

}  // namespace vaz
