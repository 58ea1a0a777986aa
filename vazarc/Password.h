#pragma once
// Where a password comes from: the terminal, without echo, or the first line of a file. Never
// from the command line or the environment, where other users and logs could see it.
#include <exception>
#include <string>

namespace vaz::cli {

// Wipes its text when it goes, so the password does not linger in freed memory.
class TSecret {
 public:
  TSecret() = default;
  explicit TSecret(std::string text) : FText(std::move(text)) {}
  TSecret(const TSecret&) = delete;
  TSecret& operator=(const TSecret&) = delete;
  TSecret(TSecret&& other) noexcept;
  TSecret& operator=(TSecret&& other) noexcept;
  ~TSecret() { Wipe(); }

  const std::string& Text() const { return FText; }
  bool Empty() const { return FText.empty(); }
  void Wipe();

 private:
  std::string FText;
};

// A password could not be had; the message never contains it.
class EPasswordError : public std::exception {
 public:
  explicit EPasswordError(std::string message) : FMessage(std::move(message)) {}
  const char* what() const noexcept override { return FMessage.c_str(); }

 private:
  std::string FMessage;
};

// The first line, without its line end. EPasswordError when the file cannot be read.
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
