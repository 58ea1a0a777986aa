#pragma once
// Where a password comes from: the terminal, without echo, or the first line of a file. Never
// from the command line or the environment, where other users and logs could see it.
#include <exception>
#include <string>

#include <vazarchive/platform/Secret.h>

namespace vaz::cli {

// A password could not be had; the message never contains it.
class EPasswordError : public std::exception {
 public:
  explicit EPasswordError(std::string message) : FMessage(std::move(message)) {}
  const char* what() const noexcept override { return FMessage.c_str(); }

 private:
  std::string FMessage;
};

// The longest password a file may hold.
inline constexpr size_t kMaxPasswordFileLine = 4096;

// The first line, without its line end; the file must be a regular file or a FIFO. EPasswordError when the file cannot be read.
TSecret ReadPasswordFile(const std::string& fileName);

// Asks on the controlling terminal with echo off; with verify, asks twice and insists on the
// same answer. EPasswordError without a terminal; EPasswordInterrupted on Ctrl-C (the
// terminal is restored either way).
class EPasswordInterrupted : public EPasswordError {
 public:
  EPasswordInterrupted() : EPasswordError("interrupted") {}
};
TSecret PromptPassword(bool verify);

}  // namespace vaz::cli
