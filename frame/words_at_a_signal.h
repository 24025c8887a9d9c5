// While the output is emptied and not whole yet, a signal that ends the
// program (Ctrl+C) tells where the output's copy from before the run is,
// on a line of its own, unless standard error is one of the open data
// files (or may be). The words are set with this object, and go with it.
#ifndef FRAME_WORDS_AT_A_SIGNAL_H_
#define FRAME_WORDS_AT_A_SIGNAL_H_

#include "console.h"
#include "fitted_text.h"
#include "kept_copy.h"
#include "os_file.h"
#include "program_description.h"
#include "system.h"

class Words_at_a_signal {
 public:
  Words_at_a_signal(System& system, Console& console, const Program& program,
                    const Os_file& input, const Os_file& output,
                    const Kept_before& kept);
  ~Words_at_a_signal() { stop_saying(); }
  Words_at_a_signal(const Words_at_a_signal&) = delete;
  Words_at_a_signal& operator=(const Words_at_a_signal&) = delete;

  // The output is whole, or the run has ended: a signal says nothing now.
  void stop_saying();

 private:
  System& system_;
  Fitted_text words_;
  bool saying_ = false;
};

#endif  // FRAME_WORDS_AT_A_SIGNAL_H_
