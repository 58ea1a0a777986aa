#include "SettingsTransfer.h"

#include "ResultCheck.h"
#include <vazarchive/formats/OptionInterfaces.h>
#include <vazarchive/model/CompressionArchive.h>
#include "ComPtr.h"
#include "Values.h"

namespace vaz {

namespace {

// Indexed by the enumerations' ordinals.
constexpr const char* kCompressionMethodNames[] = {"Copy", "Deflate", "Deflate64", "BZip2", "LZMA", "LZMA2", "PPMd"};
constexpr const char* kEncryptionMethodNames[] = {"", "AES128", "AES192", "AES256", "ZIPCRYPTO"};

const char* OnOff(bool Value) { return Value ? "ON" : "OFF"; }

// The coders behind the methods do not all take every named setting: the library refuses
// "PASS" for LZMA, LZMA2 and PPMd and "A" for BZip2 (E_INVALIDARG), so sending them would leave
// those methods unwritable. An archive without a method setting keeps its one coder, which takes
// what its format offers.
bool MethodTakesPasses(const IVazArchiveCompressionMethod* Method) {
  if (!Method) return true;
  const TVazCompressionMethod m = Method->GetCompressionMethod();
  return m == cmCopy || m == cmDeflate || m == cmDeflate64 || m == cmBZip2;
}

bool MethodHasDictionary(TVazCompressionMethod Method) {
  return Method == cmBZip2 || Method == cmLZMA || Method == cmLZMA2;
}

// An archive without a method setting writes its format's own method. The 7z writer's is LZMA2,
// whose dictionary the setting stands for: not sending it would accept the setting and ignore it.
// At level 0 the 7z writer stores, and a dictionary would make it compress after all. BZ2's
// block size already follows its level, so it is left to the level.
bool DefaultMethodHasDictionary(TVazCompressionArchive& Archive) {
  if (Archive.ClassInfo().ArchiveCLSID != SevenzipFormatClassId(0x07)) return false;
  auto* level = Supports<IVazArchiveCompressionLevel>(Archive);
  return !level || level->GetCompressionLevel() > 0;
}

bool MethodTakesAlgorithm(const IVazArchiveCompressionMethod* Method) {
  return !Method || Method->GetCompressionMethod() != cmBZip2;
}

class TSettingList {
 public:
  void Number(const wchar_t* Name, uint32_t Value) { FList.push_back({Name, true, Value, {}}); }
  void Text(const wchar_t* Name, std::string Value) { FList.push_back({Name, false, 0, std::move(Value)}); }
  std::vector<TVazHandlerSetting> Take() { return std::move(FList); }

 private:
  std::vector<TVazHandlerSetting> FList;
};

}  // namespace

std::vector<TVazHandlerSetting> CollectCompressionSettings(TVazCompressionArchive& Archive, bool Reading,
                                                           bool Writing) {
  TSettingList list;
  if (!Reading && !Writing) return {};
  if (auto* threads = Supports<IVazArchiveNumberOfThreads>(Archive); threads && threads->GetNumberOfThreads() > 1)
    list.Number(L"MT", threads->GetNumberOfThreads());
  if (!Writing) return list.Take();

  auto* method = Supports<IVazArchiveCompressionMethod>(Archive);
  if (method) list.Text(L"M", kCompressionMethodNames[method->GetCompressionMethod()]);
  if (auto* level = Supports<IVazArchiveCompressionLevel>(Archive)) list.Number(L"X", level->GetCompressionLevel());
  if (auto* encryption = Supports<IVazArchiveEncryptionMethod>(Archive);
      encryption && encryption->GetEncryptionMethod() != emNone)
    list.Text(L"EM", kEncryptionMethodNames[encryption->GetEncryptionMethod()]);
  if (auto* dictionary = Supports<IVazArchiveDictionarySize>(Archive);
      dictionary && dictionary->GetDictionarySize() > 0 && (method ? MethodHasDictionary(method->GetCompressionMethod()) : DefaultMethodHasDictionary(Archive)))
    list.Text(L"D", std::to_string(dictionary->GetDictionarySize()) + "B");
  if (auto* passes = Supports<IVazArchiveNumberOfPasses>(Archive); passes && MethodTakesPasses(method))
    list.Number(L"PASS", passes->GetNumberOfPasses());
  if (auto* sfx = Supports<IVazArchiveRemoveSfxBlock>(Archive)) list.Text(L"RSFX", OnOff(sfx->GetRemoveSfxBlock()));
  if (auto* header = Supports<IVazArchiveCompressHeader>(Archive)) {
    list.Text(L"HC", OnOff(header->GetCompressHeader()));
    if (header->GetCompressHeaderFull()) list.Text(L"HCF", OnOff(true));
  }
  if (auto* encryptHeader = Supports<IVazArchiveEncryptHeader>(Archive))
    list.Text(L"HE", OnOff(encryptHeader->GetEncryptHeader()));
  if (auto* ctime = Supports<IVazArchiveSaveCreationDateTime>(Archive))
    list.Text(L"TC", OnOff(ctime->GetSaveCreationDateTime()));
  if (auto* atime = Supports<IVazArchiveSaveLastAccessDateTime>(Archive))
    list.Text(L"TA", OnOff(atime->GetSaveLastAccessDateTime()));
  if (auto* mtime = Supports<IVazArchiveSaveLastWriteDateTime>(Archive))
    list.Text(L"TM", OnOff(mtime->GetSaveLastWriteDateTime()));
  if (auto* algorithm = Supports<IVazArchiveAlgorithm>(Archive); algorithm && MethodTakesAlgorithm(method))
    list.Number(L"A", algorithm->GetAlgorithm());
  if (auto* solid = Supports<IVazArchiveSolid>(Archive)) {
    if (solid->GetSolidExtension()) list.Text(L"S", "E");
    const int64_t block = solid->GetSolidBlockSize();
    list.Text(L"S", std::to_string(block) + (block > 0 ? "B" : "F"));
  }
  return list.Take();
}

void TransferCompressionSettings(TVazCompressionArchive& Archive, IUnknown* Handler) {
  if (!Handler) return;
  TComPtr<IUnknown> handler(Handler);
  TComPtr<ISetProperties> setter = handler.As<ISetProperties>();
  if (!setter) return;
  const bool reading = static_cast<bool>(handler.As<IInArchive>());
  const bool writing = static_cast<bool>(handler.As<IOutArchive>());
  const std::vector<TVazHandlerSetting> settings = CollectCompressionSettings(Archive, reading, writing);
  if (settings.empty()) return;

  // The owners free the strings afterwards with the module's allocator; the handler only
  // reads the values.
  std::vector<TPropVariant> owners(settings.size());
  std::vector<PROPVARIANT> values(settings.size());
  std::vector<const wchar_t*> names(settings.size());
  for (size_t i = 0; i < settings.size(); ++i) {
    names[i] = settings[i].Name.c_str();
    if (settings[i].IsNumber)
      owners[i].SetUInt32(settings[i].Number);
    else
      owners[i].SetString(settings[i].Text);
    values[i] = owners[i].Value();
  }
  CheckSevenzipCall(setter->SetProperties(names.data(), values.data(), static_cast<UInt32>(values.size())));
}

}  // namespace vaz
