#include "answer.h"

#include "text_input.h"

namespace {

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

}  // namespace

std::string read_answer(std::istream& in) {
  const Question_shown shown(in);
  std::string answer;
  // Memory that runs out while the line grows reaches us as badbit, not as
  // std::bad_alloc: std::getline catches what its sentry's reads and the
  // string's growth throw, sets badbit and rethrows only when the stream's
  // exceptions() ask for it, which ours never do. The run relies on this to
  // report the console, not the output file.
  if (!std::getline(in, answer)) answer.clear();
  return answer;
}

std::string read_answer_start(std::istream& in, std::size_t keep) {
  const Question_shown shown(in);
  std::string start;
  if (!read_line_start(in, start, keep)) start.clear();
  return start;
}
