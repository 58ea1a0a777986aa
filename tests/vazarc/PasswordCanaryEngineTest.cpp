// The engine in process, with a password made up for this run: written, updated, tested
// (answered through OnOpenPassword), extracted, and failed with a wrong password, a missing
// input and a damaged archive. No raised error may carry the password, and no file may hold it
// in the clear, the archive included.
#include <functional>
#include <memory>

#include "PasswordCanary.h"
#include "TempFolder.h"
#include <vazarchive/formats/FormatCatalogue.h>
#include <vazarchive/formats/OptionInterfaces.h>
#include <vazarchive/model/Errors.h>
#include <vazarchive/platform/Stream.h>

namespace vaz::test {
namespace {

struct TEngineCase {
  const char* Name;
  const char* Archive;
  std::function<std::unique_ptr<TVazCompressionArchive>(const std::string&)> Create;
  std::function<std::unique_ptr<TVazUpdateArchive>(const std::string&)> Update;
  std::function<std::unique_ptr<TVazDecompressArchive>(const std::string&)> Read;
  std::function<void(TVazCompressionArchive&)> Encrypt;
};

template <class T>
std::unique_ptr<T> Make(const std::string& FileName) {
  return ClassOf<T>().Create(FileName, 0, false);
}

const TEngineCase kCases[] = {
    {"SevenZipEncryptedNames", "e.7z", Make<TVaz7zCompressArchive>, Make<TVaz7zUpdateArchive>,
     Make<TVaz7zDecompressArchive>,
     [](TVazCompressionArchive& a) { Supports<IVazArchiveEncryptHeader>(a)->SetEncryptHeader(true); }},
    {"ZipAes256", "e.zip", Make<TVazZipCompressArchive>, Make<TVazZipUpdateArchive>, Make<TVazZipDecompressArchive>,
     [](TVazCompressionArchive& a) { Supports<IVazArchiveEncryptionMethod>(a)->SetEncryptionMethod(emAES256); }},
};

class PasswordCanaryEngine : public TempFolderTest, public ::testing::WithParamInterface<TEngineCase> {
 protected:
  // Runs Step; an error it raises is recorded and must not hold a password. Returns whether it
  // raised one.
  bool Raises(const char* What, const std::function<void()>& Step) {
    try {
      Step();
    } catch (const std::exception& e) {
      EXPECT_FALSE(Right.FoundIn(e.what())) << What << ": " << e.what();
      EXPECT_FALSE(Wrong.FoundIn(e.what())) << What << ": " << e.what();
      return true;
    }
    return false;
  }

  TCanary Right{"right"};
  TCanary Wrong{"wrong"};
};

TEST_P(PasswordCanaryEngine, ErrorsAndFilesHoldNoPassword) {
  const TEngineCase& c = GetParam();
  const std::string arc = Path(c.Archive);
  WriteText("src/a.txt", std::string(30000, 'a'));
  WriteText("src/b.txt", "b\n");
  WriteText("src/c.txt", "c\n");
  {
    auto archive = c.Create(arc);
    archive->SetPassword(Right.Text());
    c.Encrypt(*archive);
    auto& writer = dynamic_cast<TVazCompressArchive&>(*archive);
    writer.AddFile("a.txt", Path("src/a.txt"));
    writer.AddFile("b.txt", Path("src/b.txt"));
    writer.Compress();
  }
  {
    auto archive = c.Update(arc);
    archive->SetPassword(Right.Text());
    c.Encrypt(*archive);
    archive->ListFiles();
    archive->RemoveItem("b.txt");
    archive->AddFile("c.txt", Path("src/c.txt"));
    archive->Compress();
  }
  {
    // Tested in memory, the password given when the library asks.
    auto archive = c.Read(arc);
    archive->SetOnOpenPassword([&](TVazCompressionArchive*, std::string& Text) {
      Text = Right.Text();
      return true;
    });
    archive->ListFiles();
    ASSERT_EQ(archive->ItemCount(), 2);
    if (archive->Password().empty()) archive->SetPassword(Right.Text());  // names in the clear: not asked
    std::vector<std::unique_ptr<TMemoryStream>> sinks;
    archive->SetOnExtract([&](TVazCompressionArchive*, int32_t, std::string& FileName, TStream*& Stream, bool& Owns) {
      FileName.clear();
      sinks.push_back(std::make_unique<TMemoryStream>());
      Stream = sinks.back().get();
      Owns = false;
      return true;
    });
    archive->ExtractAll(Path("unused"), false);
    for (int32_t i = 0; i < archive->ItemCount(); ++i) EXPECT_EQ(archive->Items(i).OperationSuccess(), osOK);
  }
  {
    auto archive = c.Read(arc);
    archive->SetPassword(Right.Text());
    archive->ListFiles();
    archive->ExtractAll(Path("out"), true);
    EXPECT_EQ(FileBytes(Path("out/c.txt")), "c\n");
  }

  // Every failure raises an error, and none of them names a password.
  EXPECT_TRUE(Raises("wrong password", [&] {
    auto archive = c.Read(arc);
    archive->SetPassword(Wrong.Text());
    archive->ListFiles();
    archive->ExtractAll(Path("wrong-out"), true);
  }));
  EXPECT_TRUE(Raises("missing input", [&] {
    auto archive = c.Update(arc);
    archive->SetPassword(Right.Text());
    archive->ListFiles();
    archive->AddFile("missing.txt", Path("src/missing.txt"));
    archive->Compress();
  }));
  // A zip takes new items under another password without complaint; a 7z with encrypted names
  // cannot be opened.
  Raises("update with a wrong password", [&] {
    auto archive = c.Update(arc);
    archive->SetPassword(Wrong.Text());
    archive->ListFiles();
    archive->AddFile("b.txt", Path("src/b.txt"));
    archive->Compress();
  });
  std::string bytes = FileBytes(arc);
  for (size_t i = bytes.size() / 2; i < bytes.size() / 2 + 64 && i < bytes.size(); ++i) bytes[i] = static_cast<char>(~bytes[i]);
  WriteText("damaged", bytes);
  EXPECT_TRUE(Raises("damaged archive", [&] {
    auto archive = c.Read(Path("damaged"));
    archive->SetPassword(Right.Text());
    archive->ListFiles();
    archive->ExtractAll(Path("damaged-out"), true);
  }));
  Raises("missing archive", [&] {
    auto archive = c.Read(Path("absent"));
    archive->SetPassword(Right.Text());
    archive->ListFiles();
  });

  EXPECT_EQ(FilesHolding(Dir, {&Right, &Wrong}, {}), std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(Formats, PasswordCanaryEngine, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.Name); });

}  // namespace
}  // namespace vaz::test
