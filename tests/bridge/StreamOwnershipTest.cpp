// A stream the user hands in, through a method or an event, is freed by the archive exactly
// once when it was given away, and never when it was only lent: then it outlives the archive.
// (A second free, or a use of a freed stream, shows under the sanitizers.)
#include "BridgeTestSupport.h"

#include <functional>

#include <vazarchive/bridge/SevenzipUpdateArchive.h>

namespace vaz::test {
namespace {

const std::string kItemData = "the one item's data\n";
// Six bytes, none of them zero, so building the string from a literal keeps its full length.
const std::string kSevenZipSignature = "7z\xBC\xAF\x27\x1C";

class StreamOwnership : public BridgeTest {
 protected:
  void SetUp() override {
    BridgeTest::SetUp();
    WriteText("src/a.txt", kItemData);
    // The command runs inside src, so the item is stored as a.txt without a directory; the cases
    // extract and compare under that name.
    ASSERT_EQ(RunCommand("cd " + Quote(Path("src")) + " && 7z a ../made.7z a.txt").ExitCode, 0);
  }
  std::string Made() const { return ReadFile(Path("made.7z")); }
  // What the engine extracts from an archive held in Bytes.
  std::string ExtractedFrom(const std::string& Bytes) {
    // Not deleted here: Create is called with true, so the reader frees it.
    auto* stream = new TMemoryStream;
    stream->WriteBuffer(Bytes.data(), static_cast<int32_t>(Bytes.size()));
    auto reader = ClassOf<TVaz7zDecompressArchive>().Create(stream, 0, true);
    reader->ListFiles();
    reader->ExtractAll(Path("check"), true);
    return ReadText("check/a.txt");
  }
};

// What a stream holds: nothing, a.txt's data, or a 7z archive of a.txt.
enum TContent { ctNothing, ctItemData, ctArchive };

struct TCase {
  const char* Name;
  TContent Before;
  // Each body keeps its archive in a local variable, so the archive is destroyed before Run
  // returns. Only then is the number of frees final.
  std::function<void(StreamOwnership&, TStream* Stream, bool Owns)> Run;
  TContent After;
};

TEST_F(StreamOwnership, FreedOnceWhenGivenNeverWhenLent) {
  const TCase cases[] = {
      {"AddFile", ctItemData,
       [](StreamOwnership& t, TStream* Stream, bool Owns) {
         auto writer = ClassOf<TVaz7zCompressArchive>().Create(t.Path("w.7z"), 0, false);
         writer->AddFile("a.txt", Stream, Owns);
         writer->Compress();
       },
       ctItemData},
      {"SetOwnsStream, then SetStream", ctItemData,
       [](StreamOwnership& t, TStream* Stream, bool Owns) {
         auto writer = ClassOf<TVaz7zCompressArchive>().Create(t.Path("w.7z"), 0, false);
         TVazCompressionItem& item = writer->Items(writer->AddFile("a.txt", t.Path("src/a.txt")));
         // The flag is set while the item still has a path and no stream, so it has to survive the
         // SetStream that follows.
         item.SetOwnsStream(Owns);
         item.SetStream(Stream);
         writer->Compress();
       },
       ctItemData},
      {"AddVolume without a stream, then OnVolume leaving the flag", ctNothing,
       [](StreamOwnership& t, TStream* Stream, bool Owns) {
         auto writer = ClassOf<TVaz7zCompressArchive>().Create(nullptr, 0, false);
         // Without a stream this stores just the flag for volume 0; the stream comes later from
         // the event.
         writer->AddVolume(nullptr, 0, Owns);
         // The last parameter is left unnamed and untouched, so the ownership in force is the one
         // given to AddVolume.
         writer->SetOnVolume([&](TVazCompressionArchive*, int32_t Index, std::string&, TStream*& Given, bool&) {
           if (Index == 0) Given = Stream;
         });
         writer->AddFile("a.txt", t.Path("src/a.txt"));
         writer->Compress();
       },
       ctArchive},
      {"AddVolume", ctNothing,
       [](StreamOwnership& t, TStream* Stream, bool Owns) {
         auto writer = ClassOf<TVaz7zCompressArchive>().Create(nullptr, 0, false);
         // The stream is known before writing starts, so no event is needed to supply it.
         writer->AddVolume(Stream, 0, Owns);
         writer->AddFile("a.txt", t.Path("src/a.txt"));
         writer->Compress();
       },
       ctArchive},
      {"Create on a stream", ctArchive,
       [](StreamOwnership& t, TStream* Stream, bool Owns) {
         auto reader = ClassOf<TVaz7zDecompressArchive>().Create(Stream, 0, Owns);
         reader->ListFiles();
         reader->ExtractAll(t.Path("out"), true);
         EXPECT_EQ(t.ReadText("out/a.txt"), kItemData);
       },
       ctArchive},
      {"OnVolume, writing", ctNothing,
       [](StreamOwnership& t, TStream* Stream, bool Owns) {
         auto writer = ClassOf<TVaz7zCompressArchive>().Create(nullptr, 0, false);
         writer->SetOnVolume([&](TVazCompressionArchive*, int32_t Index, std::string&, TStream*& Given, bool& Own) {
           // The comma joins both assignments under the if. Other indexes get neither a stream nor
           // a flag, so the one stream is not handed out twice.
           if (Index == 0) Given = Stream, Own = Owns;
         });
         writer->AddFile("a.txt", t.Path("src/a.txt"));
         writer->Compress();
       },
       ctArchive},
      {"OnVolume, reading", ctArchive,
       [](StreamOwnership& t, TStream* Stream, bool Owns) {
         auto reader = ClassOf<TVaz7zDecompressArchive>().Create(nullptr, 0, false);
         reader->SetOnVolume([&](TVazCompressionArchive*, int32_t Index, std::string&, TStream*& Given, bool& Own) {
           if (Index == 0) Given = Stream, Own = Owns;
         });
         reader->ListFiles();
         reader->ExtractAll(t.Path("out"), true);
         EXPECT_EQ(t.ReadText("out/a.txt"), kItemData);
       },
       ctArchive},
      {"OnExtract", ctNothing,
       [](StreamOwnership& t, TStream* Stream, bool Owns) {
         auto reader = ClassOf<TVaz7zDecompressArchive>().Create(t.Path("made.7z"), 0, false);
         reader->SetOnExtract([&](TVazCompressionArchive*, int32_t, std::string&, TStream*& Given, bool& Own) {
           // There is no index check, which holds only because the archive has a single item; with
           // two, the same owned stream would be given away twice.
           Given = Stream, Own = Owns;
           return true;
         });
         reader->ListFiles();
         reader->ExtractAll(t.Path("out"), true);
         reader->CheckOperationSuccess();
       },
       ctItemData},
      {"OnTmpVolume of an update", ctNothing,
       [](StreamOwnership& t, TStream* Stream, bool Owns) {
         auto update = ClassOf<TVaz7zUpdateArchive>().Create(t.Path("made.7z"), 0, false);
         update->ListFiles();
         update->SetOnTmpVolume([&](TVazCompressionArchive*, int32_t Index, std::string& Name, TStream*& Given,
                                    bool& Own) {
           // The name is emptied so that the stream alone is offered as the place for the new
           // archive.
           Name.clear();
           if (Index == 0) Given = Stream, Own = Owns;
         });
         // The new archive stays in the stream: nothing is moved over the old one.
         update->SetOnReplace([](TVazCompressionArchive*, const std::string&, const std::string&, TStream*&, TStream*&,
                                 bool&, bool&) { return true; });
         // Nothing was added or removed, so the result must again be an archive holding a.txt.
         update->Compress();
       },
       ctArchive},
  };
  // Nine cases, each run lent and given, make eighteen runs.
  for (const TCase& c : cases)
    for (const bool owns : {false, true}) {
      SCOPED_TRACE(std::string(c.Name) + (owns ? ", given" : ", lent"));
      // Output of an earlier run would otherwise satisfy the content checks even if this run
      // extracted nothing.
      std::filesystem::remove_all(Path("out"));
      std::filesystem::remove_all(Path("check"));
      int frees = 0;
      std::string held;
      // The stream reports into these two variables, so they are declared before it and outlive
      // it. What it held is examined only after it has been destroyed.
      auto* stream = new TNotedStream(frees, held);
      const std::string before = c.Before == ctItemData ? kItemData : c.Before == ctArchive ? Made() : "";
      stream->WriteBuffer(before.data(), static_cast<int32_t>(before.size()));
      // Writing left the position at the end, and the cases that read expect to start at the first
      // byte.
      stream->SetPosition(0);
      try {
        c.Run(*this, stream, owns);
      } catch (const std::exception& e) {
        // An exception is recorded without ending the test, so the number of frees is checked on
        // the failing path as well.
        ADD_FAILURE() << e.what();
      }
      EXPECT_EQ(frees, owns ? 1 : 0);
      if (!owns) {
        // A lent stream must still be alive here, and deleting it brings its content into held for
        // the checks below.
        delete stream;
        ASSERT_EQ(frees, 1);
      }
      if (c.After == ctArchive) {
        EXPECT_EQ(held.substr(0, kSevenZipSignature.size()), kSevenZipSignature);
        // The signature alone would not show a complete archive, so the content is extracted once
        // more through a fresh reader.
        EXPECT_EQ(ExtractedFrom(held), kItemData);
      } else {
        // A source stream must come back unchanged, and an extraction target must hold exactly the
        // item's data.
        EXPECT_EQ(held, kItemData);
      }
    }
}

}  // namespace
}  // namespace vaz::test
