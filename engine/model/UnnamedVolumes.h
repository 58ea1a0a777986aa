#pragma once
// Volumes written without a name. Where the system makes such files, the new copy of a volume
// is written into a file that has no name in the volume's folder, so that a process killed in
// the middle, or a machine that stops, leaves nothing of it behind; only once it is complete
// is it given its temporary name, just before it takes the place of the real volume. Where
// none can be made the caller writes under the temporary name from the start.
#include <cstdint>
#include <memory>
#include <string>

#include <vazarchive/platform/Stream.h>

namespace vaz {

// A new file without a name in the folder of FileName, with the permissions KeptMode as they
// stand when given (those of the file it will replace), else those of any new file; nullptr
// when none can be made there, for whatever reason (the caller's named way says why).
std::unique_ptr<TStream> CreateUnnamedVolume(const std::string& FileName, const uint32_t* KeptMode);
// Stream is a volume of CreateUnnamedVolume that has no name yet.
bool IsUnnamedVolume(const TStream* Stream);
// Gives the unnamed volume Stream the first fresh temporary name of FileName (FreshTmpFileName),
// which is returned: from then on the name is the caller's. Empty with errno set on failure.
std::string NameUnnamedVolume(TStream& Stream, const std::string& FileName);
// Why the new copy of FileName could not be given its name, for the system's error Code.
std::string UnnamedVolumeFailure(const std::string& FileName, int Code);

}  // namespace vaz
