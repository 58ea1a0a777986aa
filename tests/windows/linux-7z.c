/* The Linux 7z command for tests that run under wine: wine starts a Linux program that a
 * Windows process names as an .exe, and this one turns the Windows paths among its arguments
 * (X:/..., X:\..., also after a switch such as -o) into the Linux paths wine maps them to, then
 * runs the real command. Built for Linux by scripts/test-windows.sh. */
#include <ctype.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

static const char* kSevenZip = "/usr/lib/p7zip/7z";

/* Where the text of a drive path starts in Arg (after "-o" and the like), or -1. */
static int DrivePathAt(const char* arg) {
  for (int at = 0; at <= 2 && arg[at]; ++at)
    if (isalpha((unsigned char)arg[at]) && arg[at + 1] == ':' && (arg[at + 2] == '/' || arg[at + 2] == '\\'))
      return at;
  return -1;
}

static char* LinuxPath(const char* arg) {
  const int at = DrivePathAt(arg);
  if (at < 0) return strdup(arg);
  const char* prefix = getenv("WINEPREFIX");
  char drive[512];
  if (tolower((unsigned char)arg[at]) == 'z')
    drive[0] = 0;
  else
    snprintf(drive, sizeof drive, "%s/dosdevices/%c:", prefix ? prefix : "", tolower((unsigned char)arg[at]));
  const size_t size = strlen(arg) + strlen(drive) + 1;
  char* out = malloc(size);
  snprintf(out, size, "%.*s%s%s", at, arg, drive, arg + at + 2);
  for (char* c = out + at; *c; ++c)
    if (*c == '\\') *c = '/';
  return out;
}

int main(int argc, char** argv) {
  char** args = calloc((size_t)argc + 1, sizeof(char*));
  args[0] = (char*)kSevenZip;
  for (int i = 1; i < argc; ++i) args[i] = LinuxPath(argv[i]);
  execv(kSevenZip, args);
  perror(kSevenZip);
  return 127;
}
