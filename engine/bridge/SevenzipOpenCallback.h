#pragma once
// Answers the library while it opens an archive: progress in files, cancellation, the
// password of an archive whose headers are encrypted, and the further files of an archive that
// continues beyond its first one (numbered parts).
#include <string>

#include "ComObject.h"

namespace vaz {

class TVazCompressionArchive;

class TVazSevenzipOpenCallback final
    : public TVazComObject<IArchiveOpenCallback, ICryptoGetTextPassword, IArchiveOpenVolumeCallback> {
 public:
  explicit TVazSevenzipOpenCallback(TVazCompressionArchive* Archive);
  // For one more handler of an archive already open on another, beside the first one's work:
  // no event is raised (no progress, the password is the one already given), a cancellation
  // of the archive stops it, and the archive's volume list, which the first handler may be
  // extending meanwhile, is not read: FirstVolume is the first volume's file name.
  TVazSevenzipOpenCallback(TVazCompressionArchive* Archive, std::string FirstVolume);

  HRESULT SetTotal(const UInt64* Files, const UInt64* Bytes) override;
  HRESULT SetCompleted(const UInt64* Files, const UInt64* Bytes) override;
  // Asks OnOpenPassword first; a refusal cancels the opening.
  HRESULT CryptoGetTextPassword(BSTR* Password) override;
  // kpidName: the file name of the archive's first volume, without its folder; nothing for an
  // archive read from a stream.
  HRESULT GetProperty(PROPID PropID, PROPVARIANT* Value) override;
  // Opens a file beside the first volume, read-only. Only a plain name is taken: a name with a
  // folder in it, or "." and "..", would reach beyond the archive's own folder. A name that is
  // not there, or that is refused, is answered S_FALSE with no stream, as the library expects
  // of a missing part. The stream keeps its failures where the callback keeps its own.
  HRESULT GetStream(const wchar_t* Name, IInStream** InStream) override;

 protected:
  ~TVazSevenzipOpenCallback() override = default;

 private:
  // The first volume's file name, "" when the archive has none.
  std::string FirstVolumeFileName() const;

  TVazCompressionArchive* FArchive;
  bool FQuiet = false;
  std::string FFirstVolume;
};

}  // namespace vaz
