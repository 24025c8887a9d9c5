// How a run tells the operator that it failed: the message of the file at
// fault on the console, and on standard error, where that may be written,
// the line that says why and what to do (cause_line.h); a console window
// that closes with the program is held until a key. What the run learns
// of standard error it learns once, at the first line it would write there.
#ifndef FRAME_FAILURE_REPORT_H_
#define FRAME_FAILURE_REPORT_H_

#include <optional>

#include "cause_line.h"
#include "console.h"
#include "data_streams.h"
#include "kept_copy.h"
#include "program_frame.h"

class Failure_report {
 public:
  Failure_report(System& system, Console& console, const Program& program)
      : system_(system), console_(console), program_(program) {}

  // The part that failed, and why; status 1.
  Program_end failed(Failed_part part, const Status& cause);
  // The same once the output was emptied: a second line says what each
  // file holds, where the copy that this run made, or found recorded, still
  // holds the list as it was before. Both lines are on the screen before
  // any key is asked for.
  Program_end failed_once_emptied(const Kept_before& kept, Failed_part part,
                                  const Status& cause,
                                  const Answers_end& answers);
  // Standard output is the data file `shown.file`: its message and cause go
  // to standard error, with what the shell did to it.
  Program_end screen_is_a_file(const Overlap& shown);
  // The files are right, but the operator did not see it all.
  Program_end screen_failed();
  // A note on the output after a whole run.
  void note(Note note, const Answers_end& answers, bool copy_holds);

 private:
  void tell_failure(Failed_part part, const Status& cause);
  void tell_emptied_by_shell(const Data_file& list);
  bool error_stream_is_free();

  System& system_;
  Console& console_;
  const Program& program_;
  std::optional<bool> error_stream_free_;
};

#endif  // FRAME_FAILURE_REPORT_H_
