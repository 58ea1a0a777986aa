// Damaged archives of every format the engine writes: cut short at many places and with bytes
// changed, each is listed, tested and extracted through the reading classes (and the update
// class, which is also asked to add a file). Whatever the damage, the outcome is an error of
// the engine or a failed item, never a crash or a hang; what ends up on disk belongs to an
// item reported intact and holds that item's data.
//
// The cases of a format run in a child process with a deadline per case, so that a case that
// crashes or hangs is reported by its name and the rest of the format still runs.
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <functional>
#include <random>
#include <set>
#include <type_traits>

#include "BridgeTestSupport.h"
#include <vazarchive/bridge/SevenzipDecompressArchive.h>
#include <vazarchive/bridge/SevenzipUpdateArchive.h>
#include <vazarchive/model/Errors.h>
#include <vazarchive/platform/Errors.h>
#include "Interfaces.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

namespace vaz {

// The engine writes xz but has no reading class for it; this one reads through the same
// bridge with the library's xz handler, so that damaged xz streams are tried too.
class TCorruptXzReader final : public TVazSevenzipDecompressArchive {
  VAZ_ARCHIVE_CLASS(TCorruptXzReader)
};
VAZ_DEFINE_ARCHIVE_CLASS(TCorruptXzReader, TVazSevenzipDecompressArchive,
                         [](TVazArchiveClassInfo& c) { c.ArchiveCLSID = SevenzipFormatClassId(0x0C); })

namespace test {
namespace {

using TWriterFactory = std::function<std::unique_ptr<TVazCompressArchive>(const std::string&)>;
using TReaderFactory = std::function<std::unique_ptr<TVazDecompressArchive>(const std::string&)>;
using TUpdaterFactory = std::function<std::unique_ptr<TVazUpdateArchive>(const std::string&)>;

template <class T, class R>
std::function<std::unique_ptr<R>(const std::string&)> Factory() {
  return [](const std::string& FileName) -> std::unique_ptr<R> { return ClassOf<T>().Create(FileName, 0, false); };
}

struct TCorruptFormat {
  const char* Name;
  const char* FileName;
  // 0: the tree of OriginalFiles; else one file of that many bytes (a single-stream format).
  size_t SingleFileSize;
  // Whether the format checks the data of each item (a CRC or hash), so that changed data
  // cannot come out as an intact item. Tar keeps no such check: a changed byte in a file's
  // data is that file's data.
  bool ChecksData;
  TWriterFactory Writer;
  TReaderFactory Reader;
  TUpdaterFactory Updater;  // empty where the format has no update class
  // Written with this password (and the headers encrypted too where asked) and read with it.
  const char* Password;
  bool EncryptHeader;
};

void PrintTo(const TCorruptFormat& Format, std::ostream* Out) { *Out << Format.Name; }

const std::map<std::string, std::string>& OriginalFiles() {
  static const std::map<std::string, std::string> files{{"a.txt", BridgeTest::Content(3000, 11)},
                                                        {"empty.txt", ""},
                                                        {"dir/b.txt", BridgeTest::Content(6000, 12)},
                                                        {"dir/c.txt", BridgeTest::Content(300, 13)}};
  return files;
}
std::string SingleFile(size_t Size) { return BridgeTest::Content(Size, 11); }

// One damaged copy of the archive.
struct TDamage {
  std::string Name;
  std::string Bytes;
  // How many bytes differ from the intact archive (0 for a cut): data of a format without
  // checks may differ from the original in at most that many places.
  size_t Changed = 0;
};

// Every place for a small archive; else the first and last 64 bytes (where signatures,
// headers and trailers sit) at a few places and the rest spread evenly.
std::vector<size_t> CutOffsets(size_t Size) {
  std::set<size_t> offsets;
  if (Size <= 160) {
    for (size_t i = 0; i < Size; ++i) offsets.insert(i);
  } else {
    for (size_t d : {0, 1, 2, 3, 4, 6, 8, 12, 16, 24, 32, 48, 64}) {
      offsets.insert(d);
      offsets.insert(Size - 1 - d);
    }
    for (size_t k = 1; k <= 16; ++k) offsets.insert(64 + (Size - 128) * k / 17);
  }
  return {offsets.begin(), offsets.end()};
}

std::vector<TDamage> Damages(const std::string& Intact) {
  std::vector<TDamage> damages;
  damages.push_back({"intact", Intact, 0});
  for (size_t at : CutOffsets(Intact.size()))
    damages.push_back({"cut at " + std::to_string(at), Intact.substr(0, at), 0});

  std::mt19937 random(20261221u);
  for (int i = 0; i < 40; ++i) {
    const size_t at = random() % Intact.size();
    const auto mask = static_cast<char>(1 + random() % 255);
    std::string bytes = Intact;
    bytes[at] = static_cast<char>(bytes[at] ^ mask);
    damages.push_back({"byte " + std::to_string(at) + " xor " + std::to_string(static_cast<uint8_t>(mask)),
                       std::move(bytes), 1});
  }

  auto overwrite = [&](const std::string& Name, size_t At, std::string Block) {
    At = std::min(At, Intact.size() - std::min(Intact.size(), Block.size()));
    Block.resize(std::min(Block.size(), Intact.size() - At));
    std::string bytes = Intact;
    bytes.replace(At, Block.size(), Block);
    damages.push_back({Name + " at " + std::to_string(At), std::move(bytes), Block.size()});
  };
  std::string noise(32, '\0');
  for (char& c : noise) c = static_cast<char>(random());
  overwrite("16 zero bytes", Intact.size() / 2, std::string(16, '\0'));
  overwrite("16 bytes 0xFF", Intact.size() - 16, std::string(16, '\xFF'));
  overwrite("32 random bytes", random() % Intact.size(), noise);
  overwrite("8 zero bytes", 8, std::string(8, '\0'));
  overwrite("the first 64 bytes", Intact.size() / 3, Intact.substr(0, 64));
  return damages;
}

// The child's report to the parent, one line per message: "C <index>" when a case starts,
// "F <text>" for a broken promise, "D" when all cases are done.
class TReport {
 public:
  explicit TReport(int Fd) : FFd(Fd) {}
  void Line(const std::string& Text) const {
    std::string line = Text;
    std::replace(line.begin(), line.end(), '\n', ' ');
    line += '\n';
    for (size_t done = 0; done < line.size();) {
      const ssize_t n = write(FFd, line.data() + done, line.size() - done);
      if (n <= 0) return;
      done += static_cast<size_t>(n);
    }
  }
  void Fail(const std::string& Text) const { Line("F " + Text); }

