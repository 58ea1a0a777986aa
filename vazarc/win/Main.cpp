// vazarc's entry on Windows: the arguments arrive as UTF-16 and go on as UTF-8, the console
// reads and writes UTF-8, standard output carries bytes unchanged (x -so), and the progress
// line's terminal sequences are understood.
#include <windows.h>

#include <fcntl.h>
#include <io.h>

#include <cstdio>
#include <string>
#include <vector>

#include "Utf.h"
#include "vazarc/Commands.h"

int wmain(int argc, wchar_t** argv) {
  ::SetConsoleOutputCP(CP_UTF8);
  ::SetConsoleCP(CP_UTF8);
  for (DWORD handle : {STD_OUTPUT_HANDLE, STD_ERROR_HANDLE}) {
    DWORD mode = 0;
    HANDLE console = ::GetStdHandle(handle);
    if (::GetConsoleMode(console, &mode)) ::SetConsoleMode(console, mode | ENABLE_VIRTUAL_TERMINAL_PROCESSING);
  }
  _setmode(_fileno(stdin), _O_BINARY);
  _setmode(_fileno(stdout), _O_BINARY);
  _setmode(_fileno(stderr), _O_BINARY);
  std::vector<std::string> args;
  for (int i = 1; i < argc; ++i) args.push_back(vaz::WideToUtf8(argv[i]));
  return vaz::cli::Main(args);
}
