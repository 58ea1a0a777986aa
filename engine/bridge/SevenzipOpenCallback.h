#pragma once
// Answers the library while it opens an archive: progress in files, cancellation and the
// password of an archive whose headers are encrypted.
#include "engine/model/SafecallObject.h"

namespace vaz {

class TVazCompressionArchive;

class TVazSevenzipOpenCallback final : public TVazComObject<IArchiveOpenCallback, ICryptoGetTextPassword> {
 public:
  explicit TVazSevenzipOpenCallback(TVazCompressionArchive* AArchive);

  HRESULT SetTotal(const UInt64* files, const UInt64* bytes) override;
  HRESULT SetCompleted(const UInt64* files, const UInt64* bytes) override;
  // Asks OnOpenPassword first; a refusal cancels the opening.
  HRESULT CryptoGetTextPassword(BSTR* password) override;

 protected:
  ~TVazSevenzipOpenCallback() override = default;

 private:
  TVazCompressionArchive* FArchive;
};

}  // namespace vaz
