#include "program_frame.h"

#include <cerrno>
#include <memory>
#include <new>
#include <optional>
#include <utility>

#include "command_line.h"
#include "console.h"
#include "data_streams.h"
#include "exit_status.h"
#include "failure_report.h"
#include "kept_copy.h"
#include "text_file.h"
#include "words_at_a_signal.h"

namespace {

// The console written into a data file would corrupt it: nothing goes
// there, and no file is opened. Standard input that can never answer ends
// the run as well. Nothing when the console may be used.
std::optional<Program_end> refuse_console(System& system,
                                          const Console& console,
                                          const Program& program,
                                          Failure_report& report) {
  Overlap shown = overlap_of(system, console.output_file(), program);
  if (shown.file) return report.screen_is_a_file(shown);
  if (shown.cannot_tell_from) {
    return report.failed(shown.cannot_tell_from == &program.input
                             ? Failed_part::input
                             : Failed_part::output,
                         shown.cause);
  }
  if (!console.can_answer()) {
    return report.failed(Failed_part::answers,
                         Status::found(Status::no_answers));
  }
  return std::nullopt;
}

// The run's input, opened and made its own: locked against writers, its
// first block read, and its columns told from all its bytes (`columns`).
// Set only when all of that could be done.
Status open_input(System& system, const Program& program,
                  std::unique_ptr<Text_input_file>& input, Columns& columns) {
  std::unique_ptr<Input_file> file;
  if (Status opened = Input_file::open(system, program.input.name, file);
      !opened.ok()) {
    return opened;
  }
  auto text = std::make_unique<Text_input_file>(std::move(file));
  if (Status locked = text->lock(); !locked.ok()) return locked;
  if (program.input.marked_as) {
    if (Status whole = refuse_part_written(system, program.input);
        !whole.ok()) {
      return whole;
    }
  }
  if (Status told = text->tell_columns(columns); !told.ok()) return told;
  input = std::move(text);
  return Status::done();
}

// The run's output, opened and made its own once it is none of the files
// the run reads nor of the names kept beside it, under whatever name:
// locked against other runs, what it holds kept as the copy and the output
// marked (kept_copy.h), and emptied. Set only when all of that could be
// done; `part` tells which failed.
Status open_output(System& system, const Console& console,
                   const Program& program, const Os_file& input,
                   std::unique_ptr<Text_output_file>& output, Kept_before& kept,
                   Failed_part& part) {
  part = Failed_part::output;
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
  if (Status named = none_of_its_own_names(system, *file, program.output);
      !named.ok()) {
    return named;
  }
  auto text = std::make_unique<Text_output_file>(std::move(file));
  Output_file& own = text->file();
  if (Status locked = own.lock(); !locked.ok()) return locked;
  Keep_step failed = Keep_step::copy;
  if (Status kept_first =
          keep_before_emptying(system, system, own, program, kept, failed);
      !kept_first.ok()) {
    part = failed == Keep_step::copy ? Failed_part::copy : Failed_part::mark;
    return kept_first;
  }
  if (Status emptied = own.empty(); !emptied.ok()) {
    withdraw_mark(system, program.output, kept);
    return emptied;
  }
  output = std::move(text);
  return Status::done();
}

// The console shows a list of single bytes in the system's ANSI code page,
// the one that Windows' own editors save them in.
System::Code_page code_page_of(Columns columns) {
  return columns == Columns::letters ? System::Code_page::utf8
                                     : System::Code_page::ansi;
}

// The run's two data files, once both are its own.
struct Run_files {
  std::unique_ptr<Text_input_file> input;
  std::unique_ptr<Text_output_file> output;
  Columns columns = Columns::bytes;  // how both count their columns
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

// Each student of the list in turn, through the run: answers typed by a
// person are each on stable storage before the next question.
Run_end run_students(Console& console, const Program& program, Run_files& files,
                     Answers_end& answers) {
  if (console.answers_are_typed()) files.output->file().sync_every_line();
  return program.run(files.input->stream(), files.output->stream(),
                     console.in(), console.out(), answers, files.columns);
}

// What closing the run's files gave: the output's close, and the removal
// of its mark once it is whole and on the disk.
struct Closed {
  Status output;
  Status mark;
};

// The output first, then the input; a signal says nothing more once the
// output is whole.
Closed close_files(System& system, const Program& program, Run_files& files,
                   Run_end end, Words_at_a_signal& words) {
  Closed closed;
  closed.output = files.output->close();
  closed.mark = end == Run_end::normal && closed.output.ok()
                    ? remove_mark(system, program.output)
                    : Status::done();
  words.stop_saying();
  files.input->close();
  return closed;
}

// The steps of a run: the console looked at, the list opened, the output
// opened, the students run through, both files closed, the pause.
Program_end run_on(System& system, Console& console, const Program& program,
                   Failure_report& report) {
  if (std::optional<Program_end> refused =
          refuse_console(system, console, program, report)) {
    return *refused;
  }
  // The output is not even opened after an input that failed.
  Run_files files;
  if (Status opened = open_input(system, program, files.input, files.columns);
      !opened.ok()) {
    return report.failed(Failed_part::input, opened);
  }
  // Names show as the list was saved; where the console cannot, as before.
  system.set_console_code_pages(code_page_of(files.columns));
  Kept_before kept;
  Failed_part failed = Failed_part::output;
  if (Status opened = open_output(system, console, program, files.input->file(),
                                  files.output, kept, failed);
      !opened.ok()) {
    return report.failed(failed, opened);
  }
  Words_at_a_signal words(system, console, program, files.input->file(),
                          files.output->file(), kept);
  Answers_end answers;
  const Run_end end = run_students(console, program, files, answers);
  const Closed closed = close_files(system, program, files, end, words);
  if (end != Run_end::normal) {
    return report.failed_once_emptied(kept, part_of(end),
                                      cause_of(end, console, files), answers);
  }
  if (!closed.output.ok()) {
    return report.failed_once_emptied(kept, Failed_part::output, closed.output,
                                      answers);
  }
  if (!closed.mark.ok()) return report.failed(Failed_part::unmark, closed.mark);
  if (answers.came_early) {
    report.note(Note::answers_ended, answers,
                copy_is_recorded(system, program.output, kept.copy));
  }
  console.pause();
  if (console.output_failed()) return report.screen_failed();
  return {exit_success, nullptr, Status::done()};
}

// Memory that runs out where the run cannot tell what it was doing (setting
// up its files and records) leaves the output unmade.
Program_end run_with_console(System& system, const Program& program) {
  Console console(system);
  Failure_report report(system, console, program);
  try {
    return run_on(system, console, program, report);
  } catch (const std::bad_alloc&) {
    return report.failed(Failed_part::output, Status::failed(ENOMEM));
  }
}

}  // namespace

Program_end run_console_program(System& system, const Program& program) {
  system.prepare_process();
  try {
    const Program_end end = run_with_console(system, program);
    system.put_back_console_code_pages();
    return end;
  } catch (const std::bad_alloc&) {
    // No memory even for the console and the files.
    system.put_back_console_code_pages();
    return {exit_failure, nullptr, Status::failed(ENOMEM)};
  }
}

int program_main(System& system, int argc, const char* const* argv,
                 const Program& program) {
  if (argc > 1) return answer_arguments(system, argc, argv, program);
  return run_console_program(system, program).status;
}
