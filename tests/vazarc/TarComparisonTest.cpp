// vazarc x gives what GNU tar gives on the same archive: types, link texts, hard links, modes,
// sizes, contents and times. The archive is built like Debian's tzdata data.tar (hundreds of
// relative links between zone folders, hard links, old times), with GNU tar.
#include <sys/stat.h>

#include <filesystem>
#include <map>

#include "Command.h"
#include "FileAttributes.h"
#include "VazarcHarness.h"

namespace vaz::test {
namespace {

namespace fs = std::filesystem;

// What a reader keeps of a tree, beyond types, link texts, modes, sizes and contents.
struct TKept {
  bool HardLinks = true;  // second names of one file (tar only)
  bool Times = true;
  bool LinkTimes = true;  // times of the links themselves
};

// What one entry of a tree is, in one comparable line.
std::map<std::string, std::string> TreeFacts(const std::string& Root, TKept Kept = {}) {
  std::map<std::string, std::string> facts;
  std::map<std::pair<dev_t, ino_t>, std::string> firstName;
  std::vector<std::string> names;
  for (const auto& e : fs::recursive_directory_iterator(Root)) names.push_back(e.path().lexically_relative(Root));
  std::sort(names.begin(), names.end());
  for (const std::string& name : names) {
    const std::string path = Root + "/" + name;
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0) continue;
    const std::string time = Kept.Times ? " " + std::to_string(st.st_mtim.tv_sec) : std::string();
    std::string fact = std::to_string(st.st_mode & 07777) + time;
    if (S_ISLNK(st.st_mode)) {
      fact = "link " + fs::read_symlink(path).string() + (Kept.LinkTimes ? time : std::string());
    } else if (S_ISDIR(st.st_mode)) {
      fact = "dir " + fact;
    } else {
      const auto [it, fresh] = firstName.emplace(std::make_pair(st.st_dev, st.st_ino), name);
      fact = "file " + fact + " " + std::to_string(st.st_size) + " " + ReadFile(path) +
             (fresh || !Kept.HardLinks ? std::string() : " same as " + it->second);
    }
    facts[name] = fact;
  }
  return facts;
}

TEST_F(TVazarcTest, ATzdataLikeArchiveComesOutAsGnuTarGivesIt) {
  const char* script = R"(set -e
mkdir -p src/usr/share/zoneinfo src/usr/share/doc/tzdata/empty
cd src/usr/share/zoneinfo
for region in Africa America Antarctica Asia Atlantic Australia Europe Indian Pacific Etc; do
  mkdir -p $region posix/$region right/$region
  for city in $(seq 1 12); do
    printf 'TZif %s %s\n' $region $city > $region/C$city
    ln -s ../../$region/C$city posix/$region/C$city
    ln $region/C$city right/$region/C$city
  done
  ln -s C1 $region/Alias
done
ln -s Europe/C3 localtime-like
ln -s posix/Asia posixrules-folder
chmod 0700 Antarctica
chmod 0755 ../doc/tzdata/empty
printf '#!/bin/sh\n' > ../doc/tzdata/tool && chmod 0755 ../doc/tzdata/tool
cd "$OLDPWD"
find src -exec touch -h -d '2004-05-06 07:08:09 UTC' {} +
tar cf tz.tar -C src .
mkdir bytar byvazarc
tar xf tz.tar -C bytar
)";
  WriteText("make.sh", script);
  const TCommandResult made = RunCommand("cd " + Quote(Dir) + " && umask 022 && sh make.sh");
  ASSERT_EQ(made.ExitCode, 0) << made.Output;
  const TRunResult x = Vazarc({"x", "-obyvazarc", "tz.tar"});
  EXPECT_EQ(x.ExitCode, 0) << x.Err;
  const auto expected = TreeFacts(Path("bytar"));
  const auto got = TreeFacts(Path("byvazarc"));
  EXPECT_GT(expected.size(), 400u);
  for (const auto& [name, fact] : expected) {
    const auto it = got.find(name);
    EXPECT_TRUE(it != got.end() && it->second == fact)
        << name << ": tar gives " << fact << ", vazarc " << (it == got.end() ? "nothing" : it->second);
  }
  EXPECT_EQ(got.size(), expected.size());
}

