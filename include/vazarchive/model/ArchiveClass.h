#pragma once
// Class references. Each archive class has one static descriptor that answers the class-level
// operations without an instance, knows its parent descriptor (for "is or derives from") and
// creates instances with either constructor. A descriptor starts as a copy of its parent's,
// so a class answers what it does not set the way its parent does.
//
// Creation is two-phase: C++ constructors cannot reach the derived class's virtual functions,
// so the factory constructs the object and then runs the virtual steps (AddVolume,
// InitializeDefaults) in the constructor's order. Archive constructors are protected; only the
// factory makes archives.
//
// Declaring a class (in its body):        VAZ_ARCHIVE_CLASS(TVazZipUpdateArchive)
// Defining its descriptor (in a .cpp):    VAZ_DEFINE_ARCHIVE_CLASS(TVazZipUpdateArchive,
//                                             TVazSevenzipUpdateArchive, [](TVazArchiveClassInfo& c) {
//                                               c.ArchiveName = "Zip archive"; ... })
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include <vazarchive/Export.h>
#include <vazarchive/model/ItemProperties.h>
#include <vazarchive/platform/Errors.h>
#include <vazarchive/platform/Guid.h>
#include <vazarchive/model/StreamHolder.h>
#include <vazarchive/platform/Stream.h>

namespace vaz {

class TVazCompressionArchive;
class TVazCompressArchive;
class TVazDecompressArchive;
class TVazUpdateArchive;

using TDynByteArray = std::vector<uint8_t>;

// Which branch a class belongs to; follows from its ancestry and is kept for quick answers.
enum TVazArchiveKind : uint8_t { akArchive, akCompress, akDecompress, akUpdate };

// The descriptor of an archive class: its names, masks, kind, parent and factories; answers
// the class-level questions. Built-in descriptors live as long as the program.
struct VAZ_API TVazArchiveClassInfo {
  // Class is the descriptor asked to create: a class whose descriptors are made at run time
  // (one per library handler) learns from it which one its instance answers for.
  using TStreamFactory = std::unique_ptr<TVazCompressionArchive> (*)(const TVazArchiveClassInfo& Class,
                                                                     TVazStreamHolder Volume0, int64_t VolumeMaxSize);
  using TFileFactory = std::unique_ptr<TVazCompressionArchive> (*)(const TVazArchiveClassInfo& Class,
                                                                   const std::string& VolumeFileName,
                                                                   int64_t VolumeMaxSize, bool VolumeMask);
  using TSignatureFunction = TDynByteArray (*)(const TVazArchiveClassInfo& Class);

  const char* ClassName = "";
  const TVazArchiveClassInfo* Parent = nullptr;
  TVazArchiveKind Kind = akArchive;

  std::string ArchiveName;
  std::string ArchiveExtensions;     // ';'-separated file-name masks
  std::string ArchiveSubExtensions;  // ';'-separated pairs ".tgz=.tar"
  std::string ShortName;             // optional, for command lines; empty by default
  bool MultipleItemContainer = true;
  TVazStreamAccess VolumeAccess = saReadOnly;
  TVazStreamAccess ItemAccess = saReadOnly;  // an instance may answer by its state
  TVazStreamAccess TmpVolumeAccess = saWriteOnly;
  TGUID ArchiveCLSID{};  // the library's class id; null for classes without a handler
  TSignatureFunction Signature = nullptr;

  TStreamFactory CreateOnStream = nullptr;
  TFileFactory CreateOnFile = nullptr;

