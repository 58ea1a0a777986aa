/*
 * Declares the function that writes the command-line help to a stream.
 */
#pragma once
#include <ostream>

namespace vaz::cli {

void WriteHelp(std::ostream& out);

}  // namespace vaz::cli
