#pragma once
// What every format class adds to its 7-Zip base: its settings. The class-level facts of its
// format row go into the class descriptor (FormatCatalogue.cpp); here are the instance parts:
// defaults, the answers to option queries and the busy guard of the setters, which depends on
// the kind of archive.
#include <type_traits>

#include <vazarchive/formats/FormatSettings.h>
#include <vazarchive/model/ArchiveClass.h>
#include <vazarchive/model/CompressArchive.h>
#include <vazarchive/model/DecompressArchive.h>
#include <vazarchive/model/UpdateArchive.h>

namespace vaz {

template <class Base, class Settings>
class TVazFormatArchive : public Base, public Settings {
 public:
  void InitializeDefaults() override {
    Base::InitializeDefaults();
    Settings::InitializeSettingDefaults();
  }

  void* QueryOptionInterface(const TGUID& IID) override {
    if (void* option = Settings::QueryOptionSet(IID)) return option;
    return Base::QueryOptionInterface(IID);
  }

 protected:
  TVazFormatArchive() = default;

  // An update archive is also a compress archive, so it is tested first.
  void GuardSettingChange() override {
    if constexpr (std::is_base_of_v<TVazUpdateArchive, Base>) {
      this->GuardNotCompressing();
      this->GuardNotDecompressing();
    } else if constexpr (std::is_base_of_v<TVazDecompressArchive, Base>) {
      this->GuardNotDecompressing();
    } else {
      static_assert(std::is_base_of_v<TVazCompressArchive, Base>, "a format class reads, writes or updates");
      this->GuardNotCompressing();
    }
  }
};

}  // namespace vaz
