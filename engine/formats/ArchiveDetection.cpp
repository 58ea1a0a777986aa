/*
 * Decides which archive classes may open a file and tries them until one takes it. The signatures
 * of the library's handlers set how much of the file's head is read, and Candidates uses that head
 * and the file name to put the registered classes in order. OpenFirst then creates each class in
 * that order and lists its files, going on to the next when the class does not recognise the data.
 * Each open function uses a single handler list for both the head size and the ordering, so the
 * head is long enough for the signatures it is compared with, up to the size cap.
 */
#include <vazarchive/formats/ArchiveDetection.h>

#include <algorithm>
#include <vector>

#include "LibraryHandlers.h"
#include <vazarchive/model/Errors.h>
#include "PathNames.h"
#include <vazarchive/platform/Stream.h>

namespace vaz {

namespace {

// A signature further in than this is not looked for: the library looks no further either.
constexpr int64_t kMaxHeadSize = 4 * 1024 * 1024;

// The result points into Handlers, so that vector must outlive it and stay unchanged. Null means
// that the library has no handler of this class id.
const TVazLibraryHandler* HandlerOf(const std::vector<TVazLibraryHandler>& Handlers, const TGUID& ClassId) {
  for (const TVazLibraryHandler& handler : Handlers)
    if (handler.ClassId == ClassId) return &handler;
  return nullptr;
}

// The signatures are alternatives that share one offset, so a single match is enough. The length
// test comes before the comparison so that a short head is never read past its end: 4 bytes at
// offset 10 need a head of at least 14.
bool SignatureFound(const TVazLibraryHandler& Handler, std::span<const uint8_t> Head) {
  for (const TDynByteArray& signature : Handler.Signatures) {
    const size_t at = Handler.SignatureOffset;
    if (at + signature.size() <= Head.size() && std::equal(signature.begin(), signature.end(), Head.begin() + at))
      return true;
  }
  return false;
}

// Takes the furthest end of any signature, not the longest signature: 6 bytes at offset 0 and 4
// bytes at offset 100 give 104. With no signatures at all the size is 0 and the head stays empty.
int64_t HeadSizeOf(const std::vector<TVazLibraryHandler>& Handlers) {
  int64_t size = 0;
  for (const TVazLibraryHandler& handler : Handlers)
    for (const TDynByteArray& signature : handler.Signatures)
      size = std::max(size, static_cast<int64_t>(handler.SignatureOffset + signature.size()));
  return std::min(size, kMaxHeadSize);
}

// Builds the order in three passes, from the strongest claim to the weakest: by name, by
// signature, then handlers that have no signature to check. A class keeps the place of its first
// claim, so a 7z file named x.zip yields the Zip class first and 7z after it. A class whose
// handler has signatures, none of them found, is left out unless the name claims it.
template <class Ref>
std::vector<Ref> Candidates(int32_t Count, Ref (TVazCompressionArchiveFormats::*At)(int32_t) const,
                            const TVazCompressionArchiveFormats& Registry, std::string_view FileName,
                            std::span<const uint8_t> Head, const std::vector<TVazLibraryHandler>& Handlers) {
  std::vector<Ref> order;
  auto add = [&](Ref c) {
    if (std::find(order.begin(), order.end(), c) == order.end()) order.push_back(c);
  };
  // Only the last part of the path is matched. The mask test looks for a dot in the whole text, so
  // a dot in a folder name would stop a bare file name from matching "*.".
  const std::string name = ExtractFileName(FileName);
  for (int32_t i = 0; i < Count; ++i)
    if (Ref c = (Registry.*At)(i); ArchiveClassAcceptsFileName(*c, name)) add(c);
  // A handler that opens only by name is never given a file its name does not claim.
  auto byContent = [&](Ref c) -> const TVazLibraryHandler* {
    const TVazLibraryHandler* handler = HandlerOf(Handlers, c->ArchiveCLSID);
    return handler && !(handler->Flags & NArcInfoFlags::kByExtOnlyOpen) ? handler : nullptr;
  };
  for (int32_t i = 0; i < Count; ++i)
    if (Ref c = (Registry.*At)(i); const TVazLibraryHandler* handler = byContent(c))
      if (SignatureFound(*handler, Head)) add(c);
  // Without a signature the head can neither confirm nor rule out the handler, so these classes
  // come after those with evidence.
  for (int32_t i = 0; i < Count; ++i)
    if (Ref c = (Registry.*At)(i); const TVazLibraryHandler* handler = byContent(c))
      if (handler->Signatures.empty()) add(c);
  return order;
}

// Reads from the stream's current position, not from its start, and then goes back there, so the
// class that opens the stream next finds it where the caller left it.
std::vector<uint8_t> ReadHead(TStream& Stream, int64_t Size) {
  std::vector<uint8_t> head(static_cast<size_t>(Size));
  const int64_t start = Stream.Position();
  size_t got = 0;
  while (got < head.size()) {
    // A stream may return less than was asked for, hence the loop. The size is capped at 4 MiB by
    // HeadSizeOf, so the cast to 32 bits loses nothing.
    const int32_t n = Stream.Read(head.data() + got, static_cast<int32_t>(head.size() - got));
    if (n <= 0) break;
    got += static_cast<size_t>(n);
  }
  // A file shorter than the wanted head leaves unread zeros at the end. They are cut off so that
  // SignatureFound compares only bytes that were read.
  head.resize(got);
  Stream.SetPosition(start);
  return head;
}

// The stream is local, so it is gone before an archive class opens the same file by name.
std::vector<uint8_t> ReadFileHead(const std::string& FileName, const std::vector<TVazLibraryHandler>& Handlers) {
  TFileStream file(FileName, TFileMode::fmOpenRead);
  return ReadHead(file, HeadSizeOf(Handlers));
}

// Tries each class in turn. A handler that asked for the password and then did not take the
// archive found the password wrong (7z with encrypted names answers so): no other class is
// to make something of encrypted data.
template <class A, class Ref>
std::unique_ptr<A> OpenFirst(const std::vector<Ref>& Classes, const std::function<std::unique_ptr<A>(Ref)>& Create,
                             const TVazArchivePreparation<A>& Prepare, std::string_view Name) {
  for (const Ref& cls : Classes) {
    std::unique_ptr<A> archive = Create(cls);
    // Prepare runs anew for each class tried, and before the password handler is wrapped, so that
    // a handler it sets is the one passed on to.
    if (Prepare) Prepare(*archive);
    bool askedPassword = false;
    TVazCompressionGetPasswordEvent given = archive->OnOpenPassword();
    // The wrapper holds a reference to a local of this loop pass, so it must not stay on an
    // archive that is returned. With no handler given it answers false, but the request is still
    // noted.
    archive->SetOnOpenPassword([&askedPassword, given](TVazCompressionArchive* Sender, std::string& Password) {
      askedPassword = true;
      return given ? given(Sender, Password) : false;
    });
    try {
      // Listing is the test of whether the class takes the file. Exceptions other than the two
      // caught here leave the function and end the search.
      archive->ListFiles();
    } catch (const EVazCompressionDamaged&) {
      // The class took the file as its own and found it damaged: what can be read of it may
      // still be wanted, and its errors stay on it.
    } catch (const EVazCompressionFalse&) {
      // This test comes before the others: a cancelled listing would otherwise be reported as a
      // wrong password or go on to the next class.
      if (archive->CancelCurrentOperation()) throw EVazCompressionCancelled("User abort");
      if (askedPassword)
        throw EVazCompressionError("Cannot open encrypted archive " + std::string(Name) + ". Wrong password?");
      continue;
    }
    // Puts the caller's own handler back before askedPassword goes out of scope, also for an
    // archive that was found damaged.
    archive->SetOnOpenPassword(std::move(given));
    return archive;
  }
  // Reached when every candidate refused the file, and also when there were no candidates.
  throw EVazCompressionError("Cannot open " + std::string(Name) + " as an archive");
}

}  // namespace

// The number of bytes a caller should read before calling the candidate functions below; with a
// shorter head, signatures that end beyond it are not found.
int64_t DetectionHeadSize() { return HeadSizeOf(ListLibraryHandlers()); }

TVazDecompressArchiveClassArray DecompressClassCandidates(const TVazCompressionArchiveFormats& Registry,
                                                          std::string_view FileName,
                                                          std::span<const uint8_t> Head) {
  return Candidates(Registry.DecompressFormatCount(), &TVazCompressionArchiveFormats::DecompressFormatAt, Registry,
                    FileName, Head, ListLibraryHandlers());
}

TVazUpdateArchiveClassArray UpdateClassCandidates(const TVazCompressionArchiveFormats& Registry,
                                                  std::string_view FileName, std::span<const uint8_t> Head) {
  return Candidates(Registry.UpdateFormatCount(), &TVazCompressionArchiveFormats::UpdateFormatAt, Registry, FileName,
                    Head, ListLibraryHandlers());
}

std::unique_ptr<TVazDecompressArchive> OpenArchiveByContent(const std::string& FileName,
                                                            const TVazArchivePreparation<TVazDecompressArchive>& Prepare,
                                                            const TVazCompressionArchiveFormats& Registry) {
  const std::vector<TVazLibraryHandler> handlers = ListLibraryHandlers();
  const std::vector<uint8_t> head = ReadFileHead(FileName, handlers);
  const TVazDecompressArchiveClassArray classes =
      Candidates(Registry.DecompressFormatCount(), &TVazCompressionArchiveFormats::DecompressFormatAt, Registry,
                 FileName, head, handlers);
  return OpenFirst<TVazDecompressArchive, TVazDecompressArchiveClass>(
      classes, [&](TVazDecompressArchiveClass c) { return c.Create(FileName, 0, false); }, Prepare, FileName);
}

// NameHint serves only for matching masks and for error messages; the data comes from Stream. With
// an empty or misleading hint, a class can still be found by its signature.
std::unique_ptr<TVazDecompressArchive> OpenArchiveByContent(TStream& Stream, std::string_view NameHint,
                                                            const TVazArchivePreparation<TVazDecompressArchive>& Prepare,
                                                            const TVazCompressionArchiveFormats& Registry) {
  const std::vector<TVazLibraryHandler> handlers = ListLibraryHandlers();
  const std::vector<uint8_t> head = ReadHead(Stream, HeadSizeOf(handlers));
  const TVazDecompressArchiveClassArray classes =
      Candidates(Registry.DecompressFormatCount(), &TVazCompressionArchiveFormats::DecompressFormatAt, Registry,
                 NameHint, head, handlers);
  return OpenFirst<TVazDecompressArchive, TVazDecompressArchiveClass>(
      classes, [&](TVazDecompressArchiveClass c) { return c.Create(&Stream, 0, false); }, Prepare, NameHint);
}

// Searches only the update classes, so a format that has just a reader is not tried here.
std::unique_ptr<TVazUpdateArchive> OpenUpdateArchiveByContent(const std::string& FileName,
                                                              const TVazArchivePreparation<TVazUpdateArchive>& Prepare,
                                                              const TVazCompressionArchiveFormats& Registry) {
  const std::vector<TVazLibraryHandler> handlers = ListLibraryHandlers();
  const std::vector<uint8_t> head = ReadFileHead(FileName, handlers);
  const TVazUpdateArchiveClassArray classes = Candidates(
      Registry.UpdateFormatCount(), &TVazCompressionArchiveFormats::UpdateFormatAt, Registry, FileName, head, handlers);
  return OpenFirst<TVazUpdateArchive, TVazUpdateArchiveClass>(
      classes, [&](TVazUpdateArchiveClass c) { return c.Create(FileName, 0, false); }, Prepare, FileName);
}

}  // namespace vaz
