#include "answer.h"

#include "text_input.h"

namespace {

// The read's own sentry flushes the tied output while the input is good;
// once the input has ended or failed it does not, and the question must
// still reach the screen.
void show_question(std::istream& in) {
  if (in.good()) return;
  if (std::ostream* shown = in.tie()) shown->flush();
}

}  // namespace

std::string read_answer(std::istream& in) {
  show_question(in);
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
  show_question(in);
  std::string start;
  if (!read_line_start(in, start, keep)) start.clear();
  return start;
}
