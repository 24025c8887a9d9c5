#include "program_frame.h"

#include <cerrno>
#include <initializer_list>
#include <memory>
#include <new>
#include <optional>
#include <utility>

#include "bounded_text.h"
#include "cause_line.h"
#include "command_line.h"
#include "console.h"
#include "exit_status.h"
#include "kept_copy.h"
#include "text_file.h"

namespace {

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
  Files::File_info own;
  if (Status told = stream.describe(own); !told.ok()) {
    overlap.could_be = &program.output;
    overlap.cause = told;
    return overlap;
  }
  if (Os_file::never_a_data_file(own)) return overlap;
  for (const Data_file* data : {&program.input, &program.output}) {
    Files::File_info named;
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

// Standard error open on a data file, or one that may be, gets nothing.
bool error_stream_is_free(System& system, const Console& console,
                          const Program& program) {
  Overlap aside = overlap_of(system, console.error_file(), program);
  return !aside.file && !aside.could_be;
}

const Run_stream& file_of(const Program& program, Failed_part part) {
  switch (part) {
    case Failed_part::input:
      return program.input;
    case Failed_part::answers:
      return console_answers;
    default:
      return program.output;
  }
}

// The runtime's number to tell the operator by. A name that leads to a
// folder is told as one, though Windows' runtime refuses its open as a file
// that may not be used.
int error_to_tell(System& system, const Run_stream& file, const Status& cause) {
  Files::File_info named;
  if (cause.origin != Status::Origin::found &&
      system.describe_named(file.name, named).ok() &&
      named.kind == Files::Kind::directory) {
    return EISDIR;
  }
  return system.runtime_error_of(cause);
}

// Shows the message of the part that failed on the console, without a line
// end, tells its cause on standard error, and keeps both there when the
// console's window would close with the program.
Program_end report(System& system, Console& console, const Program& program,
                   Failed_part part, const Status& cause) {
  const Run_stream& file = file_of(program, part);
  show_message(console.out(), file);
  if (error_stream_is_free(system, console, program)) {
    const Cause_line line(program, part, file, cause,
                          part == Failed_part::answers
                              ? system.runtime_error_of(cause)
                              : error_to_tell(system, file, cause));
    console.tell_cause(line.text(), line.size(), false);
  }
  console.hold_failure_on_screen();
  return {exit_failure, &file, cause};
}

// A line of the output's kept copy, on standard error unless that is a
// data file.
void tell_copy_note(System& system, Console& console, const Program& program,
                    Copy_note note, const Status& cause) {
  if (!error_stream_is_free(system, console, program)) return;
  const Cause_line line(program, note, cause, system.runtime_error_of(cause));
  console.tell_aside(line.text(), line.size());
}

// After a failure, once the output was emptied.
Program_end report_emptied(System& system, Console& console,
                           const Program& program, Failed_part part,
                           const Status& cause) {
  Program_end end = report(system, console, program, part, cause);
  if (copy_is_kept(system, program.output)) {
    tell_copy_note(system, console, program, Copy_note::kept_after_failure,
                   Status::done());
  }
  return end;
}

// While the output is emptied and not whole yet, a signal that ends the
// program (Ctrl+C) tells where the last whole output is kept, on a line of
// its own, unless standard error is one of the open data files (or may
// be). The words go with this object.
class Words_when_ended {
 public:
  Words_when_ended(System& system, Console& console, const Program& program,
                   const Os_file& input, const Os_file& output)
      : system_(system) {
    const Os_file& aside = console.error_file();
    if (!copy_is_kept(system, program.output) ||
        aside.same_identity_as(input) != Same_identity::no ||
        aside.same_identity_as(output) != Same_identity::no) {
      return;
    }
    const Cause_line line(program, Copy_note::kept_after_failure,
                          Status::done(), 0);
    const char* end = system.line_end();
    // The signal's own echo (^C) leaves the terminal's line begun.
    if (system.is_terminal(console.error_file().descriptor())) words_.add(end);
    words_.add(line.text());
    words_.add(end);
    system_.say_when_ended(words_.text(), words_.size());
    saying_ = true;
  }
  ~Words_when_ended() { said_no_more(); }
  Words_when_ended(const Words_when_ended&) = delete;
  Words_when_ended& operator=(const Words_when_ended&) = delete;

  void said_no_more() {
    if (!saying_) return;
    system_.say_when_ended(nullptr, 0);
    saying_ = false;
  }

 private:
  System& system_;
  Bounded_text<600> words_;
  bool saying_ = false;
};

// The console written into a data file would corrupt it: nothing goes
// there, no file is opened, and the message goes to standard error unless
// that is a data file too. Standard input that can never answer ends the
// run as well. Nothing when the console may be used.
std::optional<Program_end> refuse_console(System& system, Console& console,
                                          const Program& program) {
  Overlap shown = overlap_of(system, console.output_file(), program);
  if (shown.file) {
    if (error_stream_is_free(system, console, program)) {
      console.report_aside(shown.file->message);
      const Cause_line line(program, Failed_part::screen_a_file, *shown.file,
                            Status::done(), 0);
      console.tell_cause(line.text(), line.size(), true);
    }
    return Program_end{exit_failure, shown.file,
                       Status::failed_without_cause()};
  }
  if (shown.could_be) {
    return report(system, console, program,
                  shown.could_be == &program.input ? Failed_part::input
                                                   : Failed_part::output,
                  shown.cause);
  }
  if (!console.can_answer()) {
    return report(system, console, program, Failed_part::answers,
                  Status::found(Status::no_answers));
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
// the run reads, under whatever name: locked against other runs, its
// contents kept as the copy where none is kept yet, and emptied. Set only
// when all of that could be done. A copy that cannot be made for a cause
// but the disk's room is told, and the run goes on.
Status open_output(System& system, Console& console, const Program& program,
                   const Os_file& input,
                   std::unique_ptr<Text_output_file>& output) {
  std::unique_ptr<Output_file> file;
  if (Status opened =
          Output_file::open(system, system, program.output.name, file);
      !opened.ok()) {
    return opened;
  }
  // The same file, or one that may be.
  if (file->same_identity_as(input) != Same_identity::no) {
    return Status::found(Status::same_as_input);
  }
  if (console.input_file().same_identity_as(*file) != Same_identity::no) {
    return Status::found(Status::same_as_answers);
  }
  if (Status locked = file->lock(); !locked.ok()) return locked;
  if (Status kept = keep_first_copy(system, system, *file, program.output);
      !kept.ok()) {
    if (kept.origin == Status::Origin::found &&
        kept.error == Status::no_room_for_copy) {
      return kept;
    }
    tell_copy_note(system, console, program, Copy_note::not_kept_before_emptied,
                   kept);
  }
  if (Status emptied = file->empty(); !emptied.ok()) return emptied;
  output = std::make_unique<Text_output_file>(std::move(file));
  return Status::done();
}

// The run's two data files, once both are its own.
struct Run_files {
  std::unique_ptr<Text_input_file> input;
  std::unique_ptr<Text_output_file> output;
};

// The stream that ended the run, and why it failed.
Failed_part part_of(Run_end end) {
  switch (end) {
    case Run_end::answers_failed:
      return Failed_part::answers;
    case Run_end::input_failed:
      return Failed_part::input;
    default:
      return Failed_part::output;
  }
}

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

// The files are right, but the operator did not see it all.
Program_end screen_failed(System& system, Console& console,
                          const Program& program) {
  if (error_stream_is_free(system, console, program)) {
    const Status cause = console.output_failure();
    const Cause_line line(program, Failed_part::screen, program.output, cause,
                          system.runtime_error_of(cause));
    console.tell_aside(line.text(), line.size());
  }
  return {exit_failure, nullptr, Status::done()};
}

Program_end run_on(System& system, Console& console, const Program& program) {
  if (std::optional<Program_end> refused =
          refuse_console(system, console, program)) {
    return *refused;
  }
  // The output is not even opened after an input that failed.
  Run_files files;
  if (Status opened = open_input(system, program, files.input); !opened.ok()) {
    return report(system, console, program, Failed_part::input, opened);
  }
  if (Status opened = open_output(system, console, program, files.input->file(),
                                  files.output);
      !opened.ok()) {
    return report(system, console, program, Failed_part::output, opened);
  }
  Words_when_ended cut_short(system, console, program, files.input->file(),
                             files.output->file());
  if (console.answers_are_typed()) files.output->file().sync_every_line();
  const Run_end end = program.run(files.input->stream(), files.output->stream(),
                                  console.in(), console.out());
  if (files.output->finish().ok() && end == Run_end::normal) {
    if (Status kept = keep_whole_output(files.output->file(), program.output);
        !kept.ok()) {
      tell_copy_note(system, console, program,
                     Copy_note::not_kept_after_whole_run, kept);
    }
  }
  const Status closed = files.output->close();
  cut_short.said_no_more();
  files.input->close();
  if (end != Run_end::normal) {
    return report_emptied(system, console, program, part_of(end),
                          cause_of(end, console, files));
  }
  if (!closed.ok()) {
    return report_emptied(system, console, program, Failed_part::output,
                          closed);
  }
  console.pause();
  if (console.output_failed()) return screen_failed(system, console, program);
  return {exit_success, nullptr, Status::done()};
}

// Memory that runs out where the run cannot tell what it was doing (setting
// up its files and records) leaves the output unmade.
Program_end run_with_console(System& system, const Program& program) {
  Console console(system);
  try {
    return run_on(system, console, program);
  } catch (const std::bad_alloc&) {
    return report(system, console, program, Failed_part::output,
                  Status::failed(ENOMEM));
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
