/*
 * Holds the values a format's settings consist of and hands out typed access to them by GUID. A
 * query enters through the option set, which asks its pieces in turn; the caller then works
 * through the interface pointer it gets back. Each setter runs the guard first, then any check of
 * the value, and stores last, so a refused change leaves the old value in place. Derived classes
 * write the protected fields directly, both for defaults and when a level derives other values,
 * which bypasses guard and checks.
 */
#pragma once
// One reusable piece per option interface: the field, its getter and its setter. A format's
// settings are a set of pieces (OptionSet below); the archive class that carries them supplies
// the busy guard, whose form depends on the archive's kind, by overriding GuardSettingChange
// once for all its pieces.
#include <cstdint>

#include <vazarchive/Export.h>
#include <vazarchive/formats/LevelCoupling.h>
#include <vazarchive/formats/OptionInterfaces.h>

namespace vaz {

// Raises EVazCompressionError "Property is not available".
[[noreturn]] VAZ_API void RaisePropertyNotAvailable();

// Pieces inherit this non-virtually, so a set of seven pieces contains seven of these bases; one
// override of the guard in the class derived from the set serves them all. Protected inheritance
// in the pieces keeps outside code from reaching the guard.
class VAZ_API TVazOptionPiece {
 protected:
  ~TVazOptionPiece() = default;
  // Refuses a change while the archive is busy; runs before any check of the value.
  virtual void GuardSettingChange() = 0;
};

// Answers a query with the piece's own interface only.
template <class I, class TPiece>
void* AnswerOptionQuery(TPiece* Piece, const TGUID& IID) {
  return IID == I::IID ? static_cast<I*>(Piece) : nullptr;
}

class VAZ_API TVazThreadsOption : public IVazArchiveNumberOfThreads, protected TVazOptionPiece {
 public:
  uint32_t GetNumberOfThreads() const override { return FNumberOfThreads; }
  void SetNumberOfThreads(uint32_t Value) override {
    GuardSettingChange();
    // Any count is stored, 0 included.
    FNumberOfThreads = Value;
  }

 protected:
  void* QueryOwnOption(const TGUID& IID) { return AnswerOptionQuery<IVazArchiveNumberOfThreads>(this, IID); }
  uint32_t FNumberOfThreads = 0;
};

// The level is the one setting that derives others; the set that owns it decides how.
class VAZ_API TVazLevelOption : public IVazArchiveCompressionLevel, protected TVazOptionPiece {
 public:
  uint32_t GetCompressionLevel() const override { return FCompressionLevel; }
  uint32_t GetCompressionLevelMax() const override { return MaxCompressionLevel; }
  uint32_t GetCompressionLevelMin() const override { return MinCompressionLevel; }
  void SetCompressionLevel(uint32_t Value) override {
    GuardSettingChange();
    // Only the upper bound needs a test, as the value is unsigned and the minimum is 0: 9 passes,
    // 10 raises and keeps the previous level and everything derived from it.
    if (Value > MaxCompressionLevel) RaisePropertyNotAvailable();
    FCompressionLevel = Value;
    // May overwrite passes, dictionary size and algorithm, so a caller who wants its own values
    // for these sets them after the level.
    CoupleToLevel(Value);
  }

 protected:
  virtual void CoupleToLevel(uint32_t Level) = 0;
  void* QueryOwnOption(const TGUID& IID) { return AnswerOptionQuery<IVazArchiveCompressionLevel>(this, IID); }
  uint32_t FCompressionLevel = 0;
};

// Strict: a method outside Supported is refused. Otherwise Supported is only reported.
template <TVazCompressionMethods Supported, bool Strict>
class TVazMethodOption : public IVazArchiveCompressionMethod, protected TVazOptionPiece {
 public:
  TVazCompressionMethod GetCompressionMethod() const override { return FCompressionMethod; }
  TVazCompressionMethods GetSupportedCompressionMethods() const override { return Supported; }
  void SetCompressionMethod(TVazCompressionMethod Value) override {
    GuardSettingChange();
    // With ZipUpdateMethods, which lacks cmPPMd, choosing cmPPMd raises here and the former method
    // stays.
    if (Strict && !Supported.Contains(Value)) RaisePropertyNotAvailable();
    // The level is not applied again. In Zip, whose coupling depends on the method, values derived
    // earlier stay until the next SetCompressionLevel, so set the method before the level.
    FCompressionMethod = Value;
  }

