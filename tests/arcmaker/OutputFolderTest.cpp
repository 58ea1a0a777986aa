// Where archives go for an installed program: the documents folder the desktop names, read
// as its own tool reads it, else the home folder; and why a folder cannot be written.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "FormTestSupport.h"
#include "arcmaker/OutputFolder.h"

namespace vaz {
namespace {

// Sets an environment variable for one scope.
class TScopedEnv {
 public:
  TScopedEnv(const char* name, const std::string& value) : FName(name) {
    if (const char* old = std::getenv(name)) FOld = old;
    ::setenv(name, value.c_str(), 1);
  }
  ~TScopedEnv() {
    if (FOld)
      ::setenv(FName, FOld->c_str(), 1);
    else
      ::unsetenv(FName);
  }

 private:
  const char* FName;
  std::optional<std::string> FOld;
};

TEST(OutputFolder, DocumentsFolderFromTheUserDirs) {
  TTempFolder temp;
  const std::string home = temp / "home";
  const TScopedEnv homeVar("HOME", home);
  const TScopedEnv configVar("XDG_CONFIG_HOME", temp / "config");
  struct TCase {
    const char* Dirs;  // user-dirs.dirs, or nothing for no such file
    std::string Expected;
  };
  const TCase cases[] = {
      {nullptr, home},
      {"XDG_DESKTOP_DIR=\"$HOME/Desktop\"\n", home},
      {"# comment\nXDG_DOCUMENTS_DIR=\"$HOME/Dokumente\"\n", home + "/Dokumente"},
      {"XDG_DOCUMENTS_DIR=\"/srv/papers/\"\n", "/srv/papers"},
      {"XDG_DOCUMENTS_DIR=\"$HOME/\"\n", home},  // the desktop's way of saying "none"
      {"XDG_DOCUMENTS_DIR=\"$HOMEwork\"\n", home},
      {"XDG_DOCUMENTS_DIR=relative\n", home},
      {"XDG_DOCUMENTS_DIR=\"$HOME/Old\"\nXDG_DOCUMENTS_DIR=\"$HOME/New\"\n", home + "/New"},  // the last one holds
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Dirs ? c.Dirs : "(no file)");
    std::filesystem::remove_all(temp / "config");
    if (c.Dirs) WriteTextFile(temp / "config/user-dirs.dirs", c.Dirs);
    EXPECT_EQ(UserDocumentsFolder(), c.Expected);
  }
  // Without XDG_CONFIG_HOME the file is in the home folder's .config.
  ::unsetenv("XDG_CONFIG_HOME");
  WriteTextFile(home + "/.config/user-dirs.dirs", "XDG_DOCUMENTS_DIR=\"$HOME/Docs\"\n");
  EXPECT_EQ(UserDocumentsFolder(), home + "/Docs");
}

TEST(OutputFolder, WhyAFolderCannotBeWritten) {
  TTempFolder temp;
  WriteTextFile(temp / "file", "x");
  EXPECT_EQ(FolderWriteProblem(temp.Path()), "");
  EXPECT_EQ(FolderWriteProblem(temp / "file/Temp"), "Not a directory");
  EXPECT_EQ(FolderWriteProblem(temp / "file/a/b"), "Not a directory");
  EXPECT_EQ(FolderWriteProblem(temp / "missing/Temp"), "No such file or directory");
  // Nothing is made by asking.
  EXPECT_FALSE(std::filesystem::exists(temp / "missing"));
}

}  // namespace
}  // namespace vaz
