/*
 * Tests what the archive types share: the volume list, item outcomes and selection, notifications
 * and path rebasing. Volumes come from a stream, a file name or a numbered mask, and are opened
 * when ProvideVolumeStream first asks for them. On that path the archive finds or names the entry,
 * lets the OnVolume handler change it, and then opens the file unless a stream was supplied. Each
 * volume carries flags that say whether the archive must free its streams. Compress archives
 * create missing files, while decompress archives take a missing file as the end of the set.
 */
#include <gtest/gtest.h>

#include "TempFolder.h"
#include "TestArchives.h"
#include <vazarchive/model/Errors.h>

namespace vaz {
namespace {

using test::TTestCompressArchive;
using test::TTestDecompressArchive;

class CompressionArchiveTest : public test::TempFolderTest {};

TEST_F(CompressionArchiveTest, CreateOnStreamAddsTheStreamAsVolumeZero) {
  // A null stream adds no volume, but the maximum size is kept as the default for volumes made
  // later.
  auto none = ClassOf<TTestCompressArchive>().Create(nullptr, 100, true);
  EXPECT_EQ(none->VolumeCount(), 0);
  EXPECT_EQ(none->VolumeMaxSize(), 100);
  // Added to the zero-based index when a mask is filled in, so volume 0 gets the number 1.
  EXPECT_EQ(none->VolumeIndexOffset(), 1);
  EXPECT_EQ(none->CurrentItemIndex(), 0);

  auto* stream = new TMemoryStream;
  auto owning = ClassOf<TTestCompressArchive>().Create(stream, 7, true);
  ASSERT_EQ(owning->VolumeCount(), 1);
  const TVazCompressionVolume& v = owning->Volumes(0);
  EXPECT_EQ(v.Stream(), stream);
  EXPECT_TRUE(v.OwnsStream());
  EXPECT_EQ(v.TmpStream(), nullptr);
  // The flag is true although there is no temporary stream yet, so one opened later by the archive
  // would be freed by it.
  EXPECT_TRUE(v.OwnsTmpStream());
  EXPECT_EQ(v.FileName(), "");
  EXPECT_EQ(v.VolumeMaxSize(), 7);
}

TEST_F(CompressionArchiveTest, CreateOnFileNameOrMask) {
  auto named = ClassOf<TTestCompressArchive>().Create(Path("a.vztc"), 0, false);
  ASSERT_EQ(named->VolumeCount(), 1);
  EXPECT_EQ(named->Volumes(0).FileName(), Path("a.vztc"));
  EXPECT_EQ(named->Volumes(0).Stream(), nullptr);
  EXPECT_FALSE(Exists("a.vztc"));  // volumes open on demand

  // The last argument makes the text a mask instead of a file name. No entry is made at this
  // point, since the number of volumes is not known until they are asked for.
  auto masked = ClassOf<TTestCompressArchive>().Create(Path("a.vztc.%.3d"), 10, true);
  EXPECT_EQ(masked->VolumeCount(), 0);
  EXPECT_EQ(masked->VolumeFileNameMask(), Path("a.vztc.%.3d"));
}

// A mask is used as a format string with one integer, so conversions such as %s or %n would read
// or write through an argument that is not there. Create therefore checks it before doing anything
// else, and the folder stays empty.
TEST_F(CompressionArchiveTest, BadMaskIsRefusedBeforeAnyFileIsTouched) {
  try {
    ClassOf<TTestCompressArchive>().Create(Path("a.%s.%n"), 0, true);
    FAIL();
  } catch (const EVazCompressionError& e) {
    EXPECT_EQ(e.Message(), "Invalid volume file name mask \"" + Path("a.%s.%n") + "\"");
  }
  EXPECT_TRUE(std::filesystem::is_empty(Dir));
}

TEST_F(CompressionArchiveTest, AddVolumeOverloads) {
  auto archive = ClassOf<TTestCompressArchive>().Create(nullptr, 0, false);
  // Both streams live on the stack, so they are added with ownership off; an owning entry would
  // try to delete them. One stream may stand in several volumes.
  TMemoryStream s1, s2;
  EXPECT_EQ(archive->AddVolume("v0", 1), 0);
  EXPECT_EQ(archive->AddVolume("v1", "t1", 2), 1);
  EXPECT_EQ(archive->AddVolume(&s1, 3, false), 2);
  EXPECT_EQ(archive->AddVolume(&s1, &s2, 4, false, false), 3);
  struct Expect {
    TStream* stream;
    TStream* tmp;
    bool owns, ownsTmp;
    const char* name;
    const char* tmpName;
    int64_t max;
  };
  // Parts that an overload does not take are left null or empty with ownership on: the first two
  // rows have names only, and the third has no temporary stream.
  const Expect expected[] = {{nullptr, nullptr, true, true, "v0", "", 1},
                             {nullptr, nullptr, true, true, "v1", "t1", 2},
                             {&s1, nullptr, false, true, "", "", 3},
                             {&s1, &s2, false, false, "", "", 4}};
  for (int i = 0; i < 4; ++i) {
    const TVazCompressionVolume& v = archive->Volumes(i);
    const Expect& e = expected[i];
    EXPECT_EQ(v.Stream(), e.stream) << i;
    EXPECT_EQ(v.TmpStream(), e.tmp) << i;
    EXPECT_EQ(v.OwnsStream(), e.owns) << i;
    EXPECT_EQ(v.OwnsTmpStream(), e.ownsTmp) << i;
    EXPECT_EQ(v.FileName(), e.name) << i;
    EXPECT_EQ(v.TmpFileName(), e.tmpName) << i;
    EXPECT_EQ(v.VolumeMaxSize(), e.max) << i;
  }
  archive->ClearVolumes();
  EXPECT_EQ(archive->VolumeCount(), 0);
}

TEST_F(CompressionArchiveTest, IndexOutsideTheListsRaisesListError) {
  auto archive = ClassOf<TTestCompressArchive>().Create(nullptr, 0, false);
  EXPECT_THROW(archive->Items(0), EListError);
  // The index is signed, so values below zero need the same check as those past the end.
  EXPECT_THROW(archive->Volumes(-1), EListError);
  archive->AddVolume("v", 0);
  EXPECT_THROW(archive->Volumes(1), EListError);
  EXPECT_NO_THROW(archive->Volumes(0));
}

TEST_F(CompressionArchiveTest, ProvideVolumeStreamOpensVolumeZeroOnceAndRewinds) {
  auto archive = ClassOf<TTestCompressArchive>().Create(Path("a.vztc"), 0, false);
  int asked = 0;
  // Counts its calls and changes nothing, so the archive's own choice of name and stream stands.
  archive->SetOnVolume([&](TVazCompressionArchive* sender, int32_t, std::string&, TStream*&, bool&) {
    EXPECT_EQ(sender, archive.get());
    ++asked;
  });
  TStream* stream = archive->ProvideVolumeStream(0);
  ASSERT_NE(stream, nullptr);
  EXPECT_TRUE(Exists("a.vztc"));  // a compress archive's volumes are created
  stream->WriteBuffer("abcdef", 6);
  // An open volume is handed out again without asking the handler, but rewound: the six bytes
  // written above had moved the position to 6.
  EXPECT_EQ(archive->ProvideVolumeStream(0), stream);
  EXPECT_EQ(stream->Position(), 0);
  EXPECT_EQ(asked, 1);
  // Without a mask there is no volume 1 unless the handler supplies one.
  EXPECT_EQ(archive->ProvideVolumeStream(1), nullptr);
  EXPECT_EQ(archive->VolumeCount(), 1);
  EXPECT_EQ(asked, 2);
}

TEST_F(CompressionArchiveTest, ProvideVolumeStreamFillsMissingEntriesFromTheMask) {
  auto archive = ClassOf<TTestCompressArchive>().Create(Path("d.vztc.%.3d"), 50, true);
  ASSERT_NE(archive->ProvideVolumeStream(0), nullptr);
  // Jumping from volume 0 to 3 must not leave gaps, so entries 1 and 2 are made with names and
  // sizes but are not opened. With the offset of 1, index 3 becomes "d.vztc.004".
  ASSERT_NE(archive->ProvideVolumeStream(3), nullptr);
  ASSERT_EQ(archive->VolumeCount(), 4);
  const char* names[] = {"d.vztc.001", "d.vztc.002", "d.vztc.003", "d.vztc.004"};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(archive->Volumes(i).FileName(), Path(names[i])) << i;
    EXPECT_EQ(archive->Volumes(i).VolumeMaxSize(), 50) << i;
    // Just the two volumes asked for have streams; the entries between them create no files.
    EXPECT_EQ(archive->Volumes(i).Stream() != nullptr, i == 0 || i == 3) << i;
    EXPECT_TRUE(archive->Volumes(i).OwnsStream()) << i;
  }
  EXPECT_TRUE(Exists("d.vztc.004"));
  EXPECT_FALSE(Exists("d.vztc.002"));
}

// A mask gives no count of volumes, so the first file that cannot be found ends the set. Null is
// the normal end here and not an error, and reading must not create the missing file or leave an
// entry for it.
TEST_F(CompressionArchiveTest, ReadingStopsAtTheFirstMissingVolume) {
  WriteText("r.vztd.001", "x");
  auto archive = ClassOf<TTestDecompressArchive>().Create(Path("r.vztd.%.3d"), 0, true);
  EXPECT_NE(archive->ProvideVolumeStream(0), nullptr);
  EXPECT_EQ(archive->ProvideVolumeStream(1), nullptr);
  EXPECT_EQ(archive->VolumeCount(), 1);
  EXPECT_FALSE(Exists("r.vztd.002"));
}

TEST_F(CompressionArchiveTest, VolumeHandlerMaySupplyStreamAndName) {
  auto archive = ClassOf<TTestCompressArchive>().Create(nullptr, 0, false);
  TMemoryStream supplied;
  archive->SetOnVolume([&](TVazCompressionArchive*, int32_t index, std::string& name, TStream*& stream, bool& owns) {
    name = "custom" + std::to_string(index);
    stream = &supplied;
    // The supplied stream is a local variable, so the archive must not delete it. This flag is
    // respected because the stream came from the handler.
    owns = false;
  });
  // With a stream in hand there is nothing to open; the name is still recorded in the new entry.
  EXPECT_EQ(archive->ProvideVolumeStream(0), &supplied);
  ASSERT_EQ(archive->VolumeCount(), 1);
  EXPECT_EQ(archive->Volumes(0).FileName(), "custom0");
  EXPECT_FALSE(archive->Volumes(0).OwnsStream());
}

TEST_F(CompressionArchiveTest, StreamOpenedOnTheEnginesOwnNameIsOwned) {
  auto archive = ClassOf<TTestCompressArchive>().Create(Path("a.vztc"), 0, false);
  archive->SetOnVolume([&](TVazCompressionArchive*, int32_t index, std::string& name, TStream*&, bool& owns) {
    name = Path("named" + std::to_string(index));
    owns = false;  // whatever the handler says, the file is the engine's to close
  });
  ASSERT_NE(archive->ProvideVolumeStream(0), nullptr);
  // There is no mask and no entry for volume 1, so the name from the handler alone is enough to
  // create it.
  ASSERT_NE(archive->ProvideVolumeStream(1), nullptr);
  ASSERT_EQ(archive->VolumeCount(), 2);
  // Ownership follows who opened the stream. Had the handler's false been taken over, nothing
  // would close these files.
  EXPECT_TRUE(archive->Volumes(0).OwnsStream());
  EXPECT_TRUE(archive->Volumes(1).OwnsStream());
  EXPECT_EQ(archive->Volumes(1).FileName(), Path("named1"));
}

TEST_F(CompressionArchiveTest, ProvideVolumeMaxSize) {
  auto archive = ClassOf<TTestCompressArchive>().Create(Path("m.vztc.%d"), 100, true);
  int asked = 0;
  archive->SetOnVolumeMaxSize([&](TVazCompressionArchive*, int32_t index, int64_t& size) {
    ++asked;
    size = 1000 + index;
  });
  // Asking for volume 2 first fills in entries 0 to 2, each with the default of 100. The handler
  // is then asked for index 2 alone and answers 1000 + 2.
  EXPECT_EQ(archive->ProvideVolumeMaxSize(2), 1002);
  ASSERT_EQ(archive->VolumeCount(), 3);
  EXPECT_EQ(archive->Volumes(0).VolumeMaxSize(), 100);
  EXPECT_EQ(archive->Volumes(2).FileName(), Path("m.vztc.3"));
  // Volume 0 held the default until now; asking for it directly calls the handler a second time.
  EXPECT_EQ(archive->ProvideVolumeMaxSize(0), 1000);
  EXPECT_EQ(asked, 2);
  // The current volume's size is stored, not asked again.
  ASSERT_NE(archive->ProvideVolumeStream(1), nullptr);
  EXPECT_EQ(archive->ProvideVolumeMaxSize(1), 100);
  EXPECT_EQ(asked, 2);
}

TEST_F(CompressionArchiveTest, CheckOperationSuccessNamesTheFirstFailure) {
  struct Case {
    std::vector<TVazCompressionOperationSuccess> outcomes;
    const char* message;  // nullptr: passes
  };
  // Items are checked in list order, so the first row reports the data error and not the CRC error
  // after it. osOK and osNoOperation both pass, as does an empty list. A value without a text of
  // its own falls back to "Unknown error".
  const Case cases[] = {
      {{osOK, osDataError, osCRCError}, "Data error"},
      {{osNoOperation, osUnsupportedMethod}, "Unsupported method"},
      {{osCRCError}, "CRC error"},
      {{osUnknownError}, "Unknown error"},
      {{osOK, osUnexpectedEnd}, "Unexpected end of data"},
      {{osWrongPassword}, "Wrong password"},
      {{static_cast<TVazCompressionOperationSuccess>(250)}, "Unknown error"},
      {{osOK, osNoOperation}, nullptr},
      {{}, nullptr},
  };
  for (const Case& c : cases) {
    auto archive = ClassOf<TTestDecompressArchive>().Create(nullptr, 0, false);
    for (auto outcome : c.outcomes) archive->AddListed("x").SetOperationSuccess(outcome);
    if (!c.message) {
      EXPECT_NO_THROW(archive->CheckOperationSuccess());
      continue;
    }
    try {
      archive->CheckOperationSuccess();
      ADD_FAILURE() << c.message;
    } catch (const EVazCompressionError& e) {
      EXPECT_EQ(e.Message(), c.message);
    }
    // Clearing resets the outcomes but keeps the items, so a failure from one run is not reported
    // again after the next.
    archive->ClearOperationSuccess();
    EXPECT_NO_THROW(archive->CheckOperationSuccess());
  }
}

TEST_F(CompressionArchiveTest, SelectionAndClearing) {
  auto archive = ClassOf<TTestDecompressArchive>().Create(nullptr, 0, false);
  archive->AddListed("a");
  archive->AddListed("b");
  archive->SelectAll();
  EXPECT_TRUE(archive->Items(0).Selected() && archive->Items(1).Selected());
  archive->UnselectAll();
  EXPECT_FALSE(archive->Items(0).Selected() || archive->Items(1).Selected());
  archive->ClearItems();
  EXPECT_EQ(archive->ItemCount(), 0);
}

TEST_F(CompressionArchiveTest, NotificationsAnswerTheCancellationFlag) {
  auto archive = ClassOf<TTestCompressArchive>().Create(nullptr, 0, false);
  // True means carry on, which is also the answer when no handler is set.
  EXPECT_TRUE(archive->NotifyProgress(1, 2));
  EXPECT_TRUE(archive->NotifyRatio(1, 2));
  int64_t seen[4] = {};
  archive->SetOnProgress([&](TVazCompressionArchive*, int64_t v, int64_t m) { seen[0] = v, seen[1] = m; });
  archive->SetOnRatio([&](TVazCompressionArchive*, int64_t i, int64_t o) { seen[2] = i, seen[3] = o; });
  archive->SetCancelCurrentOperation(true);
  // The flag is set before the call, yet the handler still receives the values; cancelling changes
  // the answer and does not silence the notification. The -1 below is passed through as it is.
  EXPECT_FALSE(archive->NotifyProgress(5, 9));
  EXPECT_FALSE(archive->NotifyRatio(-1, 3));
  EXPECT_EQ(seen[0], 5);
  EXPECT_EQ(seen[1], 9);
  EXPECT_EQ(seen[2], -1);
  EXPECT_EQ(seen[3], 3);
  EXPECT_TRUE(archive->CancelCurrentOperation());  // stays set
}

TEST_F(CompressionArchiveTest, QueryOpenPassword) {
  auto archive = ClassOf<TTestDecompressArchive>().Create(nullptr, 0, false);
  // Without a handler the answer is true, so opening goes on with the password as it stands.
  EXPECT_TRUE(archive->QueryOpenPassword());
  archive->SetOnOpenPassword([](TVazCompressionArchive*, std::string& password) {
    password = "secret";
    return false;
  });
  EXPECT_FALSE(archive->QueryOpenPassword());
  // The password is stored even though the handler answered false; the two results are
  // independent.
  EXPECT_EQ(archive->Password(), "secret");
}

// The old base is cut from the front and the rest is put onto the new one: "/a/b/c.txt" less "/a"
// leaves "/b/c.txt", which on "x" gives "x/b/c.txt". An empty new base leaves that rest with its
// leading slash, and a slash ending the new base is not doubled. "x/y/../z" is reduced to "x/z", a
// slash ending the path is kept, and a path equal to the old base gives the new base alone.
TEST(RebasePath, RelativeToTheOldBaseOntoTheNew) {
  EXPECT_EQ(TVazCompressionArchive::RebasePath("/a/b/c.txt", "/a", "x"), "x/b/c.txt");
  EXPECT_EQ(TVazCompressionArchive::RebasePath("/a/b/c.txt", "/a", ""), "/b/c.txt");
  EXPECT_EQ(TVazCompressionArchive::RebasePath("/a/b/c.txt", "/a", "x/"), "x/b/c.txt");
  EXPECT_EQ(TVazCompressionArchive::RebasePath("/a/b/", "/a", "x/y/../z"), "x/z/b/");
  EXPECT_EQ(TVazCompressionArchive::RebasePath("/a", "/a", "x"), "x");
}

TEST(TVazCompressionArchive, AbstractItemClassAndNoOptionInterfaces) {
  // The base class can be created through its reference; what it lacks shows up as EAbstractError
  // when an item is needed, not at creation.
  auto archive = TVazCompressionArchiveClass(&TVazCompressionArchive::StaticClassInfo()).Create(nullptr, 0, false);
  EXPECT_THROW(archive->ItemClassType(), EAbstractError);
  EXPECT_THROW(archive->CreateItem(), EAbstractError);
  EXPECT_FALSE(archive->SupportsNestedArchive());
  // An interface that is not supported is answered with null and not with an exception, so callers
  // can probe for options.
  EXPECT_EQ(archive->QueryOptionInterface(TGUID{1, 2, 3, {}}), nullptr);
}

}  // namespace
}  // namespace vaz
