#include "program_frame.h"

#include <cerrno>
#include <initializer_list>
#include <new>
#include <optional>

#include "command_line.h"
#include "console.h"
#include "exit_status.h"
#include "text_file.h"

namespace {

// Shows the message of `file` on the console, without a line end, and keeps
// it there when the console's window would close with the program.
Program_end report(Console& console, const Data_file& file,
                   const Status& cause) {
  console.out() << file.message << std::flush;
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
    return Program_end{exit_failure, shown.file, Status::done()};
  }
  if (shown.could_be) return report(console, *shown.could_be, shown.cause);
  if (!console.can_answer()) {
    return report(console, console_answers, Status::done());
  }
  return std::nullopt;
}

// The run's two data files, opened in turn and made its own: the input
// locked against writers and its first block read, then the output, once
// it is none of the files the run reads under whatever name, locked against
// other runs and emptied. The first that cannot be had stops the rest: the
// output is not even opened after an input that failed.
class Run_files {
 public:
  Run_files(System& system, const Console& console, const Program& program)
      : input_(system, program.input.name) {
    if (Status locked = input_.lock(); !locked.ok()) {
      refuse(program.input, locked);
      return;
    }
    output_.emplace(system, program.output.name);
    if (Status claimed = claim_output(console); !claimed.ok()) {
      refuse(program.output, claimed);
    }
  }

  // The file that could not be had, and why; none when both are the run's.
  const Data_file* refused() const { return refused_; }
  const Status& cause() const { return cause_; }

  Text_input_file& input() { return input_; }
  Text_output_file& output() { return *output_; }

 private:
  Status claim_output(const Console& console) {
    Named_file& file = output_->file();
    if (!file.is_open()) return file.open_failure();
    if (file.same_identity_as(input_.file()) != Same_identity::no ||
        console.input_file().same_identity_as(file) != Same_identity::no) {
      return Status::failed(0);  // the same file, or one that may be
    }
    return file.lock_and_empty();
  }

  void refuse(const Data_file& file, const Status& cause) {
    refused_ = &file;
    cause_ = cause;
  }

  Text_input_file input_;
  std::optional<Text_output_file> output_;
  const Data_file* refused_ = nullptr;
  Status cause_;
};

// Why the stream that ended the run failed.
Status cause_of(Run_end end, const Console& console, Run_files& files) {
  switch (end) {
    case Run_end::answers_failed:
      return console.answers_failure();
    case Run_end::output_failed:
      return files.output().failure();
    case Run_end::input_failed:
      return files.input().failure();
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
  Run_files files(system, console, program);
  if (files.refused()) return report(console, *files.refused(), files.cause());
  if (console.answers_are_typed()) files.output().file().sync_every_line();
  const Run_end end =
      program.run(files.input().stream(), files.output().stream(), console.in(),
                  console.out());
  const Status closed = files.output().close();
  files.input().close();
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
