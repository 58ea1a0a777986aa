/*
 * Keeps a table of cases, each pairing a shell script that prepares a test folder with a function
 * that inspects it afterwards. SetUpHostileCase runs the script; the archive must then be
 * extracted into "dest" before Check is called. The two halves share nothing but the folder on
 * disk, so a check compares "dest" with "src", "outside" or texts that the script wrote. The
 * scripts call tools such as tar, zip, 7z and python3, which must be installed.
 */
#pragma once
// Extractions over what a user already has: each case makes an archive with the tools people
// use and a destination that holds files, links, FIFOs and folders, extracts (with or without
// replacing what is there) and checks what became of the user's data. The engine tests and
// the vazarc tests run the same table.
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "Command.h"
#include "TempFolder.h"

namespace vaz::test {

// Rows are filled by position, so a field added in the middle or moved shifts the values of every
// row in the table.
struct THostileCase {
  const char* Name;
  // Shell lines run in the test folder; they make the archive and what is in "dest" (and in
  // "outside", which no extraction may change).
  const char* Setup;
  // Relative to the test folder, like the paths in Setup. It is "dest/a.tar" in the case where the
  // archive lies among its own targets.
  const char* Archive;
  bool Replace;            // -y: existing targets are replaced
  const char* Password;    // nullptr for none
  bool SomeItemsFail;      // the engine raises or refuses, vazarc exits with 1 or 2
  std::function<void(const TempFolderTest&)> Check;
};

// Test names show the case's name rather than its bytes.
inline void PrintTo(const THostileCase& C, std::ostream* Out) { *Out << C.Name; }

// Uses lstat, so a link is reported itself and not its target. The mask drops the file type but
// keeps the set-ID and sticky bits: 0100644 gives "0644", and 06755 gives "6755". A missing name
// comes back as text, so the comparison in the check fails with a readable message.
inline std::string ModeOf(const TempFolderTest& T, const std::string& Name) {
  struct stat st {};
  if (::lstat(T.Path(Name).c_str(), &st) != 0) return "missing";
  char text[16];
  std::snprintf(text, sizeof text, "%04o", st.st_mode & 07777);
  return text;
}

// The umask can be read only by setting it, so the second call puts the old one back. It belongs
// to the whole process: no other thread should create files between the two calls.
inline mode_t TestUmask() {
  const mode_t mask = ::umask(022);
  ::umask(mask);
  return mask;
}

// The names in "dest" (no temporary file may be left there), sorted.
inline std::vector<std::string> DestEntries(const TempFolderTest& T) {
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(T.Path("dest"))) names.push_back(e.path().filename());
  // Directory order is unspecified, and the checks compare whole lists.
  std::sort(names.begin(), names.end());
  return names;
}

// The tree the link cases store: links inside come out as links with their text, a hard
// link as a second name of the same file, links that lead out not at all.
inline void CheckLinkTree(const TempFolderTest& T) {
  namespace fs = std::filesystem;
  for (const char* name : {"rel", "dirlink", "twisted", "dangling"}) {
    SCOPED_TRACE(name);
    // Looks at the link itself, so "dangling" passes although its target does not exist. The text
    // is then compared with the source link, which shows that it was stored and restored
    // unaltered.
    EXPECT_TRUE(fs::is_symlink(T.Path("dest/") + name));
    // With an error code a missing link yields an empty path instead of an exception, so the
    // remaining names are still checked.
    std::error_code ec;
    EXPECT_EQ(fs::read_symlink(T.Path("dest/") + name, ec), fs::read_symlink(T.Path("src/") + name, ec));
  }
  // Reading follows dir/../f, so this also needs "dir" to have been extracted.
  EXPECT_EQ(T.ReadText("dest/twisted"), "x\n");
  // symlink_status does not follow links. A plain exists() would call "out" absent even if the
  // link had been created, because ../outside/x does not exist.
  for (const char* name : {"out", "abs", "sneaky"})
    EXPECT_FALSE(fs::exists(fs::symlink_status(T.Path("dest/") + name))) << name;
  // Only the tar case makes src/hard; the zip and 7z cases skip this part.
  if (fs::exists(T.Path("src/hard"))) {
    // Compares the file's identity, so a separate copy with the same text would fail.
    EXPECT_TRUE(fs::equivalent(T.Path("dest/f"), T.Path("dest/hard")));
    EXPECT_EQ(T.ReadText("dest/hard"), "x\n");
  }
  EXPECT_TRUE(fs::is_empty(T.Path("outside")));
}

