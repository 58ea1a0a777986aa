#pragma once
// The events an archive raises; Sender is the archive (may be nullptr). In-out parameters are
// references that the handler may change. Streams travel with an ownership flag: a stream the
// handler puts in place is freed by the engine when the handler sets the flag, and must
// otherwise outlive the operation.
//
// Threads. The 7-Zip library runs an operation (Compress, ListFiles, ExtractAll,
// ExtractSelected) on threads of its own while the caller's thread waits inside the call, and
// calls back from them: OnProgress, OnRatio, OnExtract, OnExistingTarget, OnVolume,
// OnVolumeMaxSize and OnTmpVolume may run on any of those threads, and a progress event may
// run at the same time as an item's event of the same archive. A handler touches only what is
// safe from any thread (its own synchronised state, and of the archive only
// SetCancelCurrentOperation, CancelCurrentOperation, ProgressMax and CurrentItemIndex) and
// calls no operation of the archive; a window posts itself an event rather than touching a
// widget. OnOpenPassword runs while the archive is being opened and OnReplace at the end of an
// update's Compress, on the thread that called the operation. An exception a handler raises
// ends the operation with an error.
#include <cstdint>
#include <functional>
#include <string>

#include <vazarchive/platform/Stream.h>

namespace vaz {

class TVazCompressionArchive;

// Asked for the password of an archive whose names are encrypted, while it is opened;
// Password holds the archive's own (SetPassword) and takes the answer. False refuses to give
// one: the archive is not opened.
using TVazCompressionGetPasswordEvent = std::function<bool(TVazCompressionArchive* Sender, std::string& Password)>;
// Value bytes of MaxValue done in the running operation; MaxValue may grow while it runs.
// Setting the archive's CancelCurrentOperation here stops the operation at this report.
using TVazCompressionProgressEvent =
    std::function<void(TVazCompressionArchive* Sender, int64_t Value, int64_t MaxValue)>;
// InSize bytes read and OutSize bytes written so far, for a compression ratio.
using TVazCompressionRatioEvent = std::function<void(TVazCompressionArchive* Sender, int64_t InSize, int64_t OutSize)>;
// Volume Index is needed: FileName holds the volume's name, or the name the archive's mask
// gives it (empty without a mask), Stream the volume's stream if it has one, OwnsStream whether
// the archive frees it (for a volume without a stream yet: the one handed in). The handler may name another file, or hand in a stream with OwnsStream
// telling whether the archive frees it; a stream it puts in place of the volume's own is freed
// by the archive when the archive owned it. Without a stream the archive opens the file named
// (and closes it itself); with neither a stream nor a name there is no such volume.
using TVazCompressionVolumeEvent = std::function<void(TVazCompressionArchive* Sender, int32_t Index,
                                                      std::string& FileName, TStream*& Stream, bool& OwnsStream)>;
// The size limit of new volume Index (0: none), which the handler may change.
using TVazCompressionVolumeMaxSizeEvent =
    std::function<void(TVazCompressionArchive* Sender, int32_t Index, int64_t& VolumeMaxSize)>;
// Before item Index is extracted: FileName is its target below the destination. The handler
// may change it, or hand in Stream to receive the data instead of a file, with OwnsStream
// telling whether the archive frees it (once, when the item is done with it); a stream it puts
// in place of one the item was given is the handler's again. False skips the item.
using TVazCompressionExtractEvent = std::function<bool(TVazCompressionArchive* Sender, int32_t Index,
                                                       std::string& FileName, TStream*& Stream, bool& OwnsStream)>;
// What an extraction finds at an item's target when something is there already.
enum TVazExistingTarget : uint8_t {
  etFile,     // a regular file
  etLink,     // a symbolic link (never followed: a replacement takes the link's place)
  etSpecial,  // a FIFO, socket or device (never opened)
};
// What becomes of it: replaced by the new file as a whole (the old one is never written into),
// kept (the item is skipped), or kept with the new file placed under NewName instead, a name
// in the same folder that must be free (the handler fills it in).
enum TVazExistingTargetAction : uint8_t { eaReplace, eaSkip, eaRenameNew };
// Asked once per file item whose target exists; FileName is the target. Without a handler
// files and links are replaced and special files kept (the item is refused, erSpecialFile).
using TVazExistingTargetEvent =
    std::function<TVazExistingTargetAction(TVazCompressionArchive* Sender, int32_t Index, const std::string& FileName,
                                           TVazExistingTarget Existing, std::string& NewName)>;
// At the end of an update's Compress, for each volume: the complete new volume SrcFileName is
// to take the place of the old one, DestFileName; SrcStream and DestStream are the volume's
// streams, the flags whether the archive frees them. A stream the handler takes out (or puts
// another in place of) is the handler's from then on; a flag it clears gives it the stream.
// True when the handler has replaced the volume itself (the engine then leaves it alone);
// false lets the engine move it in.
using TVazCompressionReplaceEvent =
    std::function<bool(TVazCompressionArchive* Sender, const std::string& SrcFileName, const std::string& DestFileName,
                       TStream*& SrcStream, TStream*& DestStream, bool& OwnsSrcStream, bool& OwnsDestStream)>;

}  // namespace vaz
