#include "answer.h"

#include "text_input.h"

std::string read_answer(std::istream& in) {
  if (std::ostream* shown = in.tie()) shown->flush();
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
  if (std::ostream* shown = in.tie()) shown->flush();
  std::string start;
  if (!read_line_start(in, start, keep)) start.clear();
  return start;
}
