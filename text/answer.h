// The operator's answers, read from the console's input stream. Inline,
// so that the question's flush, and the write under it, is made with one
// call fewer open: on some systems each call still open when a system call
// returns costs a guess that fails.
#ifndef TEXT_ANSWER_H_
#define TEXT_ANSWER_H_

#include <cstddef>
#include <istream>
#include <ostream>
#include <string>

#include "text_input.h"

namespace answer_detail {

// Shows the question, then keeps the read's own sentry from flushing the
// same output a second time: one flush for each answer.
class Question_shown {
 public:
  explicit Question_shown(std::istream& in) : in_(in), shown_(in.tie()) {
    if (shown_ == nullptr) return;
    // What flush() does, without a sentry of its own: the question's
    // output has no tie to flush first.
    std::streambuf* buffer = shown_->rdbuf();
    if (shown_->good() && buffer != nullptr && buffer->pubsync() == -1) {
      shown_->setstate(std::ios_base::badbit);
    }
    in_.tie(nullptr);
  }
  Question_shown(const Question_shown&) = delete;
  Question_shown& operator=(const Question_shown&) = delete;
  ~Question_shown() { in_.tie(shown_); }

 private:
  std::istream& in_;
  std::ostream* shown_;
};

}  // namespace answer_detail

// Reads one answer line: what was typed before the next line feed, which is
// consumed and not kept. A last line without a line feed still counts; once
// the input has ended, every answer is empty. The tied output is flushed
// first, so the question is on the screen while the operator types.
// After a read error, memory that ran out included, the answer is empty and
// in.bad() is true.
inline std::string read_answer(std::istream& in) {
  const answer_detail::Question_shown shown(in);
  std::string answer;
  // Memory that runs out while the line grows reaches us as badbit, not as
  // std::bad_alloc: std::getline catches what its sentry's reads and the
  // string's growth throw, sets badbit and rethrows only when the stream's
  // exceptions() ask for it, which ours never do. The run relies on this to
  // report the console, not the output file.
  if (!std::getline(in, answer)) answer.clear();
  return answer;
}

// As read_answer, but keeps only the first `keep` characters of the line and
// passes over the rest, so that an answer of any length costs no memory.
inline std::string read_answer_start(std::istream& in, std::size_t keep) {
  const answer_detail::Question_shown shown(in);
  std::string start;
  if (!read_line_start(in, start, keep)) start.clear();
  return start;
}

#endif  // TEXT_ANSWER_H_
