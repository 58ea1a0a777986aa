#pragma once
// The library writes through this adapter straight into a stream, or into an archive item's
// stream (extraction). Reference-counted; it lives while the library or the engine holds it.
#include <cstdint>
#include <vector>

#include "AdapterTarget.h"
#include "SafecallObject.h"

namespace vaz {

class TVazSevenzipOutStream final : public TVazComObject<ISequentialOutStream, IOutStream> {
 public:
  TVazSevenzipOutStream(TVazCompressionArchive* AArchive, int32_t AItemIndex);
  // ATruncateOnRelease: at the end the stream is cut to the highest position written, so that
  // nothing of an older, longer content survives behind the new one. Such an archive stream
  // gathers the library's small writes (a tar header, a file's few bytes, its padding) into
  // large ones; Finish must then end a successful writing.
  TVazSevenzipOutStream(TVazStreamHolder AStream, bool ATruncateOnRelease);

  // Writes what is gathered and cuts the stream to its end; raises what the stream raises.
  // Without it the release does the same but cannot report a failure.
  void Finish();

  // See TVazAdapterTarget::SetTracksCurrentItem.
  void SetTracksCurrentItem(bool Value) { FTarget.SetTracksCurrentItem(Value); }

  HRESULT Write(const void* data, UInt32 size, UInt32* processedSize) override;
  HRESULT Seek(Int64 offset, UInt32 origin, UInt64* newPosition) override;
  HRESULT SetSize(UInt64 newSize) override;

 protected:
  ~TVazSevenzipOutStream() override;

 private:
  void NoteEnd(int64_t End);
  void WriteGathered();

  TVazAdapterTarget FTarget;
  bool FTruncateOnRelease = false;
  bool FFinished = false;
  int64_t FMaximumPosition = 0;
  std::vector<unsigned char> FGathered;  // reserved once; written when full, on a seek and at the end
};

// For a stream that goes one way (standard output): the library is offered no seeking, so a
// format that has to go back (7z) refuses, and the others write in one pass.
class TVazSevenzipSequentialOutStream final : public TVazComObject<ISequentialOutStream> {
 public:
  explicit TVazSevenzipSequentialOutStream(TStream* AStream) : FTarget(TVazStreamHolder::Lent(AStream)) {}

  HRESULT Write(const void* data, UInt32 size, UInt32* processedSize) override;

 protected:
  ~TVazSevenzipSequentialOutStream() override = default;

 private:
  TVazAdapterTarget FTarget;
};

}  // namespace vaz
