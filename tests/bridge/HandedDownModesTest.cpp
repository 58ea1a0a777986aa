// A destination whose default access list hands permissions down to what is made in it (and
// to the folders made in it, which hand them on): the extracted files get the archive's modes
// all the same, as in a destination without one. The folders learn how files are made in them
// from one another, in whatever order their files come. The archive is GNU tar's.
#include <sys/stat.h>
#include <sys/xattr.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <map>
#include <string>

#include "BridgeTestSupport.h"
#include <vazarchive/formats/FormatRegistry.h>
#include <vazarchive/model/DecompressArchive.h>

namespace vaz::test {
namespace {

// A default access list as the kernel keeps it: version 2, then tag, permissions and id of
// the owner's, the group's and the others' entries.
std::string DefaultList(uint16_t User, uint16_t Group, uint16_t Other) {
  struct TEntry {
    uint16_t Tag, Permissions;
    uint32_t Id;
  };
  const uint32_t version = 2;
  const TEntry entries[] = {{0x01, User, ~0u}, {0x04, Group, ~0u}, {0x20, Other, ~0u}};
  std::string bytes(reinterpret_cast<const char*>(&version), sizeof version);
  bytes.append(reinterpret_cast<const char*>(entries), sizeof entries);
  return bytes;
}

class HandedDownModes : public BridgeTest {
 protected:
  std::map<std::string, mode_t> ModesBelow(const std::string& Folder) const {
    std::map<std::string, mode_t> modes;
    for (const auto& [name, data] : FilesBelow(Folder)) {
      struct stat st {};
      EXPECT_EQ(::stat(Path(Folder + "/" + name).c_str(), &st), 0);
      modes[name] = st.st_mode & 07777;
    }
    return modes;
  }
};

TEST_F(HandedDownModes, LeaveTheArchivesModesAsTheyAre) {
  // Deep files first: their folders learn before the ones above them get a file.
  const std::map<std::string, mode_t> expected = {
      {"a/b/c/deep", 0640}, {"a/b/c/run", 0755}, {"a/b/mid", 0600}, {"a/b2/other", 0644}, {"top", 0444}};
  std::string script = "cd " + Quote(Dir) + " && mkdir -p src && cd src";
  std::string names;
  for (const auto& [name, mode] : expected) {
    char octal[8];
    std::snprintf(octal, sizeof octal, "%o", static_cast<unsigned>(mode));
    script += " && mkdir -p $(dirname " + name + ") && echo " + name + " > " + name + " && chmod " + octal + " " + name;
    names += " " + name;
  }
  script += " && tar cf ../a.tar" + names;
  ASSERT_EQ(RunCommand(script).ExitCode, 0);

  const mode_t old = ::umask(022);
  ASSERT_EQ(::mkdir(Path("listed").c_str(), 0755), 0);
  const std::string narrow = DefaultList(7, 0, 0);
  const bool lists = ::setxattr(Path("listed").c_str(), "system.posix_acl_default", narrow.data(), narrow.size(), 0) == 0;
  if (!lists) {
    EXPECT_EQ(errno, EOPNOTSUPP) << std::strerror(errno);
  }
  for (const char* destination : {"plain", "listed"}) {
    SCOPED_TRACE(destination);
    std::unique_ptr<TVazDecompressArchive> archive =
        GetFormatRegistry().FindDecompressFormat("a.tar").Create(Path("a.tar"), 0, false);
    archive->ListFiles();
    archive->ExtractAll(Path(destination), true);
    EXPECT_EQ(ModesBelow(destination), expected);
  }
  ::umask(old);
  if (!lists) GTEST_SKIP() << "the file system keeps no access lists: only the plain destination was tried";
}

}  // namespace
}  // namespace vaz::test
