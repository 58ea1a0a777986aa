#include "engine/model/ExtractionState.h"

#include <cerrno>

#include "engine/model/CompressionArchive.h"
#include "engine/model/Errors.h"
#include "platform/FileUtils.h"

namespace vaz {

void TVazExtractionState::GuardNotDecompressing() const {
  if (FDecompressing.load()) throw EVazCompressionError("Operation is not supported while decompressing");
}

std::string ExtractionTargetName(const std::string& DestinationDir, const std::string& Name) {
  if (!Name.empty() && Name.front() == '/') return std::string();
  const std::string canonical = CanonicalPath(Name);
  if (canonical == ".." || canonical.starts_with("../")) return std::string();
  return CanonicalPath(IncludeTrailingPathDelimiter(ExpandFileName(DestinationDir)) + canonical);
}

namespace {

void ForceDirectoriesOrRaise(const std::string& dir) {
  if (!ForceDirectories(dir)) {
    const int code = errno;
    throw EOSError(code, "Unable to create directory \"" + dir + "\". " + SysErrorMessage(code));
  }
}

}  // namespace

bool TVazExtractionState::PrepareTarget(TVazCompressionArchive& Archive, int32_t Index, std::string& FileName,
                                        TStream*& Stream, bool& OwnsStream) {
  if (FExtractingAllIndex != -1) FExtractingAllIndex = Index;
  TVazCompressionItem& item = Archive.Items(Index);
  item.FEngineTarget.clear();
  std::string target;
  if (FileName.empty() && !Stream) {
    std::string name = item.PackedName();
    if (name.empty()) name = ChangeFileExt(ExtractFileName(Archive.Volumes(0).FileName()), item.PackedExtension());
    target = ExtractionTargetName(FDestinationDir, name);
    if (target.empty()) return false;
    FileName = target;
  }
  bool result = true;
  if (FOnExtract) result = FOnExtract(&Archive, Index, FileName, Stream, OwnsStream);
  // Kept only while it is still the one worked out here: the handler may have chosen another.
  if (!target.empty() && FileName == target) item.FEngineTarget = target;
  if (result && !Stream && FAutoCreateSubDir)
    ForceDirectoriesOrRaise(item.Directory() ? FileName : ExtractFileDir(FileName));
  return result;
}

}  // namespace vaz