 protected:
  void* QueryOwnOption(const TGUID& IID) { return AnswerOptionQuery<IVazArchiveCompressionMethod>(this, IID); }
  TVazCompressionMethod FCompressionMethod = cmCopy;
};

template <TVazEncryptionMethods Supported>
class TVazEncryptionOption : public IVazArchiveEncryptionMethod, protected TVazOptionPiece {
 public:
  TVazEncryptionMethod GetEncryptionMethod() const override { return FEncryptionMethod; }
  TVazEncryptionMethods GetSupportedEncryptionMethods() const override { return Supported; }
  void SetEncryptionMethod(TVazEncryptionMethod Value) override {
    GuardSettingChange();
    // There is no lenient variant as there is for methods. emNone has to be in Supported for
    // encryption to be switched off through this setter; AllEncryptionMethods includes it.
    if (!Supported.Contains(Value)) RaisePropertyNotAvailable();
    FEncryptionMethod = Value;
  }

 protected:
  void* QueryOwnOption(const TGUID& IID) { return AnswerOptionQuery<IVazArchiveEncryptionMethod>(this, IID); }
  TVazEncryptionMethod FEncryptionMethod = emNone;
};

class VAZ_API TVazDictionaryOption : public IVazArchiveDictionarySize, protected TVazOptionPiece {
 public:
  uint32_t GetDictionarySize() const override { return FDictionarySize; }
  void SetDictionarySize(uint32_t Value) override {
    GuardSettingChange();
    // The level stays as it is; the dependence runs only from level to dictionary size.
    FDictionarySize = Value;
  }

 protected:
  void* QueryOwnOption(const TGUID& IID) { return AnswerOptionQuery<IVazArchiveDictionarySize>(this, IID); }
  // A placeholder until the settings class assigns its default, for example 900000 for Zip or 16
  // MiB for 7z.
  uint32_t FDictionarySize = 0;
};

class VAZ_API TVazPassesOption : public IVazArchiveNumberOfPasses, protected TVazOptionPiece {
 public:
  uint32_t GetNumberOfPasses() const override { return FNumberOfPasses; }
  void SetNumberOfPasses(uint32_t Value) override {
    GuardSettingChange();
    FNumberOfPasses = Value;
  }

 protected:
  void* QueryOwnOption(const TGUID& IID) { return AnswerOptionQuery<IVazArchiveNumberOfPasses>(this, IID); }
  uint32_t FNumberOfPasses = 0;
};

// Strict: only the values of GetSupportedAlgorithms are taken.
template <bool Strict>
class TVazAlgorithmOption : public IVazArchiveAlgorithm, protected TVazOptionPiece {
 public:
  uint32_t GetAlgorithm() const override { return FAlgorithm; }
  TDynCardinalArray GetSupportedAlgorithms() const override { return {0, 1}; }
  void SetAlgorithm(uint32_t Value) override {
    GuardSettingChange();
    // The test is the list {0, 1} of GetSupportedAlgorithms written as a bound, so both change
    // together. A value of 2 raises in Zip, which is strict, and is stored in GZip, which is not.
    if (Strict && Value > 1) RaisePropertyNotAvailable();
    FAlgorithm = Value;
  }

 protected:
  void* QueryOwnOption(const TGUID& IID) { return AnswerOptionQuery<IVazArchiveAlgorithm>(this, IID); }
  uint32_t FAlgorithm = 0;
};

class VAZ_API TVazRemoveSfxOption : public IVazArchiveRemoveSfxBlock, protected TVazOptionPiece {
 public:
  bool GetRemoveSfxBlock() const override { return FRemoveSfxBlock; }
  void SetRemoveSfxBlock(bool Value) override {
    GuardSettingChange();
    FRemoveSfxBlock = Value;
  }

 protected:
  void* QueryOwnOption(const TGUID& IID) { return AnswerOptionQuery<IVazArchiveRemoveSfxBlock>(this, IID); }
  bool FRemoveSfxBlock = false;
};

// The two flags are independent: setting one neither sets nor clears the other.
class VAZ_API TVazCompressHeaderOption : public IVazArchiveCompressHeader, protected TVazOptionPiece {
 public:
  bool GetCompressHeader() const override { return FCompressHeader; }
  bool GetCompressHeaderFull() const override { return FCompressHeaderFull; }
  void SetCompressHeader(bool Value) override {
    GuardSettingChange();
    FCompressHeader = Value;
  }
  void SetCompressHeaderFull(bool Value) override {
    GuardSettingChange();
    FCompressHeaderFull = Value;
  }

