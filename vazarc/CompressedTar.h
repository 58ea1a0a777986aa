#pragma once
// Names that call for a tar inside a single-stream format (x.tar.gz, x.tgz, ...).
#include <string>

namespace vaz::cli {

struct TCompressedTarName {
  std::string Outer;       // the outer format's short name ("gzip"); empty: no such name
  bool Writable = false;   // the library writes the outer format
  std::string InnerName;   // the tar's name inside it (x.tgz holds x.tar)
};

TCompressedTarName CompressedTarName(const std::string& archiveName);

}  // namespace vaz::cli