 private:
  int FFd;
};

// Runs Step and reports anything it raises that is not an error of the engine. True when it
// ended without an error.
bool Attempt(const TReport& Report, const std::string& What, const std::function<void()>& Step) {
  try {
    Step();
    return true;
  } catch (const EVazCompressionError&) {
  } catch (const EOleException&) {
  } catch (const EStreamError&) {
  } catch (const std::exception& e) {
    Report.Fail(What + " raised an error of no engine type: " + typeid(e).name() + ": " + e.what());
  } catch (...) {
    Report.Fail(What + " raised something that is not an exception");
  }
  return false;
}

// How long one case may take before it counts as hanging (generous: sanitizer builds are
// several times slower than a plain build).
constexpr int kCaseDeadlineMs = 60000;

using TCaseRunner = std::function<void(size_t Index, const TReport& Report)>;

[[noreturn]] void RunChild(const TCaseRunner& Run, size_t First, size_t Count, int Fd) {
  const TReport report(Fd);
  for (size_t i = First; i < Count; ++i) {
    report.Line("C " + std::to_string(i));
    Run(i, report);
#if defined(__SANITIZE_ADDRESS__)
    // After each case, so that a leak is told with the case that made it.
    if (__lsan_do_recoverable_leak_check() != 0) report.Fail("memory leaked (see the sanitizer's report)");
#endif
  }
  report.Line("D");
  _exit(0);
}

// Runs the cases from First in a child; returns the index of the case that crashed or hung
// (reported), or the count when all ran.
size_t RunCasesFrom(const std::string& Label, const std::vector<std::string>& Names, const TCaseRunner& Run,
                    size_t First) {
  const size_t count = Names.size();
  int fds[2];
  if (pipe(fds) != 0) {
    ADD_FAILURE() << "pipe: " << std::strerror(errno);
    return count;
  }
  std::fflush(nullptr);
  const pid_t child = fork();
  if (child == 0) {
    close(fds[0]);
    RunChild(Run, First, count, fds[1]);
  }
  close(fds[1]);
  if (child < 0) {
    close(fds[0]);
    ADD_FAILURE() << "fork: " << std::strerror(errno);
    return count;
  }
  size_t current = First;
  bool done = false, hung = false;
  std::string pending;
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kCaseDeadlineMs);
  for (;;) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    pollfd p{fds[0], POLLIN, 0};
    const int ready = left.count() > 0 ? poll(&p, 1, static_cast<int>(left.count())) : 0;
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) {
      hung = true;
      break;
    }
    char buffer[4096];
    const ssize_t n = read(fds[0], buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    pending.append(buffer, static_cast<size_t>(n));
    for (size_t end; (end = pending.find('\n')) != std::string::npos; pending.erase(0, end + 1)) {
      const std::string line = pending.substr(0, end);
      if (line.rfind("C ", 0) == 0) {
        current = std::stoul(line.substr(2));
        deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kCaseDeadlineMs);
      } else if (line.rfind("F ", 0) == 0) {
        ADD_FAILURE() << Label << ", " << Names[current] << ": " << line.substr(2);
      } else if (line == "D") {
        done = true;
      }
    }
  }
  close(fds[0]);
  if (hung) kill(child, SIGKILL);
  int status = 0;
  waitpid(child, &status, 0);
  if (done && WIFEXITED(status) && WEXITSTATUS(status) == 0) return count;
  if (hung)
    ADD_FAILURE() << Label << ", " << Names[current] << ": no end after " << kCaseDeadlineMs << " ms";
  else
    ADD_FAILURE() << Label << ", " << Names[current] << ": the process ended "
                  << (WIFSIGNALED(status) ? "by signal " + std::to_string(WTERMSIG(status))
                                          : "with exit code " + std::to_string(WEXITSTATUS(status)));
  return current;
}

