#pragma once
// Opening an archive with the class that can read it, whatever its name says, in the order the
// 7z command tries its handlers: first the classes whose masks match the name (in registry
// order), then those whose signature stands at its offset in the file's first bytes, then the
// rest that can open data without a signature. The first bytes are read once for all classes.
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include <vazarchive/Export.h>
#include <vazarchive/model/DecompressArchive.h>
#include <vazarchive/formats/FormatRegistry.h>
#include <vazarchive/model/UpdateArchive.h>

namespace vaz {

// Run on each archive made for a try, before it is opened: events, password, settings.
template <class A>
using TVazArchivePreparation = std::function<void(A& Archive)>;

// The classes of the kind's list to try, in order, each once, for an archive named FileName
// (its folders play no part) whose first bytes are Head. Loads the library.
VAZ_API TVazDecompressArchiveClassArray DecompressClassCandidates(const TVazCompressionArchiveFormats& Registry,
                                                                  std::string_view FileName,
                                                                  std::span<const uint8_t> Head);
VAZ_API TVazUpdateArchiveClassArray UpdateClassCandidates(const TVazCompressionArchiveFormats& Registry,
                                                          std::string_view FileName, std::span<const uint8_t> Head);

// How many of the first bytes the signatures of the library's handlers reach into (at most a
// few MiB).
VAZ_API int64_t DetectionHeadSize();

// The archive, listed, of the first candidate class that opens FileName (or Stream, which the
// archive reads but does not own; NameHint stands for its name). A class that answers "not my
// format" gives way to the next. A class that opened the archive but found it damaged ends the
// search: the archive is returned with its ArchiveErrors, which the caller must weigh (its
// ListFiles raised them), so that what can be read of it still can be. Any other failure of a
// class that took the file as its own (a refused password, a stop) is raised as it is. EVazCompressionError
// "Cannot open <name> as an archive" when no class opens it; EFOpenError when the file cannot
// be read.
VAZ_API std::unique_ptr<TVazDecompressArchive> OpenArchiveByContent(
    const std::string& FileName, const TVazArchivePreparation<TVazDecompressArchive>& Prepare = {},
    const TVazCompressionArchiveFormats& Registry = GetFormatRegistry());
VAZ_API std::unique_ptr<TVazDecompressArchive> OpenArchiveByContent(
    TStream& Stream, std::string_view NameHint, const TVazArchivePreparation<TVazDecompressArchive>& Prepare = {},
    const TVazCompressionArchiveFormats& Registry = GetFormatRegistry());
// The same with the update classes, for changing an existing archive.
VAZ_API std::unique_ptr<TVazUpdateArchive> OpenUpdateArchiveByContent(
    const std::string& FileName, const TVazArchivePreparation<TVazUpdateArchive>& Prepare = {},
    const TVazCompressionArchiveFormats& Registry = GetFormatRegistry());

}  // namespace vaz
