#pragma once
// The run-time error classes every layer raises and catches. Messages are plain English texts;
// callers format them before raising.
#include <cstdint>
#include <exception>
#include <string>

#include <vazarchive/Export.h>

namespace vaz {

// The base of every error the engine raises; what() is the message.
class VAZ_API Exception : public std::exception {
 public:
  explicit Exception(std::string message) : FMessage(std::move(message)) {}
  const std::string& Message() const { return FMessage; }
  const char* what() const noexcept override { return FMessage.c_str(); }

 private:
  std::string FMessage;
};

// The base of the archive engine's own errors (EVazCompressionError).
class VAZ_API EVazError : public Exception {
 public:
  using Exception::Exception;
};

// Carries the errno value that caused it.
class VAZ_API EOSError : public Exception {
 public:
  EOSError(int code, std::string message) : Exception(std::move(message)), FErrorCode(code) {}
  int ErrorCode() const { return FErrorCode; }

 private:
  int FErrorCode;
};

// The system's refusal behind a failure of a file, carried by the errors that name one
// (EStreamError, EVazCompressionWriteError): ErrorCode() is the errno value and FileName() the
// file; 0 and empty when the failure was no refusal of the system. Not an exception itself:
// catch the error classes that carry it.
class TFileErrorInfo {
 public:
  TFileErrorInfo(int code, std::string fileName) : FErrorCode(code), FFileName(std::move(fileName)) {}
  int ErrorCode() const { return FErrorCode; }
  const std::string& FileName() const { return FFileName; }

 private:
  int FErrorCode;
  std::string FFileName;
};

// A stream could not read, write, seek or flush; the message names the file. ErrorCode() is
// the errno value of the system's refusal and FileName() the file, for a failure of a file;
// 0 and empty for a failure that is no refusal of the system (a stream that cannot seek).
class VAZ_API EStreamError : public Exception, public TFileErrorInfo {
 public:
  explicit EStreamError(std::string message, int code = 0, std::string fileName = std::string())
      : Exception(std::move(message)), TFileErrorInfo(code, std::move(fileName)) {}
};

// A file could not be opened: its name and the system's reason.
class VAZ_API EFOpenError : public EStreamError {
 public:
  using EStreamError::EStreamError;
};

// A file could not be created: its name and the system's reason.
class VAZ_API EFCreateError : public EStreamError {
 public:
  using EStreamError::EStreamError;
};

// A failure of a stream the engine implements itself.
class VAZ_API EVazStreamError : public EStreamError {
 public:
  using EStreamError::EStreamError;
};

// An index outside a list (items, volumes, a registry list).
class VAZ_API EListError : public Exception {
 public:
  using Exception::Exception;
};

// A class reference made from a descriptor of another kind.
class VAZ_API EInvalidCast : public Exception {
 public:
  EInvalidCast() : Exception("Invalid class typecast") {}
  using Exception::Exception;
};

// A method called on a class that leaves it to the classes derived from it.
class VAZ_API EAbstractError : public Exception {
 public:
  EAbstractError() : Exception("Abstract Error") {}
  using Exception::Exception;
};

// What the class does not do.
class VAZ_API ENotImplemented : public Exception {
 public:
  using Exception::Exception;
};

// An argument the call refuses, such as a null stream.
class VAZ_API EArgumentException : public Exception {
 public:
  using Exception::Exception;
};

// Memory ran out.
class VAZ_API EOutOfMemory : public Exception {
 public:
  EOutOfMemory() : Exception("Out of memory") {}
  using Exception::Exception;
};

// Carries the result code (an HRESULT) that a library call returned.
class VAZ_API EOleException : public Exception {
 public:
  EOleException(int32_t code, std::string message)
      : Exception(std::move(message)), FErrorCode(code) {}
  int32_t ErrorCode() const { return FErrorCode; }

 private:
  int32_t FErrorCode;
};

// strerror text, thread-safe.
VAZ_API std::string SysErrorMessage(int code);

// Raises EOSError for the current errno; context, when given, leads the message.
[[noreturn]] VAZ_API void RaiseLastOSError(const std::string& context = "");

// "List index out of bounds (%d)"
[[noreturn]] VAZ_API void RaiseListError(int64_t index);
VAZ_API void CheckListIndex(int64_t index, int64_t count);

// Messages of the file-stream errors, shared by every place that opens files.
VAZ_API std::string FOpenErrorMessage(const std::string& fileName, int code);
VAZ_API std::string FCreateErrorMessage(const std::string& fileName, int code);

}  // namespace vaz
