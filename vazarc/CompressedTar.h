#pragma once
// Names that call for a tar inside a single-stream format (x.tar.gz, x.tgz, ...), and the
// single-stream formats whose one item vazarc reads as the tar it holds.
#include <string>
#include <string_view>

namespace vaz::cli {

struct TCompressedTarName {
  std::string Outer;       // the outer format's short name ("gzip"); empty: no such name
  std::string InnerName;   // the tar's name inside it (x.tgz holds x.tar)
};

TCompressedTarName CompressedTarName(const std::string& archiveName);

// gzip, bzip2, xz, zstd, lzma, Z (a format's short name, in any letter case).
bool IsSingleStreamFormat(std::string_view shortName);

}  // namespace vaz::cli
