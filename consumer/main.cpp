// Writes a zip archive of one file with the installed engine, lists it and extracts it again:
// what a first program on the engine does. Usage: consumer WORK_FOLDER
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>

#include <vazarchive/VazCompression.h>

// Returns 2 for a wrong argument count, 1 for a failed check or an exception, and 0 when the round
// trip succeeds.
int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: consumer WORK_FOLDER\n";
    return 2;
  }
  const std::string work = argv[1];
  const std::string input = work + "/hello.txt";
  const std::string archiveName = work + "/hello.zip";
  // The unnamed stream is destroyed at the end of this statement, so the text is flushed and
  // closed before AddFile names the file.
  std::ofstream(input) << "hello from a consumer\n";
  try {
    vaz::TVazCompressionArchiveFormats& formats = vaz::GetFormatRegistry();
    {
      // The writer lives in its own block, so it is destroyed before the reader is created on the
      // same archive.
      auto writer = formats.FindUpdateFormat(archiveName).Create(archiveName, 0, false);
      writer->AddFile("hello.txt", input);
      writer->Compress();
    }
    auto reader = formats.FindDecompressFormat(archiveName).Create(archiveName, 0, false);
    reader->ListFiles();
    // The count is tested first, so Items(0) is not reached on an empty list.
    if (reader->ItemCount() != 1 || reader->Items(0).PackedName() != "hello.txt") {
      std::cerr << "consumer: the archive does not hold hello.txt alone\n";
      return 1;
    }
    reader->ExtractAll(work + "/out", true);
    // A missing file leaves the text empty, which the comparison below reports as a difference.
    std::ifstream extracted(work + "/out/hello.txt");
    const std::string text((std::istreambuf_iterator<char>(extracted)), std::istreambuf_iterator<char>());
    if (text != "hello from a consumer\n") {
      std::cerr << "consumer: the extracted file differs\n";
      return 1;
    }
  } catch (const std::exception& e) {
    std::cerr << "consumer: " << e.what() << "\n";
    return 1;
  }
  std::cout << "consumer: built against " << VAZARCHIVE_VERSION << ", running with "
            << vaz::VazarchiveVersion() << "\n";
  return 0;
}
