// The operator's answers, read from the console's input stream.
#ifndef TEXT_ANSWER_H_
#define TEXT_ANSWER_H_

#include <cstddef>
#include <istream>
#include <ostream>
#include <string>

// Reads one answer line: what was typed before the next line feed, which is
// consumed and not kept. A last line without a line feed still counts; once
// the input has ended, every answer is empty. The tied output is flushed
// first, so the question is on the screen while the operator types.
// After a read error, memory that ran out included, the answer is empty and
// in.bad() is true.
std::string read_answer(std::istream& in);

// As read_answer, but keeps only the first `keep` characters of the line and
// passes over the rest, so that an answer of any length costs no memory.
std::string read_answer_start(std::istream& in, std::size_t keep);

#endif  // TEXT_ANSWER_H_
