#include "command_line.h"

#include <cstring>
#include <new>
#include <ostream>
#include <sstream>
#include <string>

#include "os_calls.h"
#include "os_file.h"
#include "version.h"

namespace {

// Writes what `write` makes, its lines ended as the system's own text files
// end them (these answers are no part of the console dialogue, whose lines
// end in CR LF everywhere); returns false when the stream could not be
// written.
template <typename Write>
bool write_to(Os_file::Standard where, Write write) {
  try {
    std::ostringstream text;
    write(text);
    std::string bytes;
    for (char c : text.str()) {
      if (c == '\n') {
        bytes += os_calls::line_end();
      } else {
        bytes += c;
      }
    }
    Os_file file(where);
    return file.write_all(bytes.data(), bytes.size());
  } catch (const std::bad_alloc&) {
    return false;  // no memory even for the text
  }
}

void show_usage_line(std::ostream& out, const Program_about& about) {
  out << "usage: " << about.name << " [--help | --version]\n";
}

// The parts of --help that every program shares.
constexpr char console_help[] =
    "Answers come from standard input, one line each. When they run out,\n"
    "every student left gets an empty answer. To end the input at a\n"
    "terminal press Ctrl+D (Ctrl+Z, then Enter, on Windows). After a\n"
    "normal end the program waits for a key.\n";
constexpr char messages_heading[] =
    "Messages (shown without a line end), each with exit status 1:\n";
constexpr char console_messages[] =
    "  error in standard input   the answers cannot be read\n";
constexpr char status_help[] =
    "Exit status: 0 after a normal end; 1 after a message above, or when\n"
    "the console could not be written; 2 for a wrong argument.\n";

void show_help(std::ostream& out, const Program_about& about) {
  show_usage_line(out, about);
  out << '\n' << about.description << '\n' << console_help << '\n';
  out << messages_heading << about.messages << console_messages << '\n';
  out << status_help;
}

bool is_option(const char* argument, const char* option) {
  return std::strcmp(argument, option) == 0;
}

}  // namespace

int answer_arguments(int argc, const char* const* argv,
                     const Program_about& about) {
  if (argc == 2 && is_option(argv[1], "--help")) {
    bool shown = write_to(Os_file::Standard::output,
                          [&](std::ostream& out) { show_help(out, about); });
    return shown ? 0 : 1;
  }
  if (argc == 2 && is_option(argv[1], "--version")) {
    bool shown = write_to(Os_file::Standard::output, [&](std::ostream& out) {
      out << about.name << ' ' << school_records_version << '\n';
    });
    return shown ? 0 : 1;
  }
  write_to(Os_file::Standard::error,
           [&](std::ostream& out) { show_usage_line(out, about); });
  return 2;
}