  // Empty when the class has no signature function.
  TDynByteArray ArchiveSignature() const { return Signature ? Signature(*this) : TDynByteArray{}; }
  // Is or derives from Ancestor.
  bool InheritsFrom(const TVazArchiveClassInfo& Ancestor) const;
  // Volume0 may be nullptr (no volume). The stream form takes the stream when OwnVolume.
  std::unique_ptr<TVazCompressionArchive> Create(TStream* Volume0, int64_t VolumeMaxSize, bool OwnVolume) const;
  std::unique_ptr<TVazCompressionArchive> Create(const std::string& VolumeFileName, int64_t VolumeMaxSize,
                                                 bool VolumeMask) const;
};

// The factory functions of a class; friend of every archive class through VAZ_ARCHIVE_CLASS.
template <class T>
struct TVazArchiveFactory {
  static std::unique_ptr<TVazCompressionArchive> CreateOnStream(const TVazArchiveClassInfo&, TVazStreamHolder Volume0,
                                                                int64_t VolumeMaxSize) {
    std::unique_ptr<T> archive(new T());
    archive->ConstructOnStream(std::move(Volume0), VolumeMaxSize);
    return archive;
  }
  static std::unique_ptr<TVazCompressionArchive> CreateOnFile(const TVazArchiveClassInfo&,
                                                              const std::string& VolumeFileName,
                                                              int64_t VolumeMaxSize, bool VolumeMask) {
    std::unique_ptr<T> archive(new T());
    archive->ConstructOnFile(VolumeFileName, VolumeMaxSize, VolumeMask);
    return archive;
  }
};

// The parent's descriptor with this class's name, parent and factories, then customised.
template <class T, class TParent, class F>
TVazArchiveClassInfo MakeArchiveClassInfo(const char* ClassName, F&& Customize) {
  TVazArchiveClassInfo info = TParent::StaticClassInfo();
  info.ClassName = ClassName;
  info.Parent = &TParent::StaticClassInfo();
  info.CreateOnStream = &TVazArchiveFactory<T>::CreateOnStream;
  info.CreateOnFile = &TVazArchiveFactory<T>::CreateOnFile;
  Customize(info);
  return info;
}

template <class T, class TParent>
TVazArchiveClassInfo MakeArchiveClassInfo(const char* ClassName) {
  return MakeArchiveClassInfo<T, TParent>(ClassName, [](TVazArchiveClassInfo&) {});
}

// A reference to an archive class of kind A (or one derived from it); null by default.
template <class A>
class TVazArchiveClassRef {
 public:
  TVazArchiveClassRef() = default;
  TVazArchiveClassRef(std::nullptr_t) {}
  // EInvalidCast when Info is not A's descriptor or derived from it.
  explicit TVazArchiveClassRef(const TVazArchiveClassInfo* Info) : FInfo(Info) {
    if (Info && !Info->InheritsFrom(A::StaticClassInfo())) throw EInvalidCast();
  }
  template <class B>
    requires std::is_base_of_v<A, B>
  TVazArchiveClassRef(const TVazArchiveClassRef<B>& Other) : FInfo(Other.Info()) {}

  const TVazArchiveClassInfo* Info() const { return FInfo; }
  const TVazArchiveClassInfo* operator->() const { return FInfo; }
  const TVazArchiveClassInfo& operator*() const { return *FInfo; }
  explicit operator bool() const { return FInfo != nullptr; }
  friend bool operator==(const TVazArchiveClassRef&, const TVazArchiveClassRef&) = default;

  bool InheritsFrom(const TVazArchiveClassInfo& Ancestor) const { return FInfo && FInfo->InheritsFrom(Ancestor); }

  std::unique_ptr<A> Create(TStream* Volume0, int64_t VolumeMaxSize, bool OwnVolume) const {
    return Typed(FInfo->Create(Volume0, VolumeMaxSize, OwnVolume));
  }
  std::unique_ptr<A> Create(const std::string& VolumeFileName, int64_t VolumeMaxSize, bool VolumeMask) const {
    return Typed(FInfo->Create(VolumeFileName, VolumeMaxSize, VolumeMask));
  }

 private:
  static std::unique_ptr<A> Typed(std::unique_ptr<TVazCompressionArchive> Archive) {
    // The descriptor chain mirrors the class tree, so the cast holds by construction.
    return std::unique_ptr<A>(static_cast<A*>(Archive.release()));
  }

  const TVazArchiveClassInfo* FInfo = nullptr;
};

using TVazCompressionArchiveClass = TVazArchiveClassRef<TVazCompressionArchive>;
using TVazCompressArchiveClass = TVazArchiveClassRef<TVazCompressArchive>;
using TVazDecompressArchiveClass = TVazArchiveClassRef<TVazDecompressArchive>;
using TVazUpdateArchiveClass = TVazArchiveClassRef<TVazUpdateArchive>;
using TVazCompressArchiveClassArray = std::vector<TVazCompressArchiveClass>;
using TVazDecompressArchiveClassArray = std::vector<TVazDecompressArchiveClass>;
using TVazUpdateArchiveClassArray = std::vector<TVazUpdateArchiveClass>;

// The class reference of T.
template <class T>
TVazArchiveClassRef<T> ClassOf() {
  return TVazArchiveClassRef<T>(&T::StaticClassInfo());
}

}  // namespace vaz

// In the class body. Leaves the access at public.
#define VAZ_ARCHIVE_CLASS(T)                                                                   \
 public:                                                                                       \
  static const ::vaz::TVazArchiveClassInfo& StaticClassInfo();                                 \
  const ::vaz::TVazArchiveClassInfo& ClassInfo() const override { return StaticClassInfo(); } \
                                                                                               \
 protected:                                                                                    \
  T() = default;                                                                               \
  friend struct ::vaz::TVazArchiveFactory<T>;                                                  \
                                                                                               \
 public:

// In one .cpp: the descriptor of T, a copy of TParent's customised by the optional function
// (void(TVazArchiveClassInfo&)). Built on first use, so descriptors in other files are ready.
#define VAZ_DEFINE_ARCHIVE_CLASS(T, TParent, ...)                                                         \
  const ::vaz::TVazArchiveClassInfo& T::StaticClassInfo() {                                               \
    static const ::vaz::TVazArchiveClassInfo info =                                                       \
        ::vaz::MakeArchiveClassInfo<T, TParent>(#T __VA_OPT__(, ) __VA_ARGS__);                           \
    return info;                                                                                          \
  }