// Every case, each child going on after the case that ended the one before.
void RunIsolated(const std::string& Label, const std::vector<std::string>& Names, const TCaseRunner& Run) {
  for (size_t next = 0; next < Names.size();) next = RunCasesFrom(Label, Names, Run, next) + 1;
}

class CorruptInput : public BridgeTest, public ::testing::WithParamInterface<TCorruptFormat> {
 protected:
  template <class A>
  std::unique_ptr<A> WithPassword(std::unique_ptr<A> Archive) const {
    if (GetParam().Password) Archive->SetPassword(GetParam().Password);
    return Archive;
  }

  void MakeIntactArchive() {
    const TCorruptFormat& f = GetParam();
    for (const auto& [name, data] : OriginalFiles()) WriteText("src/" + name, data);
    auto writer = WithPassword(f.Writer(Path(f.FileName)));
    if (f.EncryptHeader) Supports<IVazArchiveEncryptHeader>(*writer)->SetEncryptHeader(true);
    if (f.SingleFileSize == 0) {
      for (const char* name : {"a.txt", "empty.txt"}) writer->AddFile(name, Path("src/") + name);
      writer->AddDirectory("dir", Path("src/dir"), false, false);
      for (const char* name : {"dir/b.txt", "dir/c.txt"}) writer->AddFile(name, Path("src/") + name);
    } else {
      WriteText("src/a.txt", SingleFile(f.SingleFileSize));
      writer->AddFile("a.txt", Path("src/a.txt"));
    }
    writer->Compress();
    FIntact = ReadFile(Path(f.FileName));
  }

  // Whether Data may be what an item of that name holds, after Changed bytes of the archive
  // were changed. A name that is not an original one was changed itself; its data must still
  // be some original file's.
  bool Plausible(const std::string& Name, const std::string& Data, size_t Changed) const {
    const TCorruptFormat& f = GetParam();
    std::vector<const std::string*> candidates;
    const auto& originals = OriginalFiles();
    const std::string single = SingleFile(f.SingleFileSize);
    if (f.SingleFileSize != 0) {
      candidates.push_back(&single);
    } else if (originals.count(Name)) {
      candidates.push_back(&originals.at(Name));
    } else {
      for (const auto& entry : originals) candidates.push_back(&entry.second);
    }
    for (const std::string* original : candidates) {
      if (Data == *original) return true;
      if (f.ChecksData || Changed == 0 || Data.size() != original->size()) continue;
      size_t differing = 0;
      for (size_t i = 0; i < Data.size(); ++i) differing += Data[i] != (*original)[i];
      if (differing <= Changed) return true;
    }
    return false;
  }

