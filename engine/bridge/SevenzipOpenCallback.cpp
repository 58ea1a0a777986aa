#include "engine/bridge/SevenzipOpenCallback.h"

#include "engine/bridge/ProgressReport.h"
#include "engine/model/CompressionArchive.h"
#include "sevenzip/Values.h"

namespace vaz {

TVazSevenzipOpenCallback::TVazSevenzipOpenCallback(TVazCompressionArchive* AArchive) : FArchive(AArchive) {}

HRESULT TVazSevenzipOpenCallback::SetTotal(const UInt64* files, const UInt64*) {
  return Guarded([&] {
    if (files) FArchive->SetProgressMax(static_cast<int64_t>(*files));
    if (FArchive->CancelCurrentOperation()) RaiseUserAbort();
  });
}

HRESULT TVazSevenzipOpenCallback::SetCompleted(const UInt64* files, const UInt64*) {
  // Opening progress counts files; the byte counts are not used.
  return Guarded([&] { ReportCompleted(*FArchive, files); });
}

HRESULT TVazSevenzipOpenCallback::CryptoGetTextPassword(BSTR* password) {
  return Guarded([&] {
    if (password) *password = nullptr;
    if (!FArchive->QueryOpenPassword()) RaiseUserAbort();
    if (password) *password = AllocBStr(FArchive->Password());
  });
}

}  // namespace vaz