void ExpectSameTree(const std::map<std::string, std::string>& Expected, const std::map<std::string, std::string>& Got,
                    const std::string& What) {
  SCOPED_TRACE(What);
  for (const auto& [name, fact] : Expected) {
    const auto it = Got.find(name);
    EXPECT_TRUE(it != Got.end() && it->second == fact)
        << name << ": tar gives " << fact << ", " << What << " " << (it == Got.end() ? "nothing" : it->second);
  }
  EXPECT_EQ(Got.size(), Expected.size());
}

// A tree with links, second names, an empty folder, modes and old and new times, written by
// vazarc a in each format that holds links and read back by vazarc x and by the format's own
// tool, gives what copying it with tar gives.
TEST_F(TVazarcTest, LinksModesAndTimesSurviveEveryFormatThatHoldsThem) {
  const char* script = R"(set -e
mkdir -p src/dir/sub src/empty src/private
echo f > src/f && ln src/f src/second && printf '#!/bin/sh\n' > src/run && chmod 0755 src/run
echo old > src/dir/old && chmod 0600 src/dir/old && chmod 0700 src/private && chmod 0750 src/dir/sub
ln -s f src/rel && ln -s dir src/dirlink && ln -s missing src/dir/dangling
touch -h -d '2001-02-03 04:05:06 UTC' src/dir/old src/rel src/dir src/empty
touch -h -d '2030-01-01 00:00:00 UTC' src/run
chown 65534:65534 src/run
mkdir bytar && tar cf - src | tar xf - -C bytar
)";
  WriteText("make.sh", script);
  const TCommandResult made = RunCommand("cd " + Quote(Dir) + " && umask 022 && sh make.sh");
  ASSERT_EQ(made.ExitCode, 0) << made.Output;
  ASSERT_EQ(TreeFacts(Path("bytar")).size(), 12u);
  struct TReader {
    const char* Archive;
    const char* Tool;  // extracts $A into folder "bytool"
    TKept ToolKeeps;
  };
  const TReader readers[] = {
      {"t.tar", "tar xf t.tar -C bytool", {true, true, true}},
      {"t.zip", "unzip -q t.zip -d bytool", {false, false, false}},
      {"t.7z", "7z x -obytool t.7z >/dev/null", {false, true, false}},
      {"t.wim", "7z x -obytool t.wim >/dev/null", {false, true, false}},
  };
  for (const TReader& r : readers) {
    SCOPED_TRACE(r.Archive);
    const TRunResult add = Vazarc({"a", r.Archive, "src"});
    ASSERT_EQ(add.ExitCode, 0) << add.Err;
    const bool tar = std::string(r.Archive) == "t.tar";
    if (tar) {
      // Entries carry their owners, by number and by name.
      const TCommandResult listing = RunCommand("cd " + Quote(Dir) + " && tar tvf t.tar --numeric-owner src/run");
      EXPECT_NE(listing.Output.find("65534/65534"), std::string::npos) << listing.Output;
      const std::string user = UserNameOf(65534), group = GroupNameOf(65534);
      const TCommandResult named = RunCommand("cd " + Quote(Dir) + " && tar tvf t.tar src/run");
      EXPECT_NE(named.Output.find(user + "/" + group), std::string::npos) << named.Output;
    }
    const TKept vazarcKeeps{tar, true, true};
    fs::remove_all(Path("byvazarc"));
    const TRunResult x = Vazarc({"x", "-obyvazarc", r.Archive});
    EXPECT_EQ(x.ExitCode, 0) << x.Err;
    ExpectSameTree(TreeFacts(Path("bytar"), vazarcKeeps), TreeFacts(Path("byvazarc"), vazarcKeeps), "vazarc x");
    fs::remove_all(Path("bytool"));
    fs::create_directories(Path("bytool"));
    const TCommandResult tool = RunCommand("cd " + Quote(Dir) + " && " + r.Tool);
    EXPECT_EQ(tool.ExitCode, 0) << tool.Output;
    ExpectSameTree(TreeFacts(Path("bytar"), r.ToolKeeps), TreeFacts(Path("bytool"), r.ToolKeeps), r.Tool);
  }
}

}  // namespace
}  // namespace vaz::test
