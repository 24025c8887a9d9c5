// What the fuzz targets share: a check that stops the fuzzer with a message
// when a property does not hold, and the text-stream properties of output.
#ifndef FUZZ_FUZZ_CHECK_H_
#define FUZZ_FUZZ_CHECK_H_

#include <cstdio>
#include <cstdlib>
#include <string>

#define FUZZ_CHECK(condition)                                                  \
  do {                                                                         \
    if (!(condition)) {                                                        \
      std::fprintf(stderr, "%s:%d: property failed: %s\n", __FILE__, __LINE__, \
                   #condition);                                                \
      std::abort();                                                            \
    }                                                                          \
  } while (false)

// True when the bytes are whole lines as a text stream writes them: every LF
// comes after a CR, and the last byte ends a line.
inline bool whole_crlf_lines(const std::string& bytes) {
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (bytes[i] == '\n' && (i == 0 || bytes[i - 1] != '\r')) return false;
  }
  return bytes.empty() ||
         (bytes.size() >= 2 && bytes.compare(bytes.size() - 2, 2, "\r\n") == 0);
}

// Counts the lines of text written as CR LF lines.
inline std::size_t count_lines(const std::string& bytes) {
  std::size_t lines = 0;
  for (char c : bytes) lines += c == '\n';
  return lines;
}

#endif  // FUZZ_FUZZ_CHECK_H_
