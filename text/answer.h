// The operator's answers, read from the console's input stream, and the one
// report of what stopped a run.
#ifndef TEXT_ANSWER_H_
#define TEXT_ANSWER_H_

#include <cstddef>
#include <initializer_list>
#include <ios>
#include <istream>
#include <ostream>
#include <string>

// The message, without a line end, for a console that cannot be read; the
// program then ends with status 1.
inline constexpr char console_read_error[] = "error in standard input";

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

// A stream of a run and the message, without a line end, that tells the
// operator it could not be read or written.
struct Stream_failure {
  const std::ios& stream;
  const char* message;
};

// Shows the operator a failure message, without a line end, and gives the
// exit status that goes with it: 1.
int report_failure(std::ostream& console_out, const char* message);

// Shows the message of the first stream of `checks` that failed (a read or
// write error, not the end of an input) and returns 1; returns 0 when none
// did.
int report_first_failure(std::ostream& console_out,
                         std::initializer_list<Stream_failure> checks);

#endif  // TEXT_ANSWER_H_