 protected:
  void* QueryOwnOption(const TGUID& IID) { return AnswerOptionQuery<IVazArchiveCompressHeader>(this, IID); }
  bool FCompressHeader = false;
  bool FCompressHeaderFull = false;
};

class VAZ_API TVazEncryptHeaderOption : public IVazArchiveEncryptHeader, protected TVazOptionPiece {
 public:
  bool GetEncryptHeader() const override { return FEncryptHeader; }
  void SetEncryptHeader(bool Value) override {
    GuardSettingChange();
    FEncryptHeader = Value;
  }

 protected:
  void* QueryOwnOption(const TGUID& IID) { return AnswerOptionQuery<IVazArchiveEncryptHeader>(this, IID); }
  bool FEncryptHeader = false;
};

class VAZ_API TVazSaveCreationTimeOption : public IVazArchiveSaveCreationDateTime, protected TVazOptionPiece {
 public:
  bool GetSaveCreationDateTime() const override { return FSaveCreationDateTime; }
  void SetSaveCreationDateTime(bool Value) override {
    GuardSettingChange();
    FSaveCreationDateTime = Value;
  }

 protected:
  void* QueryOwnOption(const TGUID& IID) { return AnswerOptionQuery<IVazArchiveSaveCreationDateTime>(this, IID); }
  bool FSaveCreationDateTime = false;
};

class VAZ_API TVazSaveLastAccessTimeOption : public IVazArchiveSaveLastAccessDateTime, protected TVazOptionPiece {
 public:
  bool GetSaveLastAccessDateTime() const override { return FSaveLastAccessDateTime; }
  void SetSaveLastAccessDateTime(bool Value) override {
    GuardSettingChange();
    FSaveLastAccessDateTime = Value;
  }

 protected:
  void* QueryOwnOption(const TGUID& IID) { return AnswerOptionQuery<IVazArchiveSaveLastAccessDateTime>(this, IID); }
  bool FSaveLastAccessDateTime = false;
};

class VAZ_API TVazSaveLastWriteTimeOption : public IVazArchiveSaveLastWriteDateTime, protected TVazOptionPiece {
 public:
  bool GetSaveLastWriteDateTime() const override { return FSaveLastWriteDateTime; }
  void SetSaveLastWriteDateTime(bool Value) override {
    GuardSettingChange();
    FSaveLastWriteDateTime = Value;
  }

 protected:
  void* QueryOwnOption(const TGUID& IID) { return AnswerOptionQuery<IVazArchiveSaveLastWriteDateTime>(this, IID); }
  bool FSaveLastWriteDateTime = false;
};

class VAZ_API TVazSolidOption : public IVazArchiveSolid, protected TVazOptionPiece {
 public:
  int64_t GetSolidBlockSize() const override { return FSolidBlockSize; }
  bool GetSolidExtension() const override { return FSolidExtension; }
  void SetSolidBlockSize(int64_t Value) override {
    GuardSettingChange();
    // Stored without a range check. The 7z compress default, 4294967295, is beyond a signed 32-bit
    // integer, so the value must stay 64 bits wide on its way.
    FSolidBlockSize = Value;
  }
  void SetSolidExtension(bool Value) override {
    GuardSettingChange();
    FSolidExtension = Value;
  }

 protected:
  void* QueryOwnOption(const TGUID& IID) { return AnswerOptionQuery<IVazArchiveSolid>(this, IID); }
  int64_t FSolidBlockSize = 0;
  bool FSolidExtension = false;
};

// A format's settings: the pieces it offers, answering a query for exactly their interfaces.
template <class... Pieces>
class TVazOptionSet : public Pieces... {
 protected:
  ~TVazOptionSet() = default;
  void* QueryOptionSet(const TGUID& IID) {
    void* found = nullptr;
    ((found = found ? found : Pieces::QueryOwnOption(IID)), ...);
    return found;
  }
};

}  // namespace vaz
