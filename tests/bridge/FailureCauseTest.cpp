// A failure inside the library's call keeps its cause: a file that refuses the engine in the
// middle of Compress or ExtractAll reaches the caller as that file's own error, with its name
// and errno, not as an error rebuilt from the library's result code ("Catastrophic failure");
// and an exception the user's event throws comes back as it was thrown.
#include "BridgeTestSupport.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <functional>
#include <memory>
#include <set>
#include <sstream>
#include <stdexcept>
#include <typeinfo>

#include "OrdinaryUser.h"
#include <vazarchive/formats/FormatCatalogue.h>
#include <vazarchive/formats/OptionInterfaces.h>
#include <vazarchive/model/Errors.h>
#include <vazarchive/platform/Errors.h>
#include <vazarchive/platform/Stream.h>

namespace vaz::test {
namespace {

class FailureCause : public BridgeTest {
 public:
  void SetUp() override {
    BridgeTest::SetUp();
    // The operations run as an ordinary user, who must reach and write the test folder.
    ::chmod(Dir.c_str(), 0777);
  }
  // Made by the test's own user; Mode as the ordinary user meets it.
  void Folder(const std::string& Name, mode_t Mode) const {
    std::filesystem::create_directories(FsPath(Path(Name)));
    ::chmod(Path(Name).c_str(), Mode);
  }
  void File(const std::string& Name, const std::string& Text, mode_t Mode) const {
    WriteText(Name, Text);
    ::chmod(Path(Name).c_str(), Mode);
  }
  // A 7z archive of a.txt and b.txt (named so, without their folder), written by the `7z` command.
  void PeerArchive(const std::string& Name) const {
    File("src/a.txt", Content(20000, 1), 0644);
    File("src/b.txt", Content(20000, 2), 0644);
    ASSERT_EQ(Peer("a -bd " + Name + " ./src/a.txt ./src/b.txt").ExitCode, 0);
    ::chmod(Path(Name).c_str(), 0644);
  }
};

struct TCauseCase {
  const char* Name;
  // As the test's own user: the files.
  std::function<void(FailureCause&)> Prepare;
  // As the ordinary user: the operation, which fails.
  std::function<void(FailureCause&)> Run;
  // The file the error names, below the test folder (a temporary name may follow).
  const char* File;
  // The files that must be there afterwards, below the test folder; nothing else new.
  std::vector<std::string> Left;
};

// Name is a mask of volume names when VolumeSize is above 0.
std::unique_ptr<TVazCompressArchive> Writer(FailureCause& T, const std::string& Name, int64_t VolumeSize = 0) {
  auto archive = ClassOf<TVaz7zCompressArchive>().Create(T.Path(Name), VolumeSize, VolumeSize > 0);
  if (VolumeSize > 0) Supports<IVazArchiveCompressionLevel>(*archive)->SetCompressionLevel(0);
  return archive;
}

const TCauseCase kCauseCases[] = {
    {"CompressOfAnUnreadableItemFile",
     [](FailureCause& T) {
       T.File("src/a.txt", "readable", 0644);
       T.File("src/secret.txt", "not for others", 0600);
     },
     [](FailureCause& T) {
       auto archive = Writer(T, "a.7z");
       archive->AddFile("a.txt", T.Path("src/a.txt"));
       archive->AddFile("secret.txt", T.Path("src/secret.txt"));
       archive->Compress();
     },
     "src/secret.txt", {"src/a.txt", "src/secret.txt"}},
    // The second volume goes to a folder of its own, which refuses it: the first one, written
    // already, goes too.
    {"CompressIntoAVolumeOfAFolderThatCannotBeWritten",
     [](FailureCause& T) {
       T.File("src/big.bin", FailureCause::Content(60000, 3), 0644);
       T.Folder("closed", 0555);
     },
     [](FailureCause& T) {
       auto archive = Writer(T, "data.7z.%.3d", 16 * 1024);
       archive->SetOnVolume([&T](TVazCompressionArchive*, int32_t Index, std::string& FileName, TStream*&, bool&) {
         if (Index == 1) FileName = T.Path("closed/data.7z.002");
       });
       archive->AddFile("big.bin", T.Path("src/big.bin"));
       archive->Compress();
     },
     "closed/data.7z.002", {"src/big.bin", "closed"}},
    // The stream the user's event hands out for the second item cannot be made.
    {"ExtractAllIntoAStreamThatCannotBeMade",
     [](FailureCause& T) {
       T.PeerArchive("a.7z");
       T.Folder("out", 0777);
       T.Folder("closed", 0555);
     },
     [](FailureCause& T) {
       auto archive = ClassOf<TVaz7zDecompressArchive>().Create(T.Path("a.7z"), 0, false);
       archive->ListFiles();
       std::unique_ptr<TStream> made;
       archive->SetOnExtract([&](TVazCompressionArchive* Sender, int32_t Index, std::string& FileName, TStream*& Stream,
                                 bool& OwnsStream) {
         if (Sender->Items(Index).PackedName() != "b.txt") return true;
         made = std::make_unique<TFileStream>(T.Path("closed/b.txt"), TFileMode::fmCreate);
         Stream = made.get();
         OwnsStream = false;
         return true;
       });
       archive->ExtractAll(T.Path("out"), true);
     },
     "closed/b.txt", {"a.7z", "src/a.txt", "src/b.txt", "out/a.txt", "closed"}},
    // Every item is refused its file; the first one names it.
    {"ExtractAllIntoAFolderThatCannotBeWritten",
     [](FailureCause& T) {
       T.PeerArchive("a.7z");
       T.Folder("closed", 0555);
     },
     [](FailureCause& T) {
       auto archive = ClassOf<TVaz7zDecompressArchive>().Create(T.Path("a.7z"), 0, false);
       archive->ListFiles();
       archive->ExtractAll(T.Path("closed"), true);
     },
     "closed/a.txt", {"a.7z", "src/a.txt", "src/b.txt", "closed"}},
};

// The errno, the file and the message of the error, one a line.
template <class E>
int Report(const E& Error) {
  std::printf("%d\n%s\n%s\n", Error.ErrorCode(), Error.FileName().c_str(), Error.what());
  return 0;
}

class FailureCauseCase : public FailureCause, public ::testing::WithParamInterface<TCauseCase> {};

// Every file and folder below the test folder, by its relative name.
std::set<std::string> Below(const std::string& Folder) {
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(FsPath(Folder)))
    names.insert(EngineText(std::filesystem::relative(entry.path(), FsPath(Folder))));
  return names;
}

TEST_P(FailureCauseCase, ReachesTheCallerWithTheFileAndItsErrno) {
  const TCauseCase& c = GetParam();
  c.Prepare(*this);
  // The child answers one line: the error's class, its errno, its file and its message.
  const TCommandResult run = RunAsOrdinaryUser([&] {
    try {
      c.Run(*this);
      std::printf("nothing raised\n");
      return 1;
    } catch (const EStreamError& e) {
      return Report(e);
    } catch (const EVazCompressionWriteError& e) {
      return Report(e);
    } catch (const std::exception& e) {
      std::printf("%s: %s\n", typeid(e).name(), e.what());
      return 2;
    }
  });
  ASSERT_EQ(run.ExitCode, 0) << run.Output;
  std::istringstream lines(run.Output);
  std::string code, file, message;
  std::getline(lines, code);
  std::getline(lines, file);
  std::getline(lines, message);
  EXPECT_EQ(code, std::to_string(EACCES)) << run.Output;
  EXPECT_EQ(file.rfind(Path(c.File), 0), 0u) << run.Output;
  // The message names the file (an extracted item by its name in the archive).
  EXPECT_NE(message.find(std::filesystem::path(c.File).filename().string()), std::string::npos) << run.Output;
  EXPECT_NE(message.find(SysErrorMessage(EACCES)), std::string::npos) << run.Output;
  // Nothing half written stays: no archive, no volume, no temporary file, no partial item.
  std::set<std::string> expected(c.Left.begin(), c.Left.end());
  for (const std::string& name : c.Left)
    for (size_t slash = name.find('/'); slash != std::string::npos; slash = name.find('/', slash + 1))
      expected.insert(name.substr(0, slash));
  EXPECT_EQ(Below(Dir), expected);
}

INSTANTIATE_TEST_SUITE_P(Files, FailureCauseCase, ::testing::ValuesIn(kCauseCases),
                         [](const auto& info) { return std::string(info.param.Name); });

// The user's own failure, thrown from an event on whatever thread the library called it.
struct TUserFailure : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Extracts Reader on Workers handlers with an OnExtract that throws for the item Refused.
void ExtractRefusing(FailureCause& T, std::unique_ptr<TVazDecompressArchive> Reader, uint32_t Workers,
                     const std::string& Refused) {
  Reader->ListFiles();
  Reader->SetExtractionWorkers(Workers);
  Reader->SetOnExtract([Refused](TVazCompressionArchive* Sender, int32_t Index, std::string&, TStream*&, bool&) -> bool {
    if (Sender->Items(Index).PackedName() == Refused) throw TUserFailure(Refused + " is not wanted");
    return true;
  });
  Reader->ExtractAll(T.Path("out"), true);
}

struct TEventCase {
  const char* Name;
  std::function<void(FailureCause&)> Run;
};

const TEventCase kEventCases[] = {
    // 7z writes on threads of the library's own.
    {"OnProgressOfACompress",
     [](FailureCause& T) {
       T.WriteText("src/big.bin", FailureCause::Content(4 << 20, 5));
       auto archive = Writer(T, "a.7z");
       archive->AddFile("big.bin", T.Path("src/big.bin"));
       archive->SetOnProgress([](TVazCompressionArchive*, int64_t Value, int64_t) {
         if (Value > 0) throw TUserFailure("stopped by the progress handler");
       });
       archive->Compress();
     }},
    {"OnOpenPasswordOfAListing",
     [](FailureCause& T) {
       T.WriteText("src/a.txt", "secret");
       auto writer = Writer(T, "e.7z");
       writer->SetPassword("pw");
       Supports<IVazArchiveEncryptHeader>(*writer)->SetEncryptHeader(true);
       writer->AddFile("a.txt", T.Path("src/a.txt"));
       writer->Compress();
       auto reader = ClassOf<TVaz7zDecompressArchive>().Create(T.Path("e.7z"), 0, false);
       reader->SetOnOpenPassword([](TVazCompressionArchive*, std::string&) -> bool {
         throw TUserFailure("no password to give");
       });
       reader->ListFiles();
     }},
    {"OnExtractOnOneHandler",
     [](FailureCause& T) {
       T.PeerArchive("a.7z");
       ExtractRefusing(T, ClassOf<TVaz7zDecompressArchive>().Create(T.Path("a.7z"), 0, false), 1, "b.txt");
     }},
    {"OnExtractOnSeveralHandlers",
     [](FailureCause& T) {
       for (int i = 0; i < 40; ++i) T.WriteText("src/f" + std::to_string(i), FailureCause::Content(64 * 1024, i));
       ASSERT_EQ(T.Peer("a -bd -tzip a.zip ./src").ExitCode, 0);
       ExtractRefusing(T, ClassOf<TVazZipDecompressArchive>().Create(T.Path("a.zip"), 0, false), 4, "src/f30");
     }},
};

class UserEventFailure : public FailureCause, public ::testing::WithParamInterface<TEventCase> {};

TEST_P(UserEventFailure, ComesBackAsItWasThrown) {
  try {
    GetParam().Run(*this);
    FAIL() << "nothing raised";
  } catch (const TUserFailure&) {
    // Its own type and its own words.
  } catch (const std::exception& e) {
    FAIL() << typeid(e).name() << ": " << e.what();
  }
  EXPECT_TRUE(TmpFiles().empty());
}

INSTANTIATE_TEST_SUITE_P(Events, UserEventFailure, ::testing::ValuesIn(kEventCases),
                         [](const auto& info) { return std::string(info.param.Name); });

}  // namespace
}  // namespace vaz::test