  // An extraction that ended without an error found every file item it gave a target intact:
  // none may be left without an outcome. (An item whose name gives no target is skipped
  // unasked; a directory exists once its target is made, and the library may skip one it gets
  // no stream for, as the wim handler does with the folder it adds for orphaned data.)
  template <class A>
  void RequireOutcomes(A& Archive, const std::set<int32_t>& Given, const TReport& Report, const std::string& What) {
    for (int32_t i : Given)
      if (i >= 0 && i < Archive.ItemCount() && !Archive.Items(i).Directory() &&
          Archive.Items(i).OperationSuccess() != osOK)
        Report.Fail(What + " ended without an error, yet item " + std::to_string(i) + " has the outcome " +
                    std::to_string(Archive.Items(i).OperationSuccess()));
  }

  // Tests every listed item into memory: each reported intact holds plausible data.
  template <class A>
  void TestItems(A& Archive, const TDamage& Damage, const TReport& Report, const std::string& Who) {
    const int32_t count = Archive.ItemCount();
    std::vector<std::unique_ptr<TMemoryStream>> sinks;
    for (int32_t i = 0; i < count; ++i) sinks.push_back(std::make_unique<TMemoryStream>());
    std::set<int32_t> given;
    Archive.SetOnExtract([&](TVazCompressionArchive*, int32_t Index, std::string& FileName, TStream*& Stream,
                             bool& OwnsStream) {
      if (Index < 0 || Index >= count) return false;
      given.insert(Index);
      FileName.clear();
      Stream = sinks[static_cast<size_t>(Index)].get();
      OwnsStream = false;
      return true;
    });
    // Outcomes stay on the items until the caller clears them.
    Archive.ClearOperationSuccess();
    const bool tested = Attempt(Report, Who + " test", [&] { Archive.ExtractAll(Path("unused"), false); });
    Archive.SetOnExtract(nullptr);
    if (tested) RequireOutcomes(Archive, given, Report, Who + " test");
    for (int32_t i = 0; i < count; ++i) {
      TVazCompressionItem& item = Archive.Items(i);
      // A stream handed in stays with the item; the sinks go when this test ends.
      item.SetStream(nullptr);
      if (item.OperationSuccess() != osOK || item.Directory()) continue;
      TMemoryStream& sink = *sinks[static_cast<size_t>(i)];
      const std::string data(reinterpret_cast<const char*>(sink.Memory()), static_cast<size_t>(sink.GetSize()));
      if (!Plausible(item.PackedName(), data, Damage.Changed))
        Report.Fail(Who + " test: item '" + item.PackedName() + "' reported intact with other data (" +
                    std::to_string(data.size()) + " bytes)");
    }
    if (Exists("unused")) Report.Fail(Who + " test created files on disk");
  }

