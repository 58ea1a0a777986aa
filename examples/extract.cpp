// Extracts every item of an archive into a folder with a progress bar on the terminal;
// Ctrl-C stops it, leaving no partly written file. Usage: extract ARCHIVE FOLDER
#include <atomic>
#include <csignal>
#include <iostream>
#include <vazarchive/VazCompression.h>

namespace {
std::atomic<bool> interrupted{false};
}

int main(int argc, char** argv) {
  if (argc != 3) return std::cerr << "usage: extract ARCHIVE FOLDER\n", 2;
  std::signal(SIGINT, [](int) { interrupted = true; });
  try {
    auto archive = vaz::OpenArchiveByContent(argv[1], [](vaz::TVazDecompressArchive& a) {
      // Called on the library's worker threads: the archive's stop flag may be set from there.
      a.SetOnProgress([](vaz::TVazCompressionArchive* sender, int64_t done, int64_t total) {
        if (interrupted) sender->SetCancelCurrentOperation(true);
        const int percent = total > 0 ? static_cast<int>(100 * done / total) : 0;
        std::cerr << "\r" << std::string(percent / 5, '#') << std::string(20 - percent / 5, '.') << " "
                  << percent << "%" << std::flush;
      });
    });
    archive->ExtractAll(argv[2], true);  // true: folders are made as needed
    std::cerr << "\n";
    // Items the extraction refused (a name leading out of the folder, a clash) fail alone.
    int failed = 0;
    for (int32_t i = 0; i < archive->ItemCount(); ++i) {
      const vaz::TVazCompressionItem& item = archive->Items(i);
      if (item.ExtractionRefusal() != vaz::erNone || item.OperationSuccess() != vaz::osOK) {
        std::cerr << "extract: " << item.PackedName() << " was not extracted\n";
        ++failed;
      }
    }
    return failed ? 1 : 0;
  } catch (const std::exception& e) {
    std::cerr << "\nextract: " << (interrupted ? "stopped: " : "") << e.what() << "\n";
    return interrupted ? 130 : 1;
  }
}
