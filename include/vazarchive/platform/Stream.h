#pragma once
// Byte streams: the abstract TStream, the pack's TVazStream base, memory and file streams.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <vazarchive/Export.h>

namespace vaz {

enum class TSeekOrigin { soBeginning, soCurrent, soEnd };

// A stream of bytes with a position: what an archive reads items and volumes from and writes
// them to. Failures raise EStreamError or a class derived from it.
class VAZ_API TStream {
 public:
  virtual ~TStream() = default;

  // Return the number of bytes moved, which may be less than count.
  virtual int32_t Read(void* buffer, int32_t count) = 0;
  virtual int32_t Write(const void* buffer, int32_t count) = 0;
  // Returns the new position.
  virtual int64_t Seek(int64_t offset, TSeekOrigin origin) = 0;

  virtual int64_t GetSize();
  virtual void SetSize(int64_t newSize);

  // A stream that goes one way only (a pipe, a terminal, standard input or output): it is
  // read or written in order and never sought, and its size is not known beforehand. The
  // archive classes hand the library such a stream as one it cannot seek, so that only the
  // formats that read or write in one pass take it.
  [[nodiscard]] virtual bool Sequential() { return false; }

  int64_t Position() { return Seek(0, TSeekOrigin::soCurrent); }
  void SetPosition(int64_t position) { Seek(position, TSeekOrigin::soBeginning); }

  // Whole transfers or EStreamError.
  void ReadBuffer(void* buffer, int32_t count);
  void WriteBuffer(const void* buffer, int32_t count);

  // count 0 copies the whole source from its start; returns the bytes copied.
  int64_t CopyFrom(TStream& source, int64_t count);

  // Brings what was written to lasting storage; raises when that fails. Streams that keep
  // nothing outside the process have nothing to do.
  virtual void Flush() {}

 protected:
  // Every failure of the generic stream routines goes through here, so that a family of
  // streams can raise its own error class.
  [[noreturn]] virtual void RaiseStreamError(const std::string& message);
};

// Base of the streams the archive pack implements itself; its failures are EVazStreamError.
class VAZ_API TVazStream : public TStream {
 protected:
  [[noreturn]] void RaiseStreamError(const std::string& message) override;
};

// A stream held in memory, growing as it is written.
class VAZ_API TMemoryStream : public TStream {
 public:
  int32_t Read(void* buffer, int32_t count) override;
  int32_t Write(const void* buffer, int32_t count) override;
  int64_t Seek(int64_t offset, TSeekOrigin origin) override;
  int64_t GetSize() override { return static_cast<int64_t>(FData.size()); }
  void SetSize(int64_t newSize) override;

  uint8_t* Memory() { return FData.data(); }
  const uint8_t* Memory() const { return FData.data(); }
  void Clear();
  void LoadFromFile(const std::string& fileName);
  void SaveToFile(const std::string& fileName);

 private:
  std::vector<uint8_t> FData;
  int64_t FPosition = 0;
};

enum class TFileMode {
  fmCreate,                 // created or emptied, read and write
  fmOpenRead,               // existing file only
  fmOpenWrite,              // existing file, no truncation
  fmOpenReadWrite,          // existing file, no truncation
  fmOpenOrCreateWrite,      // created when missing, no truncation
  fmOpenOrCreateReadWrite,  // created when missing, no truncation
  fmCreateExclusive,        // created, read and write; fails when anything holds the name (a link too)
};

// A regular file's position is kept by the stream itself and every transfer names its place
// (pread/pwrite), so seeks and questions for the position cost no system call: a writer that
// places every write, or a reader that skips from entry to entry, made one seek per transfer.
// Handing out the handle first moves the file's own offset there and then forgets the
// position, as the holder may move it; the next seek takes it up again.
// Small reads of a regular file (an archive's headers and the data of small entries) are
// served from a read-ahead block of up to 256 KiB filled by one call, which grows while the
// reads go on in order and shrinks when they jump far; large reads go straight to the caller.
// A write, a change of size or handing out the handle forgets what was read ahead. A read that
// ends where the file ended when it was last measured (opened, or asked its size) is taken for
// its end without asking the system once more; any other short read asks again, so a file that
// grows or shrinks while it is read is read as it is.
class VAZ_API TFileStream : public TStream {
 public:
  // EFCreateError for the creating modes, EFOpenError for the others.
  TFileStream(const std::string& fileName, TFileMode mode);
  // Opened for reading; nullptr when there is no such file or it is a directory (the answer of
  // FileExists, without a stat of its own before the open); EFOpenError when it exists but
  // cannot be opened.
  static std::unique_ptr<TFileStream> OpenExisting(const std::string& fileName);
  // Created as a new file (fmCreateExclusive); nullptr when the name is taken already (a
  // dangling link too), so that the caller can choose another; EFCreateError for other failures.
  static std::unique_ptr<TFileStream> CreateNew(const std::string& fileName);
  ~TFileStream() override;
  TFileStream(const TFileStream&) = delete;
  TFileStream& operator=(const TFileStream&) = delete;

  int32_t Read(void* buffer, int32_t count) override;
  int32_t Write(const void* buffer, int32_t count) override;
  int64_t Seek(int64_t offset, TSeekOrigin origin) override;
  int64_t GetSize() override;
  void SetSize(int64_t newSize) override;
  // A pipe, a socket or a terminal.
  [[nodiscard]] bool Sequential() override;
  // fsync; EStreamError with the system's reason when the data may not have reached the disk.
  void Flush() override;

  const std::string& FileName() const { return FFileName; }
  int Handle() const;

 protected:
  // Takes over handle, opened by the caller; a regular file is at its start.
  TFileStream(const std::string& fileName, int handle, bool regular);
  // The descriptor for calls that do not move through the file (its mode, its times): the
  // system's file position is left where it is, unlike Handle.
  int Descriptor() const { return FHandle; }

 private:
  [[noreturn]] void RaiseTransferError(const char* action) const;
  // At the kept position: what the read-ahead block holds there, moved to out.
  int32_t TakeAhead(uint8_t* out, int32_t count);
  // One read at the kept position into out, asking again after a short answer unless it ended
  // at the measured end; the bytes read (the position is not moved), or -1 with errno set.
  int64_t ReadAtPosition(uint8_t* out, int64_t count) const;
  void ForgetReadAhead() const;

  std::string FFileName;
  int FHandle = -1;
  // Only a regular file's position is kept here; others (devices, pipes) use the file's own.
  bool FRegular = false;
  // The kept position, else -1 (not a regular file, or the handle was handed out since the
  // last seek).
  mutable int64_t FPosition = -1;
  // Where the last read of a regular file met its end (-1: nowhere since the last write).
  mutable int64_t FEndSeen = -1;
  // The file's size when it was last measured, -1 once it may have changed since (a write).
  mutable int64_t FMeasuredSize = -1;
  // The read-ahead block, made on the first small read: FAheadLength bytes of the file from
  // FAheadStart; the next fill asks FAheadFill bytes.
  mutable std::unique_ptr<uint8_t[]> FAhead;
  mutable int64_t FAheadStart = 0;
  mutable int32_t FAheadLength = 0;
  int32_t FAheadFill = 0;
};

}  // namespace vaz
