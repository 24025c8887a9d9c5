// A program planted where a search might find it (cmd.exe, pause.exe in a
// working folder), or named as the pause's interpreter: should anything
// start it, it leaves a file behind that holds the command line it was
// started with, as it was handed, and ends at once. Built for Windows only.
#include <windows.h>

#include <cstdio>

int main() {
  std::FILE* trace = std::fopen("planted-program-ran.txt", "ab");
  if (trace == nullptr) return 1;
  std::fprintf(trace, "%s\n", ::GetCommandLineA());
  return std::fclose(trace) == 0 ? 0 : 1;
}
