// The callbacks as the library sees them: what they answer for each question, and that an
// index the archive does not hold is refused, never followed.
#include "BridgeTestSupport.h"

#include <vazarchive/bridge/SevenzipCompressArchive.h>
#include <vazarchive/bridge/SevenzipDecompressArchive.h>
#include "SevenzipExtractCallback.h"
#include "SevenzipOpenCallback.h"
#include "SevenzipUpdateCallback.h"
#include "Utf.h"
#include "ComPtr.h"
#include "Library.h"
#include "PropIds.h"
#include "Values.h"

namespace vaz::test {
namespace {

// Calls the engine's callbacks directly, in the place of the library, and checks each answer by
// result code and out-parameter. The fixture builds an unwritten zip archive with three kinds of
// item and an update callback over it; the extract and open tests make their own reader and
// callback. Answers come from the archive object, so a test changes its password, handlers or
// cancel flag and asks again. Out-parameters often start with an odd value, which shows that the
// callback itself wrote the result.
class Callbacks : public BridgeTest {
 public:
  void SetUp() override {
    BridgeTest::SetUp();
    ASSERT_TRUE(LoadSevenzipLibrary());
    WriteText("a.txt", "abc");
    Archive = ClassOf<TVazZipCompressArchive>().Create(nullptr, 0, false);
    Archive->AddFile("a.txt", Path("a.txt"));               // 0: a file
    Archive->AddDirectory("d", "", false, false);            // 1: a directory without a file
    // The true hands the stream to the archive, so the test must not delete it.
    auto* memory = new TMemoryStream();
    Archive->AddFile("s.txt", memory, true);                 // 2: from a stream, no mode
    // Made after the items are added, over the same archive object, so later changes to the
    // archive show in its answers.
    Update = TComPtr<TVazSevenzipUpdateCallback>(new TVazSevenzipUpdateCallback(Archive.get()));
  }
  // Asks for one property and checks the result code on the way; a failure prints the property's
  // id. The tests then look at the returned value's type before or instead of its content.
  TPropVariant Property(UInt32 Index, PROPID Id, HRESULT Expected = S_OK) {
    TPropVariant value;
    EXPECT_EQ(Update->GetProperty(Index, Id, value.Put()), Expected) << Id;
    return value;
  }

