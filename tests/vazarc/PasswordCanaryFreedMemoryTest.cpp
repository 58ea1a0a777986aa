// Our copies of a password are wiped before their memory goes back to the allocator. This
// program replaces the global operator new and delete: every block carries its requested size
// in front, and while a scan is on, each block is searched for the password just before it is
// freed. The block is still allocated then and holds only characters, so reading it is
// well-defined; freed memory is never touched.
//
// The library copies the password on its own and frees those copies unwiped; blocks it frees
// itself are counted apart and not held against us (they are out of our hands).
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <string.h>

#include <atomic>
#include <functional>
#include <cstdlib>
#include <new>
#include <random>
#include <string>
#include <string_view>

#include "TempFolder.h"
#include <vazarchive/formats/FormatCatalogue.h>
#include <vazarchive/formats/OptionInterfaces.h>
#include <vazarchive/platform/Secret.h>
#include "Library.h"
#include "Values.h"
#include "vazarc/Password.h"

namespace {

constexpr size_t kHeader = alignof(std::max_align_t);

// The password in the three forms it takes: as typed, UTF-16LE and UTF-32LE (wchar_t).
char gForms[3][128];
size_t gFormSizes[3];
std::atomic<bool> gScanning{false};
std::atomic<int> gOurs{0};
std::atomic<int> gLibrarys{0};

bool FreedByTheLibrary(void* caller) {
  Dl_info info{};
  return dladdr(caller, &info) != 0 && info.dli_fname && strstr(info.dli_fname, "7z.so") != nullptr;
}

void Inspect(void* block, size_t size, void* caller) noexcept {
  if (!gScanning.load(std::memory_order_relaxed)) return;
  for (int f = 0; f < 3; ++f) {
    if (gFormSizes[f] == 0 || !memmem(block, size, gForms[f], gFormSizes[f])) continue;
    ++(FreedByTheLibrary(caller) ? gLibrarys : gOurs);
    return;
  }
}

void* Allocate(size_t size) {
  void* base = std::malloc(size + kHeader);
  if (!base) return nullptr;
  *static_cast<size_t*>(base) = size;
  return static_cast<char*>(base) + kHeader;
}

void Release(void* block, void* caller) noexcept {
  if (!block) return;
  char* base = static_cast<char*>(block) - kHeader;
  Inspect(block, *reinterpret_cast<size_t*>(base), caller);
  std::free(base);
}

}  // namespace