  // Extracts every listed item below Folder: each file there belongs to an item reported
  // intact and holds plausible data. With the intact archive, every original comes out.
  template <class A>
  void ExtractItems(A& Archive, const TDamage& Damage, const TReport& Report, const std::string& Who,
                    const std::string& Folder, int32_t Only = -1) {
    std::map<std::string, int32_t> itemOfTarget;
    std::set<int32_t> given;
    Archive.SetOnExtract([&](TVazCompressionArchive*, int32_t Index, std::string& FileName, TStream*&, bool&) {
      itemOfTarget[FileName] = Index;
      given.insert(Index);
      return true;
    });
    Archive.ClearOperationSuccess();
    const bool extracted = Attempt(Report, Who + " extract", [&] {
      if (Only < 0) {
        Archive.ExtractAll(Path(Folder), true);
        return;
      }
      Archive.UnselectAll();
      Archive.Items(Only).SetSelected(true);
      Archive.ExtractSelected(Path(Folder), true);
    });
    Archive.SetOnExtract(nullptr);
    if (extracted) RequireOutcomes(Archive, given, Report, Who + " extract");
    if (!std::filesystem::exists(Path(Folder))) return;
    std::error_code walkError;
    for (auto it = std::filesystem::recursive_directory_iterator(Path(Folder), walkError);
         it != std::filesystem::recursive_directory_iterator(); it.increment(walkError)) {
      if (walkError) break;
      if (it->is_directory() && !it->is_symlink()) continue;
      const std::string full = it->path().string();
      const std::string shown = std::filesystem::relative(it->path(), Path(Folder)).string();
      const auto found = itemOfTarget.find(full);
      if (found == itemOfTarget.end() || found->second < 0 || found->second >= Archive.ItemCount()) {
        Report.Fail(Who + " extract left '" + shown + "', which belongs to no item it extracted");
        continue;
      }
      const TVazCompressionItem& item = Archive.Items(found->second);
      if (item.OperationSuccess() != osOK)
        Report.Fail(Who + " extract left '" + shown + "' of an item that failed (" +
                    std::to_string(item.OperationSuccess()) + ")");
      else if (!it->is_regular_file() || it->is_symlink())
        Report.Fail(Who + " extract made '" + shown + "', which is not a plain file");
      else if (!Plausible(item.PackedName(), ReadFile(full), Damage.Changed))
        Report.Fail(Who + " extract wrote '" + shown + "' with other data");
    }
    if (walkError) Report.Fail(Who + " extract: cannot walk the folder: " + walkError.message());
    if (Damage.Name == "intact") {
      if (!extracted) Report.Fail(Who + " extract of the intact archive failed");
      const auto files = FilesBelow(Folder);
      const size_t single = GetParam().SingleFileSize;
      std::map<std::string, std::string> expected = OriginalFiles();
      if (Only >= 0) {
        const TVazCompressionItem& item = Archive.Items(Only);
        expected.clear();
        if (!item.Directory()) expected[item.PackedName()] = OriginalFiles().at(item.PackedName());
      }
      if (single == 0 ? files != expected : files.size() != 1 || files.begin()->second != SingleFile(single))
        Report.Fail(Who + " extract of the intact archive did not give the original files");
    }
  }

  template <class A>
  void ReadBack(A& Archive, const TDamage& Damage, const TReport& Report, const std::string& Who,
                const std::string& Folder) {
    const bool listed = Attempt(Report, Who + " list", [&] { Archive.ListFiles(); });
    if (Damage.Name == "intact" && (!listed || Archive.ItemCount() == 0))
      Report.Fail(Who + " could not list the intact archive");
    TestItems(Archive, Damage, Report, Who);
    ExtractItems(Archive, Damage, Report, Who, Folder);
    // The last item alone: in a solid block the library decodes the ones before it unasked.
    if (Archive.ItemCount() > 1)
      ExtractItems(Archive, Damage, Report, Who + " (last item)", Folder + "-last", Archive.ItemCount() - 1);
  }

  // The update archive adds a file: either the new archive reads back with it, or the damaged
  // archive stays exactly as it was and nothing else is left in its folder.
  void UpdateWithNewFile(const TDamage& Damage, const TReport& Report) {
    const TCorruptFormat& f = GetParam();
    const std::string name = Path("upd/") + f.FileName;
    std::filesystem::remove_all(Path("upd"));
    WriteText(std::string("upd/") + f.FileName, Damage.Bytes);
    bool compressed = false;
    {
      auto updater = WithPassword(f.Updater(name));
      ReadBack(*updater, Damage, Report, "update archive", "uout");
      compressed = Attempt(Report, "update", [&] {
        updater->AddFile("new.txt", Path("src/a.txt"));
        updater->Compress();
      });
    }
    std::vector<std::string> left;
    for (const auto& entry : std::filesystem::directory_iterator(Path("upd")))
      if (entry.path().filename() != f.FileName) left.push_back(entry.path().filename().string());
    if (!left.empty()) Report.Fail("update left '" + left.front() + "' beside the archive");
    if (!compressed) {
      if (ReadFile(name) != Damage.Bytes) Report.Fail("a failed update changed the archive");
      return;
    }
    auto reader = WithPassword(f.Updater(name));
    bool found = false;
    Attempt(Report, "listing the updated archive", [&] {
      reader->ListFiles();
      for (int32_t i = 0; i < reader->ItemCount(); ++i) found = found || reader->Items(i).PackedName() == "new.txt";
    });
    if (!found) Report.Fail("the update reported success but the archive holds no new.txt");
  }

