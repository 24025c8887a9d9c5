#include "program.h"

#include <initializer_list>
#include <new>

#include "command_line.h"
#include "console.h"
#include "exit_status.h"
#include "os_calls.h"
#include "text_file.h"

namespace {

// Shows the message of `file` on the console, without a line end, and keeps
// it there when the console's window would close with the program.
int report(Console& console, const Data_file& file) {
  console.out() << file.message << std::flush;
  console.hold_failure_on_screen();
  return exit_failure;
}

// Which data file of the run a standard stream is open on, if any, and the
// data file whose message is due when that cannot be told.
struct Overlap {
  const Data_file* file = nullptr;
  const Data_file* untold = nullptr;
};

// A device (a terminal, say) is never a data file and needs no comparison.
// When the stream's own identity cannot be told, it might be either file:
// the output's message; when a data file's name cannot be looked up, that
// file's own, the input's first (it is the file opened first) when neither
// name can (a folder that may not be searched).
Overlap overlap_of(os_calls::System& system, const Os_file& stream,
                   const Data_file& input, const Data_file& output) {
  Overlap overlap;
  os_calls::File_info own;
  if (!stream.describe(own).ok()) {
    overlap.untold = &output;
    return overlap;
  }
  if (Os_file::never_a_data_file(own)) return overlap;
  for (const Data_file* data : {&input, &output}) {
    os_calls::File_info named;
    if (!system.describe_named(data->name, named).ok()) {
      if (!overlap.untold) overlap.untold = data;
    } else if (!overlap.file && Os_file::same_file(own, named)) {
      overlap.file = data;
    }
  }
  return overlap;
}

bool told_apart(Sameness sameness) { return sameness == Sameness::different; }

// The output file becomes this run's own only when it is none of the files
// the run reads, under whatever name, and no other run reads or writes it;
// only then is it emptied.
bool take_output(Text_output_file& output, const Text_input_file& input,
                 const Console& console) {
  return output.is_open() &&
         told_apart(output.file().same_file_as(input.file())) &&
         told_apart(console.input_file().same_file_as(output.file())) &&
         output.file().take_for_writing().ok();
}

int run_on(os_calls::System& system, Console& console, const Program& program) {
  const Data_file& input = program.input;
  const Data_file& output = program.output;
  // The console written into a data file would corrupt it: nothing goes
  // there, no file is opened, and the message goes to standard error unless
  // that is a data file too.
  Overlap shown = overlap_of(system, console.output_file(), input, output);
  if (shown.file) {
    Overlap aside = overlap_of(system, console.error_file(), input, output);
    if (!aside.file && !aside.untold) console.report_aside(shown.file->message);
    return exit_failure;
  }
  if (shown.untold) return report(console, *shown.untold);
  if (!console.can_answer()) return report(console, console_answers);
  Text_input_file input_file(system, input.name);
  if (!input_file.take().ok()) return report(console, input);
  Text_output_file output_file(system, output.name);
  if (!take_output(output_file, input_file, console)) {
    return report(console, output);
  }
  const Run_end end = program.run(input_file.stream(), output_file.stream(),
                                  console.in(), console.out());
  const bool closed = output_file.close().ok();
  input_file.close();
  if (const Data_file* at_fault = file_at_fault(program, end)) {
    return report(console, *at_fault);
  }
  if (!closed) return report(console, output);
  console.pause();
  // The files are right, but the operator did not see it all.
  return console.output_failed() ? exit_failure : exit_success;
}

// Memory that runs out where the run cannot tell what it was doing (setting
// up its files and records) leaves the output unmade.
int run_with_console(os_calls::System& system, const Program& program) {
  Console console(system);
  try {
    return run_on(system, console, program);
  } catch (const std::bad_alloc&) {
    return report(console, program.output);
  }
}

}  // namespace

int run_console_program(os_calls::System& system, const Program& program) {
  system.prepare_process();
  try {
    return run_with_console(system, program);
  } catch (const std::bad_alloc&) {
    return exit_failure;  // no memory even for the console and the files
  }
}

int program_main(os_calls::System& system, int argc, const char* const* argv,
                 const Program& program) {
  if (argc > 1) return answer_arguments(system, argc, argv, program);
  return run_console_program(system, program);
}
