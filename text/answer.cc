#include "answer.h"

#include "text_input.h"

std::string read_answer(std::istream& in) {
  if (std::ostream* shown = in.tie()) shown->flush();
  std::string answer;
  if (!std::getline(in, answer)) answer.clear();
  return answer;
}

std::string read_answer_start(std::istream& in, std::size_t keep) {
  if (std::ostream* shown = in.tie()) shown->flush();
  std::string start;
  if (!read_line_start(in, start, keep)) start.clear();
  return start;
}
