#include "command_line.h"

#include <cstring>
#include <initializer_list>
#include <iomanip>
#include <new>
#include <ostream>
#include <sstream>
#include <string>

#include "exit_status.h"
#include "os_file.h"
#include "system.h"
#include "text_output.h"
#include "version.h"

namespace {

// Writes what `write` makes, its lines ended as the system's own text files
// end them (these answers are no part of the console dialogue, whose lines
// end in CR LF everywhere), in one write; returns false when the stream
// could not be written. The text is made whole first, so that memory that
// runs out leaves nothing half written.
template <typename Write>
bool write_to(Files& files, Process& process, Files::Stream where,
              Write write) {
  try {
    std::ostringstream made;
    write(made);
    // The stream takes memory that ran out as badbit, not as an exception.
    if (made.bad()) return false;
    const std::string text = made.str();
    Standard_output file(files, where);
    Text_writer out(file, text.size(), process.line_end());
    out.stream() << text << std::flush;
    return !out.failed();
  } catch (const std::bad_alloc&) {
    return false;  // no memory even for the text
  }
}

void show_usage_line(std::ostream& out, const Program& program) {
  out << "usage: " << program.name << " [--help | --version]\n";
}

// The parts of --help that every program shares.
constexpr char console_help[] =
    "Answers come from standard input, one line each. When they run out,\n"
    "every student left gets an empty answer. To end the input at a\n"
    "terminal press Ctrl+D (Ctrl+Z, then Enter, on Windows). After a\n"
    "normal end the program waits for a key.\n";
constexpr char messages_heading[] =
    "Messages (shown without a line end), each with exit status 1:\n";
constexpr char status_help[] =
    "Exit status: 0 after a normal end; 1 after a message above, or when\n"
    "the console could not be written; 2 for a wrong argument.\n";

// Where the rest is told: the guide that comes with every release, and the
// manual page where there is one.
void show_more_help(std::ostream& out, const Program& program) {
  out << "\nMore in the guide that came with the program (README.txt on\n"
         "Windows, README on Linux) and, on Linux, its manual page: man "
      << program.name << "\n";
}

// One message of the list, its causes in a column of their own; made
// without memory of its own.
void show_message_and_causes(std::ostream& out, const Run_stream& file) {
  constexpr int message_width = 26;
  out << "  " << std::left << std::setw(message_width) << file.message;
  for (const char* line = file.causes; *line != '\0';) {
    const char* end = std::strchr(line, '\n');
    if (end == nullptr) end = line + std::strlen(line);
    out.write(line, end - line) << '\n';
    line = *end == '\0' ? end : end + 1;
    if (*line != '\0') out << std::setw(2 + message_width) << "";
  }
}

void show_help(std::ostream& out, const Program& program) {
  show_usage_line(out, program);
  out << '\n' << program.description << '\n' << console_help << '\n';
  out << messages_heading;
  const Run_stream* listed[] = {&program.input, &program.output,
                                &console_answers};
  for (const Run_stream* file : listed) {
    show_message_and_causes(out, *file);
  }
  out << '\n' << status_help;
  show_more_help(out, program);
}

bool is_option(const char* argument, const char* option) {
  return option && std::strcmp(argument, option) == 0;
}

bool asks_for_help(const Process& process, const char* argument) {
  return is_option(argument, "--help") || is_option(argument, "-h") ||
         is_option(argument, process.own_help_option());
}

}  // namespace

int answer_arguments(System& system, int argc, const char* const* argv,
                     const Program& program) {
  if (argc == 2 && asks_for_help(system, argv[1])) {
    bool shown = write_to(system, system, Files::Stream::output,
                          [&](std::ostream& out) { show_help(out, program); });
    return shown ? exit_success : exit_failure;
  }
  if (argc == 2 && is_option(argv[1], "--version")) {
    bool shown =
        write_to(system, system, Files::Stream::output, [&](std::ostream& out) {
          out << program.name << ' ' << school_records_version << '\n';
        });
    return shown ? exit_success : exit_failure;
  }
  // As GNU's programs answer: the usage line, then where help is.
  write_to(system, system, Files::Stream::error, [&](std::ostream& out) {
    show_usage_line(out, program);
    out << "Try '" << program.name << " --help' for more information.\n";
  });
  return exit_usage;
}
