/*
 * Declares the one function that prints the usage text to a TTextOutput.
 */
#pragma once
#include "vazarc/TextOutput.h"

namespace vaz::cli {

void WriteHelp(TTextOutput& out);

}  // namespace vaz::cli
