// Creates a 7z archive with a password, updates it, lists and extracts it with a progress bar,
// and stops a long run. Usage: tour WORK_FOLDER
#include <fstream>
#include <iostream>
#include <vazarchive/VazCompression.h>
using namespace vaz;

int main(int argc, char** argv) {
  const std::string work = argc > 1 ? argv[1] : ".", name = work + "/tour.7z";
  std::ofstream(work + "/a.txt") << "first file\n";
  std::ofstream(work + "/b.txt") << "second file\n";
  // Progress comes on the library's worker threads: print, or set flags, and nothing more there.
  auto bar = [](TVazCompressionArchive*, int64_t done, int64_t total) {
    std::cerr << "\r[" << std::string(total ? 20 * done / total : 0, '#') << "]" << std::flush;
  };
  TVazCompressionArchiveFormats& formats = GetFormatRegistry();  // the formats, found by name
  try {
    auto writer = formats.FindCompressFormat(name).Create(name, 0, false);  // 0: no volume limit
    writer->SetPassword("s3cret");
    writer->AddFile("a.txt", work + "/a.txt");
    writer->Compress();
    auto update = formats.FindUpdateFormat(name).Create(name, 0, false);
    update->SetPassword("s3cret");  // for the items it adds
    update->ListFiles();            // an update starts from what the archive holds
    update->AddFile("b.txt", work + "/b.txt");
    update->Compress();  // the new archive takes the old one's place only once complete
    auto reader = OpenArchiveByContent(name, [&](TVazDecompressArchive& a) {  // opened, listed
      a.SetPassword("s3cret"), a.SetOnProgress(bar); });
    for (int32_t i = 0; i < reader->ItemCount(); ++i)
      std::cout << reader->Items(i).PackedName() << " " << reader->Items(i).FileSize() << "\n";
    reader->ExtractAll(work + "/out", true);
    auto slow = formats.FindCompressFormat(work + "/big.7z").Create(work + "/big.7z", 0, false);
    slow->AddFile("zeros", new TMemoryStream(), true);  // true: the archive owns the stream
    slow->Items(0).Stream()->SetSize(64 << 20);
    slow->SetOnProgress([](TVazCompressionArchive* a, int64_t, int64_t) { a->SetCancelCurrentOperation(true); });
    try { slow->Compress(); } catch (const Exception& e) {  // a stop fails the run and leaves no file
      if (!slow->CancelCurrentOperation()) throw;
      std::cerr << "\nstopped: " << e.what() << "\n";
    }
  } catch (const std::exception& e) {  // a failure names the file and the cause
    return std::cerr << "tour: " << e.what() << "\n", 1;
  }
}
