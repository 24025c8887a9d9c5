// A program planted where a search might find it (cmd.exe, pause.exe in a
// working folder): should anything start it, it leaves a file behind that
// names how it was started, and ends at once.
#include <cstdio>

int main(int argc, char* argv[]) {
  std::FILE* trace = std::fopen("planted-program-ran.txt", "ab");
  if (trace == nullptr) return 1;
  for (int i = 0; i < argc; ++i) std::fprintf(trace, "%s ", argv[i]);
  std::fprintf(trace, "\n");
  return std::fclose(trace) == 0 ? 0 : 1;
}