  // What the 7z command's test finds damaged is not passed as sound: opening or testing raises,
  // or an item fails.
  void RequireNotSoundWhereThePeerFails(const TReport& Report) {
    const TCorruptFormat& f = GetParam();
    const std::string name = Path("case/") + f.FileName;
    const std::string password = f.Password ? std::string(" -p") + Quote(f.Password) : " -p-";
    if (RunCommand("7z t" + password + " " + Quote(name) + " </dev/null").ExitCode == 0) return;
    auto reader = WithPassword(f.Reader(name));
    bool sound = false;
    try {
      reader->ListFiles();
      reader->SetOnExtract([](TVazCompressionArchive*, int32_t, std::string& FileName, TStream*& Stream,
                              bool& OwnsStream) {
        FileName.clear();
        Stream = new TMemoryStream();
        OwnsStream = true;
        return true;
      });
      reader->ExtractAll(Path("unused"), false);
      sound = true;
      for (int32_t i = 0; i < reader->ItemCount(); ++i)
        sound = sound && (reader->Items(i).Directory() || reader->Items(i).OperationSuccess() == osOK);
    } catch (const std::exception&) {
    }
    if (sound) Report.Fail("7z t finds it damaged, the engine tested it as sound");
  }

  // Where the handler offers the packed stream of an item (to read an archive nested in it),
  // each such stream is read to its end and sought in; only errors may come of it.
  void ReadNestedStreams(TVazDecompressArchive& Archive, const TReport& Report) {
    bool nested = false;
    if (!Attempt(Report, "asking for nested streams", [&] { nested = Archive.SupportsNestedArchive(); }) || !nested)
      return;
    for (int32_t i = 0; i < Archive.ItemCount(); ++i) {
      TVazCompressionItem& item = Archive.Items(i);
      if (item.Directory()) continue;
      Attempt(Report, "nested stream of item " + std::to_string(i), [&] {
        std::unique_ptr<TStream> stream = item.NestedArchiveStream();
        const int64_t size = stream->Seek(0, TSeekOrigin::soEnd);
        stream->Seek(0, TSeekOrigin::soBeginning);
        char buffer[4096];
        int64_t total = 0;
        for (int32_t n; (n = stream->Read(buffer, sizeof buffer)) > 0 && total <= size;) total += n;
        if (total > size)
          Report.Fail("nested stream of item " + std::to_string(i) + " gave more than its size " + std::to_string(size));
      });
    }
  }

  void RunCase(const TDamage& Damage, const TReport& Report) {
    const TCorruptFormat& f = GetParam();
    for (const char* folder : {"case", "out", "uout", "out-last", "uout-last", "unused"}) std::filesystem::remove_all(Path(folder));
    WriteText(std::string("case/") + f.FileName, Damage.Bytes);
    {
      auto reader = WithPassword(f.Reader(Path("case/") + f.FileName));
      ReadBack(*reader, Damage, Report, "decompress archive", "out");
      if (reader->ItemCount() > 0) ReadNestedStreams(*reader, Report);
    }
    if (ReadFile(Path("case/") + f.FileName) != Damage.Bytes) Report.Fail("reading changed the archive");
    RequireNotSoundWhereThePeerFails(Report);
    if (!f.Updater) return;
    if (f.SingleFileSize == 0) {
      UpdateWithNewFile(Damage, Report);
      return;
    }
    // A single-stream format holds one item; adding a second one is refused whatever the input.
    auto updater = WithPassword(f.Updater(Path("case/") + f.FileName));
    ReadBack(*updater, Damage, Report, "update archive", "uout");
  }

  std::string FIntact;
};

