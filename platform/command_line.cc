#include "command_line.h"

#include <cstring>
#include <ostream>

#include "os_file.h"
#include "text_output.h"

#ifndef SCHOOL_RECORDS_VERSION
#error "the build sets SCHOOL_RECORDS_VERSION"
#endif

const char* program_version() { return SCHOOL_RECORDS_VERSION; }

namespace {

// Writes `text` through the same text layer as the console (LF as CR LF);
// returns false when the stream could not be written.
template <typename Write>
bool write_to(Os_file::Standard where, Write write) {
  Os_file file(where);
  Text_output_buf buffer(file);
  std::ostream out(&buffer);
  write(out);
  out.flush();
  return !buffer.failed();
}

bool is(const char* argument, const char* option) {
  return std::strcmp(argument, option) == 0;
}

}  // namespace

int answer_arguments(int argc, const char* const* argv,
                     const Program_about& about) {
  if (argc == 2 && is(argv[1], "--help")) {
    bool shown = write_to(Os_file::Standard::output,
                          [&](std::ostream& out) { out << about.usage; });
    return shown ? 0 : 1;
  }
  if (argc == 2 && is(argv[1], "--version")) {
    bool shown = write_to(Os_file::Standard::output, [&](std::ostream& out) {
      out << about.name << ' ' << program_version() << '\n';
    });
    return shown ? 0 : 1;
  }
  write_to(Os_file::Standard::error, [&](std::ostream& out) {
    out << "usage: " << about.name << " [--help | --version]\n";
  });
  return 2;
}