void* operator new(size_t size) {
  if (void* p = Allocate(size)) return p;
  throw std::bad_alloc();
}
void* operator new[](size_t size) { return operator new(size); }
void* operator new(size_t size, const std::nothrow_t&) noexcept { return Allocate(size); }
void* operator new[](size_t size, const std::nothrow_t&) noexcept { return Allocate(size); }
void operator delete(void* p) noexcept { Release(p, __builtin_return_address(0)); }
void operator delete[](void* p) noexcept { Release(p, __builtin_return_address(0)); }
void operator delete(void* p, size_t) noexcept { Release(p, __builtin_return_address(0)); }
void operator delete[](void* p, size_t) noexcept { Release(p, __builtin_return_address(0)); }
void operator delete(void* p, const std::nothrow_t&) noexcept { Release(p, __builtin_return_address(0)); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { Release(p, __builtin_return_address(0)); }

namespace vaz::test {
namespace {

class FreedMemory : public TempFolderTest {
 protected:
  void SetUp() override {
    TempFolderTest::SetUp();
    ASSERT_TRUE(LoadSevenzipLibrary());
    static const char kAlphabet[] = "abcdefghijkmnopqrstuvwxyzABCDEFGHJKLMNPQRSTUVWXYZ23456789";
    std::random_device random;
    char text[32] = "CnFreed-";
    for (size_t i = strlen(text); i < 24; ++i) text[i] = kAlphabet[random() % (sizeof kAlphabet - 1)];
    text[24] = '\0';
    const size_t n = strlen(text);
    for (int f = 0; f < 3; ++f) {
      const size_t width = f == 0 ? 1 : f == 1 ? 2 : 4;
      memset(gForms[f], 0, sizeof gForms[f]);
      for (size_t i = 0; i < n; ++i) gForms[f][i * width] = text[i];
      gFormSizes[f] = n * width;
    }
    WipeMemory(text, sizeof text);
  }
  void TearDown() override {
    gScanning = false;
    for (int f = 0; f < 3; ++f) gFormSizes[f] = 0;
    TempFolderTest::TearDown();
  }

  // A fresh heap string: the password and Padding more characters, made in one allocation so
  // that building it leaves no copy of our own behind. Whoever takes it wipes it.
  static std::string Password(size_t Padding = 0, bool PadFirst = false) {
    std::string text;
    text.reserve(gFormSizes[0] + Padding);
    if (PadFirst) text.append(Padding, 'x');
    text.append(gForms[0], gFormSizes[0]);
    if (!PadFirst) text.append(Padding, 'x');
    return text;
  }
  static std::string_view PasswordView() { return {gForms[0], gFormSizes[0]}; }

  // Runs Step with the scan on; the number of our blocks freed holding the password.
  static int UnwipedBlocksOf(const std::function<void()>& Step) {
    gOurs = 0;
    gScanning = true;
    Step();
    gScanning = false;
    return gOurs.load();
  }
};

// The scan sees a copy that is dropped as it is: what the other tests rely on.
TEST_F(FreedMemory, AnUnwipedCopyIsFound) {
  EXPECT_EQ(UnwipedBlocksOf([] { std::string dropped = Password(); }), 1);
}

TEST_F(FreedMemory, SecretsWipeWhatTheyLeaveBehind) {
  // Growing one character at a time reallocates several times; moves hand buffers around.
  EXPECT_EQ(UnwipedBlocksOf([] {
              std::string input = Password(1000);
              TWipeOnExit<char> wipeInput(input);
              TSecret grown;
              for (char c : input) grown.Append(c);
              TSecret moved(std::move(grown));
              TSecret assigned;
              assigned = std::move(moved);
              std::string taken = Password();
              assigned.Assign(taken);
              EXPECT_EQ(assigned.Text(), PasswordView());
            }),
            0);
}

TEST_F(FreedMemory, APasswordFileIsReadWithoutLeavingCopies) {
  WriteText("pw", Password() + std::string(3000, 'y') + "\nnext line\n");
  EXPECT_EQ(UnwipedBlocksOf([this] {
              TSecret line = cli::ReadPasswordFile(Path("pw"));
              EXPECT_EQ(line.Text().size(), gFormSizes[0] + 3000);
            }),
            0);
}

TEST_F(FreedMemory, TheArchiveWipesItsPasswordWhenReplacedAndWhenItGoes) {
  EXPECT_EQ(UnwipedBlocksOf([this] {
              auto archive = ClassOf<TVaz7zCompressArchive>().Create(Path("a.7z"), 0, false);
              archive->SetPassword(Password(100));
              archive->SetPassword("");
              archive->SetPassword(Password());
              archive->SetOnOpenPassword([](TVazCompressionArchive*, std::string& Text) {
                Text.assign(gForms[0], gFormSizes[0]);
                return true;
              });
              EXPECT_TRUE(archive->QueryOpenPassword());
              EXPECT_EQ(archive->Password(), PasswordView());
            }),
            0);
  // A shorter answer written over a longer password leaves the longer one's tail beyond the
  // new end, where the string no longer looks.
  EXPECT_EQ(UnwipedBlocksOf([this] {
              auto archive = ClassOf<TVaz7zCompressArchive>().Create(Path("b.7z"), 0, false);
              archive->SetPassword(Password(40, true));
              archive->SetOnOpenPassword([](TVazCompressionArchive*, std::string& Text) {
                Text = "short";
                return true;
              });
              EXPECT_TRUE(archive->QueryOpenPassword());
              EXPECT_EQ(archive->Password(), "short");
            }),
            0);
}

TEST_F(FreedMemory, TheLibrarysAnswerLeavesNoWideCopy) {
  EXPECT_EQ(UnwipedBlocksOf([] {
              BSTR answer = AllocSecretBStr(PasswordView());
              EXPECT_EQ(SevenzipFunctions().SysStringLen(answer), gFormSizes[0]);
              SevenzipFunctions().SysFreeString(answer);  // the library's copy: its own to free
            }),
            0);
}

// The whole round through the library: written with the password, read back through the
// open-password event, extracted.
TEST_F(FreedMemory, AnEncryptedRoundTripLeavesNoCopyOfOurs) {
  WriteText("src/a.txt", std::string(5000, 'a'));
  gLibrarys = 0;
  EXPECT_EQ(UnwipedBlocksOf([this] {
              {
                auto archive = ClassOf<TVaz7zCompressArchive>().Create(Path("e.7z"), 0, false);
                archive->SetPassword(Password());
                Supports<IVazArchiveEncryptHeader>(*archive)->SetEncryptHeader(true);
                archive->AddFile("a.txt", Path("src/a.txt"));
                archive->Compress();
              }
              auto archive = ClassOf<TVaz7zDecompressArchive>().Create(Path("e.7z"), 0, false);
              archive->SetOnOpenPassword([](TVazCompressionArchive*, std::string& Text) {
                Text.assign(gForms[0], gFormSizes[0]);
                return true;
              });
              archive->ListFiles();
              archive->ExtractAll(Path("out"), true);
            }),
            0);
  EXPECT_EQ(TempFolderTest::ReadText("out/a.txt"), std::string(5000, 'a'));
  // Not an assertion: what the library does with its own copies is its business.
  RecordProperty("LibraryBlocksWithThePassword", gLibrarys.load());
}

}  // namespace
}  // namespace vaz::test