TEST_P(CorruptInput, GivesErrorsOnlyAndLeavesOnlyIntactItems) {
  MakeIntactArchive();
  ASSERT_FALSE(FIntact.empty());
  if (GetParam().Password) {
    auto reader = WithPassword(GetParam().Reader(Path(GetParam().FileName)));
    reader->ListFiles();
    for (int32_t i = 0; i < reader->ItemCount(); ++i) {
      const TVazCompressionItem& item = reader->Items(i);
      if (!item.Directory() && item.FileSize() > 0) {
        EXPECT_TRUE(item.Encrypted()) << item.PackedName();
      }
    }
  }
  const std::vector<TDamage> damages = Damages(FIntact);
  std::vector<std::string> names;
  for (const TDamage& damage : damages) names.push_back(damage.Name);
  RunIsolated(GetParam().Name, names, [&](size_t Index, const TReport& Report) { RunCase(damages[Index], Report); });
}

// One row: the classes that write, read and update (none: void) the format.
template <class TWriter, class TReader, class TUpdater = void>
TCorruptFormat Row(const char* Name, const char* FileName, size_t SingleFileSize, bool ChecksData,
                   const char* Password = nullptr, bool EncryptHeader = false) {
  TUpdaterFactory updater;
  if constexpr (!std::is_void_v<TUpdater>) updater = Factory<TUpdater, TVazUpdateArchive>();
  return {Name,     FileName, SingleFileSize, ChecksData, Factory<TWriter, TVazCompressArchive>(),
          Factory<TReader, TVazDecompressArchive>(), std::move(updater), Password, EncryptHeader};
}

// Every format a compress class writes, except Swfc, for which the library has no writer.
INSTANTIATE_TEST_SUITE_P(
    Formats, CorruptInput,
    ::testing::Values(
        Row<TVaz7zCompressArchive, TVaz7zDecompressArchive, TVaz7zUpdateArchive>("SevenZip", "t.7z", 0, true),
        Row<TVazZipCompressArchive, TVazZipDecompressArchive, TVazZipUpdateArchive>("Zip", "t.zip", 0, true),
        Row<TVaz7zCompressArchive, TVaz7zDecompressArchive, TVaz7zUpdateArchive>("EncryptedSevenZip", "t.7z", 0,
                                                                                 true, "secret", true),
        Row<TVazZipCompressArchive, TVazZipDecompressArchive, TVazZipUpdateArchive>("EncryptedZip", "t.zip", 0, true,
                                                                                    "secret"),
        Row<TVazTarCompressArchive, TVazTarDecompressArchive, TVazTarUpdateArchive>("Tar", "t.tar", 0, false),
        Row<TVazWimCompressArchive, TVazWimDecompressArchive>("Wim", "t.wim", 0, true),
        Row<TVazGZipCompressArchive, TVazGZipDecompressArchive, TVazGZipUpdateArchive>("GZip", "a.txt.gz", 3000, true),
        Row<TVazGZipCompressArchive, TVazGZipDecompressArchive, TVazGZipUpdateArchive>("TinyGZip", "a.txt.gz", 40,
                                                                                       true),
        Row<TVazBZ2CompressArchive, TVazBZ2DecompressArchive, TVazBZ2UpdateArchive>("BZip2", "a.txt.bz2", 3000, true),
        Row<TVazBZ2CompressArchive, TVazBZ2DecompressArchive, TVazBZ2UpdateArchive>("TinyBZip2", "a.txt.bz2", 40,
                                                                                    true),
        Row<TVazXzCompressArchive, TCorruptXzReader>("Xz", "a.txt.xz", 3000, true),
        Row<TVazXzCompressArchive, TCorruptXzReader>("TinyXz", "a.txt.xz", 40, true)),
    [](const auto& info) { return std::string(info.param.Name); });

// A 7z archive over numbered volumes, one of them missing, cut, grown, emptied or replaced,
// read by the decompress and the update class: errors only, and what is extracted is intact.
// Extra volumes past the last one are not read.
class CorruptVolumes : public BridgeTest {
 protected:
  static constexpr int64_t kVolumeSize = 16 * 1024;
  static constexpr const char* kMask = "data.7z.%.3d";

  static std::string VolumeName(int Number) {
    char name[32];
    std::snprintf(name, sizeof name, "data.7z.%03d", Number);
    return name;
  }