  // Members are destroyed in reverse order, so the callback goes before the archive it was given.
  std::unique_ptr<TVazZipCompressArchive> Archive;
  TComPtr<TVazSevenzipUpdateCallback> Update;
};

TEST_F(Callbacks, UpdateItemInfoOfANewItem) {
  Int32 newData = -5, newProps = -5;
  UInt32 inArchive = 5;
  ASSERT_EQ(Update->GetUpdateItemInfo(0, &newData, &newProps, &inArchive), S_OK);
  EXPECT_EQ(newData, 1);
  EXPECT_EQ(newProps, 1);
  // All bits set is the library's way of saying that the item has no counterpart in an older
  // archive.
  EXPECT_EQ(inArchive, 0xFFFFFFFFu);
  // The fixture holds items 0 to 2, so 3 is the first index out of range.
  EXPECT_EQ(Update->GetUpdateItemInfo(3, &newData, &newProps, &inArchive), E_INVALIDARG);
}

TEST_F(Callbacks, UpdateProperties) {
  EXPECT_EQ(Property(0, kpidIsDir).Value().boolVal, VARIANT_FALSE);
  EXPECT_EQ(Property(1, kpidIsDir).Value().boolVal, VARIANT_TRUE);
  EXPECT_EQ(Property(0, kpidSolid).Value().boolVal, VARIANT_TRUE);
  EXPECT_EQ(Property(0, kpidIsAnti).Value().boolVal, VARIANT_FALSE);
  EXPECT_EQ(Property(0, kpidTimeType).Type(), VT_UI4);
  EXPECT_EQ(Property(0, kpidTimeType).Value().ulVal, 0u);
  EXPECT_EQ(Property(0, kpidName).Type(), VT_EMPTY);
  EXPECT_EQ(Property(0, kpidNoProperty).Type(), VT_NULL);
  // An unknown property is not an error: the call succeeds and leaves the value empty.
  EXPECT_EQ(Property(0, 9999).Type(), VT_EMPTY);
  EXPECT_EQ(TBStr::FromWide(Property(0, kpidPath).Value().bstrVal).ToUtf8(), "a.txt");
  EXPECT_EQ(Property(0, kpidSize).Value().uhVal, 3u);
  EXPECT_EQ(Property(0, kpidMTime).Type(), VT_FILETIME);
  // A mode only where the item has one; tar would store a zero as mode 0.
  EXPECT_EQ(Property(0, kpidPosixAttrib).Type(), VT_UI4);
  EXPECT_EQ(Property(2, kpidPosixAttrib).Type(), VT_EMPTY);
  // No file stands behind this directory, so there is no time to report.
  EXPECT_EQ(Property(1, kpidMTime).Type(), VT_EMPTY);
  // The returned value doesn't matter here; the helper itself checks the code for the bad index.
  Property(3, kpidPath, E_INVALIDARG);
}

TEST_F(Callbacks, UpdatePasswordAndVolumes) {
  Int32 defined = 5;
  TBStr password;
  ASSERT_EQ(Update->CryptoGetTextPassword2(&defined, password.Put()), S_OK);
  EXPECT_EQ(defined, 0);
  EXPECT_EQ(password.ToUtf8(), "");
  // The umlaut takes two bytes in UTF-8 and one wide character in the library's string, so getting
  // the same bytes back proves the conversion both ways.
  Archive->SetPassword("p\xC3\xA4ss");
  ASSERT_EQ(Update->CryptoGetTextPassword2(&defined, password.Put()), S_OK);
  EXPECT_EQ(defined, -1);
  EXPECT_EQ(password.ToUtf8(), "p\xC3\xA4ss");
  UInt64 size = 9;
  // No volume size is set. The answer is "no" rather than a failure, and the size is still cleared
  // from 9 to 0.
  EXPECT_EQ(Update->GetVolumeSize(0, &size), S_FALSE);
  EXPECT_EQ(size, 0u);
  ISequentialOutStream* volume = nullptr;
  EXPECT_EQ(Update->GetVolumeStream(0, &volume), E_NOTIMPL);
  EXPECT_EQ(volume, nullptr);
}

TEST_F(Callbacks, UpdateProgressRatioAndResults) {
  std::vector<std::pair<int64_t, int64_t>> progress, ratio;
  Archive->SetOnProgress([&](TVazCompressionArchive*, int64_t v, int64_t m) { progress.emplace_back(v, m); });
  Archive->SetOnRatio([&](TVazCompressionArchive*, int64_t i, int64_t o) { ratio.emplace_back(i, o); });
  ASSERT_EQ(Update->SetTotal(100), S_OK);
  // Without a value there is nothing to report, so no event is raised; the list below holds just
  // the later call.
  EXPECT_EQ(Update->SetCompleted(nullptr), S_OK);
  const UInt64 done = 40;
  ASSERT_EQ(Update->SetCompleted(&done), S_OK);
  // The total comes from the earlier SetTotal and the value from SetCompleted, giving 40 of 100.
  EXPECT_EQ(progress, (std::vector<std::pair<int64_t, int64_t>>{{40, 100}}));
  // A missing count reaches the handler as -1, which sets it apart from a real zero.
  ASSERT_EQ(Update->SetRatioInfo(nullptr, &done), S_OK);
  EXPECT_EQ(ratio, (std::vector<std::pair<int64_t, int64_t>>{{-1, 40}}));

  ISequentialInStream* stream = nullptr;
  ASSERT_EQ(Update->GetStream(0, &stream), S_OK);
  ASSERT_NE(stream, nullptr);
  // By COM rules the returned reference belongs to the caller, so it is held here and released
  // when the test ends.
  TComPtr<ISequentialInStream> held = TComPtr<ISequentialInStream>::Adopt(stream);
  // The call names no item: the result goes to the one whose stream was asked for last, item 0. It
  // therefore has to come before the GetStream call for item 1.
  ASSERT_EQ(Update->SetOperationResult(7), S_OK);
  EXPECT_EQ(Archive->Items(0).OperationSuccess(), osUnknownError);
  // A directory gets no stream.
  ASSERT_EQ(Update->GetStream(1, &stream), S_OK);
  EXPECT_EQ(stream, nullptr);

  Archive->SetCancelCurrentOperation(true);
  // Even after a cancel, a call without a value succeeds; the calls that follow report the abort.
  EXPECT_EQ(Update->SetCompleted(nullptr), S_OK);
  EXPECT_EQ(Update->SetTotal(100), E_ABORT);
  EXPECT_EQ(Update->SetCompleted(&done), E_ABORT);
  EXPECT_EQ(Update->SetRatioInfo(&done, &done), E_ABORT);
}

TEST_F(Callbacks, ExtractAnswers) {
  auto reader = ClassOf<TVazZipDecompressArchive>().Create(nullptr, 0, false);
  // The list maps archive entries to items: two entries, both -1, so neither has an item.
  TComPtr<TVazSevenzipExtractCallback> extract(new TVazSevenzipExtractCallback(reader.get(), {-1, -1}));
  // Not a usable stream pointer, just something non-null that the callback must overwrite with
  // null even when it refuses the call.
  ISequentialOutStream* out = reinterpret_cast<ISequentialOutStream*>(this);
  // The index is valid here; 7 is refused because it is no known ask mode.
  EXPECT_EQ(extract->GetStream(0, &out, 7), E_INVALIDARG);
  EXPECT_EQ(out, nullptr);
  EXPECT_EQ(extract->GetStream(0, &out, NAskMode::kTest), S_OK);
  EXPECT_EQ(out, nullptr);
  // Only entries 0 and 1 exist, so 5 is refused, unlike entry 1 below, which is merely skipped.
  EXPECT_EQ(extract->GetStream(5, &out, NAskMode::kExtract), E_INVALIDARG);
  // An entry without an item (not asked for) gets no stream and ends nothing.
  EXPECT_EQ(extract->GetStream(1, &out, NAskMode::kExtract), S_OK);
  EXPECT_EQ(out, nullptr);
  EXPECT_EQ(extract->SetOperationResult(0), S_OK);
  EXPECT_EQ(extract->PrepareOperation(0), S_OK);
  std::vector<std::pair<int64_t, int64_t>> ratio;
  reader->SetOnRatio([&](TVazCompressionArchive*, int64_t i, int64_t o) { ratio.emplace_back(i, o); });
  EXPECT_EQ(extract->SetRatioInfo(nullptr, nullptr), S_OK);
  // Both counts are missing, yet the event is still raised, with -1 for each.
  EXPECT_EQ(ratio, (std::vector<std::pair<int64_t, int64_t>>{{-1, -1}}));
}

TEST_F(Callbacks, OpenAnswers) {
  auto reader = ClassOf<TVazZipDecompressArchive>().Create(nullptr, 0, false);
  TComPtr<TVazSevenzipOpenCallback> open(new TVazSevenzipOpenCallback(reader.get()));
  const UInt64 files = 12;
  ASSERT_EQ(open->SetTotal(&files, nullptr), S_OK);
  // No byte total was given, so the file count serves as the maximum.
  EXPECT_EQ(reader->ProgressMax(), 12);
  // The handler runs even though a password is already set, and what it writes replaces "first".
  reader->SetPassword("first");
  reader->SetOnOpenPassword([](TVazCompressionArchive*, std::string& p) {
    p = "second";
    return true;
  });
  TBStr password;
  ASSERT_EQ(open->CryptoGetTextPassword(password.Put()), S_OK);
  EXPECT_EQ(password.ToUtf8(), "second");
  // A handler that returns false ends the opening with an abort instead of falling back to the
  // stored password.
  reader->SetOnOpenPassword([](TVazCompressionArchive*, std::string&) { return false; });
  EXPECT_EQ(open->CryptoGetTextPassword(password.Put()), E_ABORT);
  reader->SetCancelCurrentOperation(true);
  EXPECT_EQ(open->SetCompleted(nullptr, nullptr), S_OK);
  // The cancel counts even when both totals are null, whereas SetCompleted with nulls succeeds.
  EXPECT_EQ(open->SetTotal(nullptr, nullptr), E_ABORT);
}

// Numbered parts: the handler learns the first part's name and asks for the next ones by name,
// only beside it.
TEST_F(Callbacks, OpenVolumeAnswers) {
  WriteText("p.001", "one");
  WriteText("p.002", "two");
  // This part exists, but in a folder below; asking for it by a relative path must fail all the
  // same.
  WriteText("sub/p.003", "three");
  std::filesystem::create_directories(Path("p.004"));
  auto reader = ClassOf<TVazSplitDecompressArchive>().Create(Path("p.001"), 0, false);
  TComPtr<TVazSevenzipOpenCallback> open(new TVazSevenzipOpenCallback(reader.get()));
  TPropVariant name;
  ASSERT_EQ(open->GetProperty(kpidName, name.Put()), S_OK);
  EXPECT_EQ(TBStr::FromWide(name.Value().bstrVal).ToUtf8(), "p.001");
  // The call succeeds but leaves the value empty, so the name from the previous query must not
  // remain in it.
  ASSERT_EQ(open->GetProperty(kpidSize, name.Put()), S_OK);
  EXPECT_EQ(name.Type(), VT_EMPTY);

  TComPtr<IInStream> next;
  ASSERT_EQ(open->GetStream(L"p.002", next.Put()), S_OK);
  ASSERT_TRUE(next);
  char bytes[8] = {};
  UInt32 done = 0;
  ASSERT_EQ(next->Read(bytes, sizeof bytes, &done), S_OK);
  EXPECT_EQ(std::string(bytes, done), "two");
  // Each name fails for its own reason: p.005 doesn't exist, p.004 is a directory, the next two
  // contain a path, and the last three name no file. "../p.002" is refused for its form, although
  // a plain p.002 is accepted.
  for (const wchar_t* refused : {L"p.005", L"p.004", L"sub/p.003", L"../p.002", L"..", L".", L""}) {
    // A non-null marker that is never followed; it must be null after each refusal.
    IInStream* none = reinterpret_cast<IInStream*>(1);
    EXPECT_EQ(open->GetStream(refused, &none), S_FALSE) << WideToUtf8(refused);
    EXPECT_EQ(none, nullptr);
  }

  // Read from a stream, the archive has no file name and no siblings.
  auto fromStream = ClassOf<TVazSplitDecompressArchive>().Create(new TMemoryStream(), 0, true);
  TComPtr<TVazSevenzipOpenCallback> streamOpen(new TVazSevenzipOpenCallback(fromStream.get()));
  ASSERT_EQ(streamOpen->GetProperty(kpidName, name.Put()), S_OK);
  EXPECT_EQ(name.Type(), VT_EMPTY);
  // p.002 does exist in the test folder, but an archive read from a stream has no folder in which
  // to look for it.
  EXPECT_EQ(streamOpen->GetStream(L"p.002", next.Put()), S_FALSE);
}

}  // namespace
}  // namespace vaz::test
