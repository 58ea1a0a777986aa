// vazarc x gives what GNU tar gives on the same archive: types, link texts, hard links, modes,
// sizes, contents and times. The archive is built like Debian's tzdata data.tar (hundreds of
// relative links between zone folders, hard links, old times), with GNU tar.
#include <sys/stat.h>

#include <filesystem>
#include <map>

#include "Command.h"
#include "VazarcHarness.h"

namespace vaz::test {
namespace {

namespace fs = std::filesystem;

// What one entry of a tree is, in one comparable line.
std::map<std::string, std::string> TreeFacts(const std::string& Root) {
  std::map<std::string, std::string> facts;
  std::map<std::pair<dev_t, ino_t>, std::string> firstName;
  std::vector<std::string> names;
  for (const auto& e : fs::recursive_directory_iterator(Root)) names.push_back(e.path().lexically_relative(Root));
  std::sort(names.begin(), names.end());
  for (const std::string& name : names) {
    const std::string path = Root + "/" + name;
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0) continue;
    std::string fact = std::to_string(st.st_mode & 07777) + " " + std::to_string(st.st_mtim.tv_sec);
    if (S_ISLNK(st.st_mode)) {
      fact = "link " + fs::read_symlink(path).string() + " " + std::to_string(st.st_mtim.tv_sec);
    } else if (S_ISDIR(st.st_mode)) {
      fact = "dir " + fact;
    } else {
      const auto [it, fresh] = firstName.emplace(std::make_pair(st.st_dev, st.st_ino), name);
      fact = "file " + fact + " " + std::to_string(st.st_size) + " " + ReadFile(path) +
             (fresh ? std::string() : " same as " + it->second);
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

}  // namespace
}  // namespace vaz::test