  template <class A>
  void ReadVolumes(bool Intact, const TReport& Report, const std::string& Who) {
    std::filesystem::remove_all(Path("out"));
    auto archive = ClassOf<A>().Create(Path(kMask), kVolumeSize, true);
    const bool listed = Attempt(Report, Who + " list", [&] { archive->ListFiles(); });
    const bool extracted = Attempt(Report, Who + " extract", [&] { archive->ExtractAll(Path("out"), true); });
    for (const auto& [name, data] : FilesBelow("out")) {
      int32_t item = -1;
      for (int32_t i = 0; i < archive->ItemCount(); ++i)
        if (archive->Items(i).PackedName() == name) item = i;
      if (item < 0 || archive->Items(item).OperationSuccess() != osOK)
        Report.Fail(Who + " extract left '" + name + "', which no intact item stands for");
      else if (data != ReadFile(Path("src/") + name))
        Report.Fail(Who + " extract wrote '" + name + "' with other data");
    }
    if (Intact && (!listed || !extracted || FilesBelow("out") != FilesBelow("src")))
      Report.Fail(Who + " did not read back the whole archive");
  }
};

TEST_F(CorruptVolumes, GiveErrorsOnlyAndLeaveOnlyIntactItems) {
  WriteText("src/a.bin", Content(50000, 3));
  WriteText("src/b.txt", Content(20000, 4));
  {
    auto archive = ClassOf<TVaz7zCompressArchive>().Create(Path(kMask), kVolumeSize, true);
    // Stored, so that the items spread over several volumes.
    Supports<IVazArchiveCompressionLevel>(*archive)->SetCompressionLevel(0);
    archive->AddFile("a.bin", Path("src/a.bin"));
    archive->AddFile("b.txt", Path("src/b.txt"));
    archive->Compress();
  }
  std::vector<std::string> volumes;
  for (int number = 1; Exists(VolumeName(number)); ++number) volumes.push_back(ReadFile(Path(VolumeName(number))));
  ASSERT_GE(volumes.size(), 4u);
  const int last = static_cast<int>(volumes.size());

  struct TVolumeDamage {
    std::string Name;
    int Volume;  // the volume it changes
    std::function<void(std::string& Bytes, bool& Present)> Change;
    bool Harmless = false;
  };
  const std::vector<TVolumeDamage> damages{
      {"intact", 1, [](std::string&, bool&) {}, true},
      {"first missing", 1, [](std::string&, bool& Present) { Present = false; }},
      {"second missing", 2, [](std::string&, bool& Present) { Present = false; }},
      {"last missing", last, [](std::string&, bool& Present) { Present = false; }},
      {"second cut", 2, [](std::string& Bytes, bool&) { Bytes.resize(1000); }},
      {"second empty", 2, [](std::string& Bytes, bool&) { Bytes.clear(); }},
      {"last cut", last, [](std::string& Bytes, bool&) { Bytes.resize(Bytes.size() / 2); }},
      {"second grown", 2, [](std::string& Bytes, bool&) { Bytes += "grown by eight"; }},
      {"third replaced", 3, [](std::string& Bytes, bool&) { Bytes = Content(Bytes.size(), 9); }},
      {"one past the last", last + 1, [](std::string& Bytes, bool& Present) {
         Bytes = "not a volume";
         Present = true;
       }, true},
  };
  std::vector<std::string> names;
  for (const TVolumeDamage& damage : damages) names.push_back(damage.Name);
  RunIsolated("7z volumes", names, [&](size_t Index, const TReport& Report) {
    const TVolumeDamage& damage = damages[Index];
    for (int number = 1; number <= last + 1; ++number) {
      std::string bytes = number <= last ? volumes[static_cast<size_t>(number - 1)] : std::string();
      bool present = number <= last;
      if (number == damage.Volume) damage.Change(bytes, present);
      std::filesystem::remove(Path(VolumeName(number)));
      if (present) WriteText(VolumeName(number), bytes);
    }
    ReadVolumes<TVaz7zDecompressArchive>(damage.Harmless, Report, "decompress archive");
    ReadVolumes<TVaz7zUpdateArchive>(damage.Harmless, Report, "update archive");
  });
}

}  // namespace
}  // namespace test
}  // namespace vaz
