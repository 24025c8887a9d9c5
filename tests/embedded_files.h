// Files of the source tree built into a test: the scenario files and the
// samples, made by tests/CMakeLists.txt when the build is configured.
#ifndef TESTS_EMBEDDED_FILES_H_
#define TESTS_EMBEDDED_FILES_H_

#include <string>
#include <vector>

struct Embedded_file {
  const char* path;  // from the source tree's top, with '/'
  std::string contents;
};

// In the order of their paths.
const std::vector<Embedded_file>& embedded_files();

#endif  // TESTS_EMBEDDED_FILES_H_
