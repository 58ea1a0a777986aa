#pragma once
// The engine's own failures.
#include <vazarchive/Export.h>
#include <vazarchive/platform/Errors.h>

namespace vaz {

// Every failure of the engine; the message says what went wrong in plain English.
class VAZ_API EVazCompressionError : public EVazError {
 public:
  using EVazError::EVazError;
};

// Raised by the callbacks when the user asked to stop ("User abort").
class VAZ_API EVazCompressionCancelled : public EVazCompressionError {
 public:
  using EVazCompressionError::EVazCompressionError;
};

// A library function answered its "false" result code.
class VAZ_API EVazCompressionFalse : public EVazCompressionError {
 public:
  using EVazCompressionError::EVazCompressionError;
};

// An extracted item's file could not be written (its folder refuses it, a folder is in its
// place, the disk is full): the message names the item and the system's reason. ErrorCode()
// is the errno value, FileName() the file the item was to be.
class VAZ_API EVazCompressionWriteError : public EVazCompressionError, public TFileErrorInfo {
 public:
  EVazCompressionWriteError(std::string message, int code, std::string fileName)
      : EVazCompressionError(std::move(message)), TFileErrorInfo(code, std::move(fileName)) {}
};

// The library found the archive as a whole damaged (cut short, a broken header); the message
// is its words. What could be listed or extracted of it stays on the archive.
class VAZ_API EVazCompressionDamaged : public EVazCompressionError {
 public:
  using EVazCompressionError::EVazCompressionError;
};

}  // namespace vaz