// The table is built on the first call and lives until the program ends, so references to its
// cases stay valid.
inline const std::vector<THostileCase>& HostileCases() {
  namespace fs = std::filesystem;
  using V = std::vector<std::string>;
  static const std::vector<THostileCase> cases = {
      {"WrongPasswordKeepsTheOldFile",
       "mkdir -p src dest && echo secret > src/a.txt && (cd src && 7z a -pGOOD ../a.7z a.txt >/dev/null) && "
       "echo OLD > dest/a.txt",
       "a.7z", true, "BAD", true,
       [](const TempFolderTest& T) {
         // The wrong password comes to light only during extraction, so the old file must not be
         // truncated or removed before the new data has proved good.
         EXPECT_EQ(T.ReadText("dest/a.txt"), "OLD\n");
         EXPECT_EQ(DestEntries(T), V{"a.txt"});
       }},
      {"DamagedItemKeepsTheOldFile",
       "mkdir -p src dest && printf 'new data of a.txt' > src/a.txt && (cd src && zip -q -0 ../a.zip a.txt) && "
       "python3 -c \"import sys; b=bytearray(open('a.zip','rb').read()); i=b.index(b'new data'); b[i]^=1; "
       "open('a.zip','wb').write(b)\" && echo OLD > dest/a.txt",
       "a.zip", true, nullptr, true,
       [](const TempFolderTest& T) {
         // zip -0 stores the text uncompressed, so the script can find it and flip one bit,
         // turning the "n" of "new" into "o". The size still fits and only the checksum tells,
         // after the data has been read.
         EXPECT_EQ(T.ReadText("dest/a.txt"), "OLD\n");
         EXPECT_EQ(DestEntries(T), V{"a.txt"});
       }},
      {"AHardLinkOutsideIsNotWrittenThrough",
       "mkdir -p src dest outside && echo new > src/a.txt && tar cf a.tar -C src a.txt && echo OLD > dest/a.txt && "
       "ln dest/a.txt outside/same-inode",
       "a.tar", true, nullptr, false,
       [](const TempFolderTest& T) {
         // Both names share one inode, so writing into dest/a.txt in place would change this file
         // too. The new contents have to arrive as a new file that takes over the name.
         EXPECT_EQ(T.ReadText("outside/same-inode"), "OLD\n");
         EXPECT_EQ(T.ReadText("dest/a.txt"), "new\n");
       }},
      {"ALinkAtTheTargetIsReplacedNotFollowed",
       "mkdir -p src dest outside && echo new > src/a.txt && tar cf a.tar -C src a.txt && echo MINE > outside/b && "
       "ln -s ../outside/b dest/a.txt",
       "a.tar", true, nullptr, false,
       [](const TempFolderTest& T) {
         // Opening dest/a.txt for writing would follow the link and overwrite this file.
         EXPECT_EQ(T.ReadText("outside/b"), "MINE\n");
         EXPECT_FALSE(fs::is_symlink(T.Path("dest/a.txt")));
         EXPECT_EQ(T.ReadText("dest/a.txt"), "new\n");
       }},
      {"AReadOnlyFileIsReplacedWhole",
       "mkdir -p src dest && echo new > src/a.txt && tar cf a.tar -C src a.txt && echo OLD > dest/a.txt && "
       "chmod 0444 dest/a.txt",
       "a.tar", true, nullptr, false,
       [](const TempFolderTest& T) { EXPECT_EQ(T.ReadText("dest/a.txt"), "new\n"); }},
      {"AnItemNamedLikeTheArchiveIsRefused",
       "mkdir -p src dest && echo inner > src/a.tar && echo b > src/b.txt && tar cf dest/a.tar -C src a.tar b.txt && "
       "cp dest/a.tar copy.tar",
       "dest/a.tar", true, nullptr, true,
       [](const TempFolderTest& T) {
         // The archive holds an item with its own name and the text "inner"; writing it would
         // destroy the archive while it is being read. The copy made beforehand shows that it is
         // unchanged.
         EXPECT_EQ(T.ReadText("dest/a.tar"), T.ReadText("copy.tar"));
         // b.txt comes after the refused item, so the refusal must not end the extraction.
         EXPECT_EQ(T.ReadText("dest/b.txt"), "b\n");
       }},
      {"AFifoAtTheTargetIsKept",
       "mkdir -p src dest && echo new > src/a.txt && tar cf a.tar -C src a.txt && mkfifo dest/a.txt",
       "a.tar", false, nullptr, false,
       [](const TempFolderTest& T) {
         // Opening a FIFO normally blocks until the other end is opened, so an extraction that
         // opened it would hang instead of failing.
         EXPECT_TRUE(fs::is_fifo(T.Path("dest/a.txt")));
         EXPECT_EQ(DestEntries(T), V{"a.txt"});
       }},
      {"AFifoAtTheTargetIsReplacedWithoutBeingOpened",
       "mkdir -p src dest && echo new > src/a.txt && tar cf a.tar -C src a.txt && mkfifo dest/a.txt",
       "a.tar", true, nullptr, false,
       [](const TempFolderTest& T) { EXPECT_EQ(T.ReadText("dest/a.txt"), "new\n"); }},
      {"ADotEntryLeavesTheDestinationsMode",
       "mkdir -p src/sub dest && echo f > src/sub/f && chmod 0777 src src/sub && tar cf a.tar -C src . && "
       "chmod 0750 dest && mkdir dest/sub && chmod 0700 dest/sub",
       "a.tar", true, nullptr, false,
       [](const TempFolderTest& T) {
         // The archive's "." entry carries mode 0777, which must not be applied to the destination
         // folder.
         EXPECT_EQ(ModeOf(T, "dest"), "0750");
         EXPECT_EQ(ModeOf(T, "dest/sub"), "0700");  // it was there before
         EXPECT_EQ(T.ReadText("dest/sub/f"), "f\n");
       }},
      {"AClashFailsOnlyItsItem",
       "mkdir -p dest && python3 -c \"import tarfile, io\n"
       "with tarfile.open('a.tar', 'w') as t:\n"
       "  for n, d in [('f', '1'), ('f/x', '2'), ('dir', '3'), ('g', '4')]:\n"
       "    i = tarfile.TarInfo(n); i.size = len(d); t.addfile(i, io.BytesIO(d.encode()))\" && mkdir dest/dir",
       "a.tar", true, nullptr, true,
       [](const TempFolderTest& T) {
         // Two of the four items cannot be placed: f/x needs a folder where the file f already is,
         // and "dir" is a file where a folder stands. The first and last items must still come
         // out.
         EXPECT_EQ(T.ReadText("dest/f"), "1");
         EXPECT_TRUE(fs::is_directory(T.Path("dest/dir")));
         EXPECT_EQ(T.ReadText("dest/g"), "4");
       }},
      {"ModesTakeTheUmaskAndLoseSetIdBits",
       "mkdir -p src/d dest && echo x > src/d/run && chmod 06755 src/d/run && chmod 0775 src/d && "
       "echo y > src/plain && chmod 0666 src/plain && tar cf a.tar -C src d plain",
       "a.tar", true, nullptr, false,
       [](const TempFolderTest& T) {
         char want[3][8];
         const mode_t mask = TestUmask();
         // The wanted modes follow the umask of the running test. With 022 the stored 06755
         // becomes 0755, 0666 becomes 0644 and 0775 becomes 0755.
         std::snprintf(want[0], 8, "%04o", 0755 & ~mask);
         std::snprintf(want[1], 8, "%04o", 0666 & ~mask);
         std::snprintf(want[2], 8, "%04o", 0775 & ~mask);
         EXPECT_EQ(ModeOf(T, "dest/d/run"), want[0]);
         EXPECT_EQ(ModeOf(T, "dest/plain"), want[1]);
         EXPECT_EQ(ModeOf(T, "dest/d"), want[2]);
       }},
      {"FolderTimesAreRestoredAfterTheirContents",
       "mkdir -p src/d/e dest && echo x > src/d/e/f && touch -d '2001-02-03 04:05:06 UTC' src/d/e src/d && "
       "tar cf a.tar -C src d",
       "a.tar", true, nullptr, false,
       [](const TempFolderTest& T) {
         // Creating e inside d, and f inside e, updates the folders' modification times, so the
         // stored times survive only if they are set after the contents are written.
         for (const char* name : {"dest/d", "dest/d/e"}) {
           struct stat st {};
           ASSERT_EQ(::stat(T.Path(name).c_str(), &st), 0);
           // The number is 2001-02-03 04:05:06 UTC in seconds since 1970, the time given to touch
           // in the script.
           EXPECT_EQ(st.st_mtim.tv_sec, 981173106) << name;
         }
       }},
      {"GnuTarLinksComeOutAsLinks",
       "mkdir -p src/dir dest outside && echo x > src/f && ln src/f src/hard && ln -s f src/rel && "
       "ln -s dir src/dirlink && ln -s dir/../f src/twisted && ln -s missing src/dangling && "
       "ln -s ../outside/x src/out && ln -s /etc/passwd src/abs && ln -s dir/../../outside src/sneaky && "
       "tar cf a.tar -C src .",
       "a.tar", true, nullptr, true, [](const TempFolderTest& T) { CheckLinkTree(T); }},
      {"ZipLinksComeOutAsLinks",
       "mkdir -p src/dir dest outside && echo x > src/f && ln -s f src/rel && ln -s dir src/dirlink && "
       "ln -s dir/../f src/twisted && ln -s missing src/dangling && ln -s ../outside/x src/out && "
       "ln -s /etc/passwd src/abs && ln -s dir/../../outside src/sneaky && (cd src && zip -qry ../a.zip .)",
       "a.zip", true, nullptr, true, [](const TempFolderTest& T) { CheckLinkTree(T); }},
      {"SevenZipLinksComeOutAsLinks",
       "mkdir -p src/dir dest outside && echo x > src/f && ln -s f src/rel && ln -s dir src/dirlink && "
       "ln -s dir/../f src/twisted && ln -s missing src/dangling && ln -s ../outside/x src/out && "
       "ln -s /etc/passwd src/abs && ln -s dir/../../outside src/sneaky && (cd src && 7z a -snl ../a.7z . >/dev/null)",
       "a.7z", true, nullptr, true, [](const TempFolderTest& T) { CheckLinkTree(T); }},
      {"ALinkCannotCarryLaterEntriesOut",
       "mkdir -p dest outside && python3 -c \"import tarfile, io\n"
       "def add(t, n, link=None, data=b'x'):\n"
       "  i = tarfile.TarInfo(n)\n"
       "  if link: i.type = tarfile.SYMTYPE; i.linkname = link; t.addfile(i)\n"
       "  else: i.size = len(data); t.addfile(i, io.BytesIO(data))\n"
       "with tarfile.open('a.tar', 'w') as t:\n"
       "  add(t, 'up', '../outside'); add(t, 'up/x')\n"
       "  add(t, 'in', 'sub'); add(t, 'sub/keep'); add(t, 'in/y')\n"
       "  add(t, 'in/deeper', '../../outside'); add(t, 'in/deeper/z')\n"
       "  i = tarfile.TarInfo('fifo'); i.type = tarfile.FIFOTYPE; t.addfile(i)\n"
       "  i = tarfile.TarInfo('hard'); i.type = tarfile.LNKTYPE; i.linkname = '../outside/h'; t.addfile(i)\"",
       "a.tar", true, nullptr, true,
       [](const TempFolderTest& T) {
         // Entries such as up/x and in/deeper/z would land here if the links before them were
         // created and followed.
         EXPECT_TRUE(fs::is_empty(T.Path("outside")));
         // "in" points to "sub", so the entry in/y must arrive as sub/y: links that stay inside
         // still work as folders.
         EXPECT_EQ(T.ReadText("dest/sub/y"), "x");  // through a link that stays inside
         EXPECT_FALSE(fs::exists(fs::symlink_status(T.Path("dest/fifo"))));
         EXPECT_FALSE(fs::exists(fs::symlink_status(T.Path("dest/hard"))));
         // Only a link is ruled out; a real folder named "up" that holds x would pass.
         EXPECT_FALSE(fs::is_symlink(T.Path("dest/up")));
       }},
      {"AHardLinkThatIsThereAlreadyLeavesNoTemporaryName",
       "mkdir -p dest && echo f > dest/f && ln dest/f dest/hard && python3 -c \"import tarfile\n"
       "with tarfile.open('a.tar', 'w') as t:\n"
       "  i = tarfile.TarInfo('hard'); i.type = tarfile.LNKTYPE; i.linkname = 'f'; t.addfile(i)\"",
       "a.tar", true, nullptr, false,
       [](const TempFolderTest& T) {
         // Renaming one hard link onto another of the same file does nothing under POSIX and
         // leaves both names, so a temporary link renamed into place would remain as a third
         // entry. The extra parentheses keep the macro from splitting at the comma.
         EXPECT_EQ(DestEntries(T), (V{"f", "hard"}));
         EXPECT_TRUE(fs::equivalent(T.Path("dest/f"), T.Path("dest/hard")));
       }},
  };
  return cases;
}

// The assertion returns from this function only, so a caller has to check for a fatal failure
// before it extracts. The folder is quoted as one word, while Setup goes to the shell as it
// stands.
inline void SetUpHostileCase(const TempFolderTest& T, const THostileCase& C) {
  const TCommandResult made = RunCommand("cd " + Quote(T.Dir) + " && " + C.Setup);
  ASSERT_EQ(made.ExitCode, 0) << made.Output;
}

}  // namespace vaz::test
