// Lists any archive the engine can read, found by its content whatever its name says: type,
// then one line per item (size, packed size, modification time, name).
// Usage: list ARCHIVE
#include <cstdio>
#include <ctime>
#include <iostream>
#include <vazarchive/VazCompression.h>

int main(int argc, char** argv) {
  if (argc != 2) return std::cerr << "usage: list ARCHIVE\n", 2;
  try {
    std::unique_ptr<vaz::TVazDecompressArchive> archive = vaz::OpenArchiveByContent(argv[1]);
    std::cout << "type: " << archive->ClassInfo().ArchiveName << "\n";
    for (const std::string& warning : archive->ArchiveWarnings()) std::cout << "warning: " << warning << "\n";
    for (int32_t i = 0; i < archive->ItemCount(); ++i) {
      const vaz::TVazCompressionItem& item = archive->Items(i);
      char when[32] = "";
      const std::time_t seconds = vaz::FileTimeToTimespec(item.LastWriteTime()).tv_sec;
      std::tm utc;
      if (gmtime_r(&seconds, &utc)) std::strftime(when, sizeof when, "%Y-%m-%d %H:%M:%S", &utc);
      std::printf("%12lld %12lld  %s  %s%s\n", static_cast<long long>(item.FileSize()),
                  static_cast<long long>(item.PackedSize()), when, item.PackedName().c_str(),
                  item.Directory() ? "/" : "");
    }
  } catch (const std::exception& e) {  // e.g. "Cannot open notes.txt as an archive"
    std::cerr << "list: " << e.what() << "\n";
    return 1;
  }
  return 0;
}
