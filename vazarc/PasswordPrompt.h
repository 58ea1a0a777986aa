#pragma once
// The password prompt of both systems, over the console each has: TConsole opens it in its
// constructor (EPasswordError when there is none), EchoOff() returns a guard that keeps the
// echo off while it lives, Say writes a text and ReadLine reads one line into a secret.
#include "vazarc/Password.h"

namespace vaz::cli {

template <class TConsole>
TSecret PromptOnConsole(bool verify) {
  TConsole console;
  TSecret first;
  {
    const auto echoOff = console.EchoOff();
    console.Say("Enter password (will not be echoed):");
    first = console.ReadLine();
    console.Say("\n");
    if (verify) {
      console.Say("Verify password (will not be echoed):");
      TSecret second = console.ReadLine();
      console.Say("\n");
      if (second.Text() != first.Text()) throw EPasswordError("the two passwords differ");
    }
  }
  return first;
}

}  // namespace vaz::cli
