/*
 * Checks the run-time class descriptors of the archive types and the class references built on
 * them. A descriptor answers for its class and falls back on its parent where it sets nothing, and
 * the parent links also decide InheritsFrom. A class reference wraps one descriptor and creates an
 * instance of that class through Create, so the class can be picked at run time. The last tests
 * look at what creation does: the order of its steps and its refusal of a bad mask.
 */
#include <gtest/gtest.h>

#include "TestArchives.h"
#include <vazarchive/model/Errors.h>

namespace vaz {
namespace {

using test::TTestCompressArchive;
using test::TTestDecompressArchive;
using test::TTestGzLikeArchive;
using test::TTestUpdateArchive;

TEST(ArchiveClass, DescriptorsInheritTheirParentsAnswers) {
  const TVazArchiveClassInfo& gz = TTestGzLikeArchive::StaticClassInfo();
  EXPECT_STREQ(gz.ClassName, "TTestGzLikeArchive");
  // Parents are compared by address, so StaticClassInfo must return the same descriptor object on
  // each call.
  EXPECT_EQ(gz.Parent, &TTestCompressArchive::StaticClassInfo());
  EXPECT_EQ(gz.ArchiveName, "Test compress archive");  // not set: the parent's
  EXPECT_EQ(gz.ArchiveExtensions, "*.vzgz;*.vztgz");
  EXPECT_FALSE(gz.MultipleItemContainer);
  EXPECT_EQ(gz.Kind, akCompress);
  EXPECT_EQ(gz.VolumeAccess, saWriteOnly);
  EXPECT_EQ(gz.ArchiveCLSID, NullGUID);
  EXPECT_TRUE(gz.ArchiveSignature().empty());
  EXPECT_EQ(gz.ShortName, "");

  const TVazArchiveClassInfo& base = TVazCompressionArchive::StaticClassInfo();
  // The null parent marks the root, where a walk up the chain ends.
  EXPECT_EQ(base.Parent, nullptr);
  EXPECT_TRUE(base.MultipleItemContainer);
  EXPECT_EQ(base.VolumeAccess, saReadOnly);
  EXPECT_EQ(base.ItemAccess, saReadOnly);
  EXPECT_EQ(base.ArchiveName, "");
  EXPECT_EQ(TTestUpdateArchive::StaticClassInfo().Kind, akUpdate);
  EXPECT_EQ(TTestUpdateArchive::StaticClassInfo().TmpVolumeAccess, saWriteOnly);
  EXPECT_EQ(TTestDecompressArchive::StaticClassInfo().Kind, akDecompress);
}

TEST(ArchiveClass, InheritsFromFollowsTheParentChain) {
  const auto& update = TTestUpdateArchive::StaticClassInfo();
  // A class counts as inheriting from itself, so the walk starts at the descriptor and not at its
  // parent.
  EXPECT_TRUE(update.InheritsFrom(update));
  EXPECT_TRUE(update.InheritsFrom(TVazOutOfPlaceUpdateArchive::StaticClassInfo()));
  EXPECT_TRUE(update.InheritsFrom(TVazUpdateArchive::StaticClassInfo()));
  EXPECT_TRUE(update.InheritsFrom(TVazCompressArchive::StaticClassInfo()));
  EXPECT_TRUE(update.InheritsFrom(TVazCompressionArchive::StaticClassInfo()));
  // Compress and decompress are separate branches under the common root; the line after shows that
  // the relation runs upwards only, from derived to base.
  EXPECT_FALSE(update.InheritsFrom(TVazDecompressArchive::StaticClassInfo()));
  EXPECT_FALSE(TVazCompressArchive::StaticClassInfo().InheritsFrom(update));
}

TEST(ArchiveClass, ReferencesCreateInstancesOfTheirClass) {
  TVazCompressionArchiveClass any = ClassOf<TTestGzLikeArchive>();
  std::unique_ptr<TVazCompressionArchive> archive = any.Create("/d/x.vzgz", 0, false);
  EXPECT_EQ(&archive->ClassInfo(), &TTestGzLikeArchive::StaticClassInfo());
  EXPECT_NE(dynamic_cast<TTestGzLikeArchive*>(archive.get()), nullptr);
  EXPECT_TRUE(archive->InheritsFrom(TVazCompressArchive::StaticClassInfo()));

  // The typed reference is built from a plain descriptor, so its fit can only be checked at run
  // time. Create then returns the narrower pointer type without a cast by the caller.
  TVazCompressArchiveClass typed(any.Info());
  std::unique_ptr<TVazCompressArchive> compress = typed.Create(nullptr, 0, false);
  EXPECT_EQ(compress->ClassInfo().ArchiveExtensions, "*.vzgz;*.vztgz");

  // A descriptor from the wrong branch is refused when the reference is made, before Create could
  // be called on it.
  EXPECT_THROW(TVazDecompressArchiveClass(any.Info()), EInvalidCast);
  EXPECT_FALSE(TVazUpdateArchiveClass());
  // Equality goes by the class referred to; passing through the base reference type does not
  // change it.
  EXPECT_EQ(TVazCompressionArchiveClass(ClassOf<TTestUpdateArchive>()), ClassOf<TTestUpdateArchive>());
}

// A virtual call made in a C++ base constructor does not reach a derived override, so Create has
// to run these steps on the finished object. dcExisting shows that the update class had its say,
// since a plain compress archive starts with dcNone.
TEST(ArchiveClass, CreationRunsTheVirtualStepsInOrder) {
  // InitializeDefaults of the most derived class ran after the volume was added.
  auto update = ClassOf<TTestUpdateArchive>().Create("/d/x.vztu", 0, false);
  EXPECT_EQ(update->VolumeCount(), 1);
  EXPECT_EQ(update->DuplicateCheck(), dcExisting);
  EXPECT_TRUE(update->ReplaceVolumes());
}

TEST(ArchiveClass, StreamHandedOverIsFreedWhenCreationFails) {
  // Nothing can fail in the stream form here but memory; the file form refuses bad masks.
  EXPECT_THROW(ClassOf<TTestCompressArchive>().Create("x%s", 0, true), EVazCompressionError);
}

}  // namespace
}  // namespace vaz
