#include "program.h"

#include <initializer_list>
#include <new>

#include "answer.h"
#include "console.h"
#include "os_calls.h"
#include "text_file.h"

namespace {

// The console's input, which gives the answers.
constexpr Data_file answers = {"standard input", console_read_error};

// Shows the message of `file` on the console, and keeps it there when the
// console's window would close with the program.
int report(Console& console, const Data_file& file) {
  report_failure(console.out(), file.error);
  console.hold_failure_on_screen();
  return 1;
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
// file's own.
Overlap overlap_of(const Os_file& stream, const Data_file& input,
                   const Data_file& output) {
  Overlap overlap;
  Os_file::Info own;
  if (!stream.describe(own)) {
    overlap.untold = &output;
    return overlap;
  }
  if (Os_file::never_a_data_file(own)) return overlap;
  for (const Data_file* data : {&output, &input}) {
    Os_file::Info named;
    if (!Os_file::describe_named(data->name, named)) {
      if (!overlap.untold) overlap.untold = data;
    } else if (Os_file::same_file(own, named)) {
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
         output.file().take_for_writing();
}

int run_on(Console& console, Data_file input, Data_file output, File_run run) {
  // The console written into a data file would corrupt it: nothing goes
  // there, no file is opened, and the message goes to standard error unless
  // that is a data file too.
  Overlap shown = overlap_of(console.output_file(), input, output);
  if (shown.file) {
    Overlap aside = overlap_of(console.error_file(), input, output);
    if (!aside.file && !aside.untold) console.report_aside(shown.file->error);
    return 1;
  }
  if (shown.untold) return report(console, *shown.untold);
  if (!console.can_answer()) return report(console, answers);
  Text_input_file input_file(input.name);
  if (!input_file.take()) return report(console, input);
  Text_output_file output_file(output.name);
  if (!take_output(output_file, input_file, console)) {
    return report(console, output);
  }
  int status = run(input_file.stream(), output_file.stream(), console.in(),
                   console.out());
  bool closed = output_file.close();
  input_file.close();
  if (status != 0) {
    console.hold_failure_on_screen();  // the run has shown its message
    return status;
  }
  if (!closed) return report(console, output);
  console.pause();
  // The files are right, but the operator did not see it all.
  return console.output_failed() ? 1 : 0;
}

// Memory that runs out where the run cannot tell what it was doing (setting
// up its files and records) leaves the output unmade.
int run_with_console(Data_file input, Data_file output, File_run run) {
  Console console;
  try {
    return run_on(console, input, output, run);
  } catch (const std::bad_alloc&) {
    return report(console, output);
  }
}

}  // namespace

int run_console_program(Data_file input, Data_file output, File_run run) {
  os_calls::prepare_process();
  try {
    return run_with_console(input, output, run);
  } catch (const std::bad_alloc&) {
    return 1;  // no memory even for the console and the files
  }
}
