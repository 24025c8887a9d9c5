#include "program_frame.h"

#include <cerrno>
#include <initializer_list>
#include <memory>
#include <new>
#include <optional>
#include <utility>

#include "command_line.h"
#include "console.h"
#include "exit_status.h"
#include "text_file.h"

namespace {

// Shows the message of `file` on the console, without a line end, and keeps
// it there when the console's window would close with the program.
Program_end report(Console& console, const Data_file& file,
                   const Status& cause) {
  show_message(console.out(), file);
  console.hold_failure_on_screen();
  return {exit_failure, &file, cause};
}

// Which data file of the run a standard stream is open on, if any, and the
// data file whose message is due when that cannot be told.
struct Overlap {
  const Data_file* file = nullptr;
  const Data_file* could_be = nullptr;
  Status cause;  // why it could not be told
};

// A device (a terminal, say) is never a data file and needs no comparison.
// When the stream's own identity cannot be told, it might be either file:
// the output's message; when a data file's name cannot be looked up, that
// file's own, the input's first (it is the file opened first) when neither
// name can (a folder that may not be searched).
Overlap overlap_of(System& system, const Os_file& stream,
                   const Program& program) {
  Overlap overlap;
  System::File_info own;
  if (Status told = stream.describe(own); !told.ok()) {
    overlap.could_be = &program.output;
    overlap.cause = told;
    return overlap;
  }
  if (Os_file::never_a_data_file(own)) return overlap;
  for (const Data_file* data : {&program.input, &program.output}) {
    System::File_info named;
    if (Status told = system.describe_named(data->name, named); !told.ok()) {
      if (!overlap.could_be) {
        overlap.could_be = data;
        overlap.cause = told;
      }
    } else if (!overlap.file && Os_file::same_identity(own, named)) {
      overlap.file = data;
    }
  }
  return overlap;
}

// The console written into a data file would corrupt it: nothing goes
// there, no file is opened, and the message goes to standard error unless
// that is a data file too. Standard input that can never answer ends the
// run as well. Nothing when the console may be used.
std::optional<Program_end> refuse_console(System& system, Console& console,
                                          const Program& program) {
  Overlap shown = overlap_of(system, console.output_file(), program);
  if (shown.file) {
    Overlap aside = overlap_of(system, console.error_file(), program);
    if (!aside.file && !aside.could_be)
      console.report_aside(shown.file->message);
    return Program_end{exit_failure, shown.file,
                       Status::failed_without_cause()};
  }
  if (shown.could_be) return report(console, *shown.could_be, shown.cause);
  if (!console.can_answer()) {
    return report(console, console_answers, Status::failed_without_cause());
  }
  return std::nullopt;
}

// The run's input, opened and made its own: locked against writers, and
// its first block read. Set only when all of that could be done.
Status open_input(System& system, const Program& program,
                  std::unique_ptr<Text_input_file>& input) {
  std::unique_ptr<Input_file> file;
  if (Status opened = Input_file::open(system, program.input.name, file);
      !opened.ok()) {
    return opened;
  }
  auto text = std::make_unique<Text_input_file>(std::move(file));
  if (Status locked = text->lock(); !locked.ok()) return locked;
  input = std::move(text);
  return Status::done();
}

// The run's output, opened and made its own once it is none of the files
// the run reads, under whatever name: locked against other runs and
// emptied. Set only when all of that could be done.
Status open_output(System& system, const Console& console,
                   const Program& program, const Os_file& input,
                   std::unique_ptr<Text_output_file>& output) {
  std::unique_ptr<Output_file> file;
  if (Status opened = Output_file::open(system, program.output.name, file);
      !opened.ok()) {
    return opened;
  }
  if (file->same_identity_as(input) != Same_identity::no ||
      console.input_file().same_identity_as(*file) != Same_identity::no) {
    return Status::failed_without_cause();  // the same file, or may be
  }
  if (Status claimed = file->lock_and_empty(); !claimed.ok()) return claimed;
  output = std::make_unique<Text_output_file>(std::move(file));
  return Status::done();
}

// The run's two data files, once both are its own.
struct Run_files {
  std::unique_ptr<Text_input_file> input;
  std::unique_ptr<Text_output_file> output;
};

// Why the stream that ended the run failed.
Status cause_of(Run_end end, const Console& console, const Run_files& files) {
  switch (end) {
    case Run_end::answers_failed:
      return console.answers_failure();
    case Run_end::output_failed:
      return files.output->failure();
    case Run_end::input_failed:
      return files.input->failure();
    case Run_end::normal:
      break;
  }
  return Status::done();
}

Program_end run_on(System& system, Console& console, const Program& program) {
  if (std::optional<Program_end> refused =
          refuse_console(system, console, program)) {
    return *refused;
  }
  // The output is not even opened after an input that failed.
  Run_files files;
  if (Status opened = open_input(system, program, files.input); !opened.ok()) {
    return report(console, program.input, opened);
  }
  if (Status opened = open_output(system, console, program, files.input->file(),
                                  files.output);
      !opened.ok()) {
    return report(console, program.output, opened);
  }
  if (console.answers_are_typed()) files.output->file().sync_every_line();
  const Run_end end = program.run(files.input->stream(), files.output->stream(),
                                  console.in(), console.out());
  const Status closed = files.output->close();
  files.input->close();
  if (const Data_file* at_fault = file_at_fault(program, end)) {
    return report(console, *at_fault, cause_of(end, console, files));
  }
  if (!closed.ok()) return report(console, program.output, closed);
  console.pause();
  // The files are right, but the operator did not see it all.
  return {console.output_failed() ? exit_failure : exit_success, nullptr,
          Status::done()};
}

// Memory that runs out where the run cannot tell what it was doing (setting
// up its files and records) leaves the output unmade.
Program_end run_with_console(System& system, const Program& program) {
  Console console(system);
  try {
    return run_on(system, console, program);
  } catch (const std::bad_alloc&) {
    return report(console, program.output, Status::failed(ENOMEM));
  }
}

}  // namespace

Program_end run_console_program(System& system, const Program& program) {
  system.prepare_process();
  try {
    return run_with_console(system, program);
  } catch (const std::bad_alloc&) {
    // No memory even for the console and the files.
    return {exit_failure, nullptr, Status::failed(ENOMEM)};
  }
}

int program_main(System& system, int argc, const char* const* argv,
                 const Program& program) {
  if (argc > 1) return answer_arguments(system, argc, argv, program);
  return run_console_program(system, program).status;
}
