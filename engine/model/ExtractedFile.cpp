/*
 * Puts an extracted item in place once its data has arrived: a finished file takes its name, a
 * symbolic link is made from its text, and a hard link is made to an earlier file or replaced by a
 * copy. The library first writes into DataStream, then Commit acts on Kind. Commit reports system
 * failures as errno values and a link that leads out through Refusal with a result of 0, so
 * callers must look at both.
 */
#include "ExtractedFile.h"

#include <cerrno>
#include <climits>
#include <cstring>

#include "TargetFolders.h"
#include <vazarchive/platform/Errors.h>
#include "FileUtils.h"
#include "PathNames.h"
#include "PosixIo.h"

namespace vaz {

namespace {

// Keeps what the library writes of a link's text, up to the longest path the system takes;
// more marks the text as unusable instead of filling memory with an archive's claim.
class TLinkTextSink final : public TStream {
 public:
  int32_t Read(void*, int32_t) override { return 0; }
  int32_t Write(const void* Buffer, int32_t Count) override {
    if (Count <= 0) return 0;
    // Once set, the flag stays set and nothing more is kept. With a PATH_MAX of 4096, 4000 bytes
    // followed by 100 leave the first 4000 and the mark.
    if (FText.size() + static_cast<size_t>(Count) > PATH_MAX) FOverflow = true;
    if (!FOverflow) FText.append(static_cast<const char*>(Buffer), static_cast<size_t>(Count));
    // Dropped bytes count as written, so the writer sees no short write; Commit refuses the link
    // later.
    return Count;
  }
  int64_t Seek(int64_t, TSeekOrigin) override { return static_cast<int64_t>(FText.size()); }
  void SetSize(int64_t) override {}
  const std::string& Text() const { return FText; }
  bool Overflow() const { return FOverflow; }

 private:
  std::string FText;
  bool FOverflow = false;
};

int CopyFile(int From, TStream& To) {
  char buffer[65536];
  while (true) {
    const ssize_t n = ReadFully(From, buffer, sizeof buffer);
    if (n < 0) return errno;
    if (n == 0) return 0;
    To.WriteBuffer(buffer, static_cast<int32_t>(n));
  }
}

}  // namespace

mode_t ExtractedFileType(const TVazCompressionItem& Item) {
  constexpr uint32_t kUnixExtension = 0x8000;
  const TVazCompressionItemProperties valid = Item.ValidProperties();
  if (valid.Contains(ipPosixAttrib) && (Item.PosixAttrib() & S_IFMT)) return Item.PosixAttrib() & S_IFMT;
  // The high 16 bits hold a Unix mode: 0xA1FF8000 gives 0xA1FF, whose type bits 0xA000 are
  // S_IFLNK.
  if (valid.Contains(ipAttributes) && (Item.Attributes() & kUnixExtension)) return (Item.Attributes() >> 16) & S_IFMT;
  return 0;
}

bool LinkTextLeadsOut(TVazTargetFolders& Folders, const std::string& Relative, const std::string& Text) {
  // A system call would end the text at a NUL, so the link made would differ from the text
  // checked.
  if (Text.empty() || Text.front() == '/' || Text.find('\0') != std::string::npos) return true;
  // The text counts from the link's own folder: "../c" in "a/b" gives "a/c", while "../../../x"
  // gives "../x" and is refused.
  const std::string target = CanonicalPath(Relative.empty() ? Text : Relative + '/' + Text);
  if (target == ".." || target.starts_with("../")) return true;
  // Through links already there: each folder on the way, and the target's own name when it
  // is a link, must stay inside as well.
  const size_t slash = target.rfind('/');
  const std::string parent = slash == std::string::npos || target == "." ? std::string() : target.substr(0, slash);
  if (Folders.Open(parent, false).Refusal == erLinkLeadsOutside) return true;
  return target != "." && Folders.Open(target, false).Refusal == erLinkLeadsOutside;
}

std::unique_ptr<TStream> NewLinkTextSink() { return std::make_unique<TLinkTextSink>(); }

TStream* TVazExtractedFile::DataStream() const {
  if (File) return File.get();
  return LinkData.get();
}

int TVazExtractedFile::Commit(const timespec Times[2], TVazExtractionRefusal& Refusal) {
  Refusal = erNone;
  switch (Kind) {
    case efFile: return File->Commit(Mode, Times, Replace);
    case efSymbolicLink: {
      const auto* sink = static_cast<const TLinkTextSink*>(LinkData.get());
      const std::string text = !LinkText.empty() ? LinkText : sink ? sink->Text() : std::string();
      // Checked here even if the text was checked before: text sent as data is complete only now,
      // and links made since then can change where a path leads.
      if ((LinkText.empty() && sink && sink->Overflow()) || !Folders || LinkTextLeadsOut(*Folders, Relative, text)) {
        Refusal = erLinkLeadsOutside;
        return 0;
      }
      return PlaceSymbolicLink(*Folder, Name, text, Times, Replace);
    }
    case efHardLink: {
      const TEntryType source = EntryTypeAt(Source->Handle(), SourceName);
      if (source == TEntryType::etMissing) return errno;
      if (source != TEntryType::etFile) return EPERM;
      const int linked = PlaceHardLink(*Source, SourceName, *Folder, Name, Replace);
      // Success and all other errors return here; only these four lead to the copy.
      if (linked != EPERM && linked != EXDEV && linked != EMLINK && linked != EACCES) return linked;
      // Where the system refuses a new name for it, the file's data is copied instead.
      const int from = OpenFileAt(Source->Handle(), SourceName);
      if (from < 0) return errno;
      int error = 0;
      std::unique_ptr<TReplacingFileStream> copy = TReplacingFileStream::Create(Folder, Name, Name, error);
      if (copy) {
        // The exception becomes an errno, so the descriptor below is still closed.
        try {
          error = CopyFile(from, *copy);
        } catch (const EStreamError&) {
          error = EIO;
        }
        // Only a whole copy is committed, so a partial one does not take the target's name.
        if (error == 0) error = copy->Commit(Mode, Times, Replace);
      }
      CloseDescriptor(from);
      return error;
    }
  }
  return EINVAL;
}

}  // namespace vaz
