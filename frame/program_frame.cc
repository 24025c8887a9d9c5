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
#include "fitted_text.h"
#include "kept_copy.h"
#include "text_file.h"

namespace {

// Which data file of the run a standard stream is open on, if any, under
// which of its names, and the data file whose message is due when that
// cannot be told.
struct Overlap {
  const Data_file* file = nullptr;
  const char* name = nullptr;
  const Data_file* could_be = nullptr;
  Status cause;  // why it could not be told
  // The data file under its own name, empty: a shell's redirection empties
  // a file before the program starts.
  bool emptied = false;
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
    } else if (overlap.file) {
      continue;
    } else if (Os_file::same_identity(own, named)) {
      overlap.file = data;
      overlap.name = data->name;
      overlap.emptied = own.kind == Files::Kind::regular && own.size == 0;
    } else if (const char* kept = kept_name_of(system, own, *data)) {
      overlap.file = data;
      overlap.name = kept;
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

// The file whose name the cause tells by: for a copy that could not be
// made, a folder at one of its names, where there is one.
Run_stream named_in_cause(System& system, const Program& program,
                          Failed_part part) {
  Run_stream named = file_of(program, part);
  if (part != Failed_part::copy) return named;
  for (const char* name :
       {program.output.kept_as, program.output.kept_while_made}) {
    Files::File_info info;
    if (name && system.describe_named(name, info).ok() &&
        info.kind == Files::Kind::directory) {
      named.name = name;
    }
  }
  return named;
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

// A list that is missing may have been saved with ".txt" after its name.
const char* saved_with_txt(System& system, const Data_file& list,
                           Bounded_text<128>& name) {
  name.add(list.name);
  name.add(".txt");
  Files::File_info info;
  return system.describe_named(name.text(), info).ok() &&
                 info.kind == Files::Kind::regular
             ? name.text()
             : nullptr;
}

// Shows the message of the part that failed on the console, without a line
// end, and tells its cause on standard error, unless that is a data file.
void tell_failure(System& system, Console& console, const Program& program,
                  Failed_part part, const Status& cause) {
  const Run_stream& file = file_of(program, part);
  show_message(console.out(), file);
  if (!error_stream_is_free(system, console, program)) return;
  const Run_stream named = named_in_cause(system, program, part);
  const int error = part == Failed_part::answers
                        ? system.runtime_error_of(cause)
                        : error_to_tell(system, named, cause);
  Failure_setting setting;
  setting.own_console = console.closes_with_the_program();
  Bounded_text<128> txt_name;
  if (part == Failed_part::input && error == ENOENT) {
    setting.saved_as = saved_with_txt(system, program.input, txt_name);
  }
  const Cause_line line(program, part, named, cause, error, setting);
  console.tell_cause(file.message, line.text(), line.size(), false);
}

// Tells the failure, and keeps it on the screen when the console's window
// would close with the program.
Program_end report(System& system, Console& console, const Program& program,
                   Failed_part part, const Status& cause) {
  tell_failure(system, console, program, part, cause);
  console.hold_failure_on_screen();
  return {exit_failure, &file_of(program, part), cause};
}

// A note on the output, on standard error unless that is a data file.
void tell_note(System& system, Console& console, const Program& program,
               Note note, const Answers_end& answers, bool copy_holds) {
  if (!error_stream_is_free(system, console, program)) return;
  const Cause_line line(program, note, answers, copy_holds);
  console.tell_aside(line.text(), line.size());
}

// After a failure, once the output was emptied: what the output holds, and
// where the copy that this run made, or found recorded, still holds it as
// it was before. Both lines are on the screen before any key is asked for.
Program_end report_emptied(System& system, Console& console,
                           const Program& program, const Kept_before& kept,
                           Failed_part part, const Status& cause,
                           const Answers_end& answers) {
  tell_failure(system, console, program, part, cause);
  if (copy_is_recorded(system, program.output, kept.copy) &&
      error_stream_is_free(system, console, program)) {
    Left_in_output left;
    left.answers = answers;
    left.output_failed = part == Failed_part::output;
    left.room_first =
        left.output_failed && is_no_room(cause, system.runtime_error_of(cause));
    const Cause_line line(program, left);
    console.tell_aside(line.text(), line.size());
  }
  console.hold_failure_on_screen();
  return {exit_failure, &file_of(program, part), cause};
}

// While the output is emptied and not whole yet, a signal that ends the
// program (Ctrl+C) tells where its copy from before the run is, on a line
// of its own, unless standard error is one of the open data files (or may
// be). The words go with this object.
class Words_when_ended {
 public:
  Words_when_ended(System& system, Console& console, const Program& program,
                   const Os_file& input, const Os_file& output,
                   const Kept_before& kept)
      : system_(system) {
    const Os_file& aside = console.error_file();
    Files::File_info own;
    if (!copy_is_recorded(system, program.output, kept.copy) ||
        aside.same_identity_as(input) != Same_identity::no ||
        aside.same_identity_as(output) != Same_identity::no ||
        !aside.describe(own).ok() ||
        (!Os_file::never_a_data_file(own) &&
         (kept_name_of(system, own, program.input) ||
          kept_name_of(system, own, program.output)))) {
      return;
    }
    const Cause_line line(program, Note::copy_holds_the_list, {}, true);
    const char* end = system.line_end();
    // The signal's own echo (^C) leaves the terminal's line begun.
    if (system.is_terminal(console.error_file().descriptor())) words_.add(end);
    words_.add_line(line.text(), line.size(), console.error_screen(), end);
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
  Fitted_text words_;
  bool saying_ = false;
};

// The list that the shell emptied for standard output, and whether its copy is
// there.
void tell_emptied_by_shell(System& system, Console& console,
                           const Program& program, const Data_file& list) {
  Files::File_info copy;
  const bool copy_holds = list.kept_as &&
                          system.describe_named(list.kept_as, copy).ok() &&
                          copy.kind == Files::Kind::regular;
  const Cause_line line(program, list, copy_holds);
  console.tell_aside(line.text(), line.size());
}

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
      const Run_stream named = {shown.name, shown.file->message,
                                shown.file->causes};
      const Cause_line line(program, Failed_part::screen_a_file, named,
                            Status::done(), 0);
      console.tell_cause(shown.file->message, line.text(), line.size(), true);
      if (shown.emptied) {
        tell_emptied_by_shell(system, console, program, *shown.file);
      }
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
  if (Status opened = open_input(system, program, files.input, files.columns);
      !opened.ok()) {
    return report(system, console, program, Failed_part::input, opened);
  }
  // Names show as the list was saved; where the console cannot, as before.
  system.set_console_code_pages(code_page_of(files.columns));
  Kept_before kept;
  Failed_part failed = Failed_part::output;
  if (Status opened = open_output(system, console, program, files.input->file(),
                                  files.output, kept, failed);
      !opened.ok()) {
    return report(system, console, program, failed, opened);
  }
  Words_when_ended cut_short(system, console, program, files.input->file(),
                             files.output->file(), kept);
  if (console.answers_are_typed()) files.output->file().sync_every_line();
  Answers_end answers;
  const Run_end end =
      program.run(files.input->stream(), files.output->stream(), console.in(),
                  console.out(), answers, files.columns);
  const Status closed = files.output->close();
  // Whole and on the disk: the output is no longer part-written.
  const Status unmarked = end == Run_end::normal && closed.ok()
                              ? remove_mark(system, program.output)
                              : Status::done();
  cut_short.said_no_more();
  files.input->close();
  if (end != Run_end::normal) {
    return report_emptied(system, console, program, kept, part_of(end),
                          cause_of(end, console, files), answers);
  }
  if (!closed.ok()) {
    return report_emptied(system, console, program, kept, Failed_part::output,
                          closed, answers);
  }
  if (!unmarked.ok()) {
    return report(system, console, program, Failed_part::unmark, unmarked);
  }
  if (answers.came_early) {
    tell_note(system, console, program, Note::answers_ended, answers,
              copy_is_recorded(system, program.output, kept.copy));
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
