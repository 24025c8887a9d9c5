// A run's four streams in memory, for tests and fuzzing: the input file and
// the console input hand out scripted bytes through the text streams, and
// the output file and the console output record each write.
#ifndef DOUBLES_MEMORY_RUN_H_
#define DOUBLES_MEMORY_RUN_H_

#include <cstddef>
#include <istream>
#include <limits>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "fake_channel.h"
#include "program_description.h"
#include "screen.h"
#include "text_input.h"
#include "text_output.h"

struct Memory_run {
  static constexpr std::size_t never = std::numeric_limits<std::size_t>::max();

  // `input` is handed out piece by piece and then ends, or fails when
  // `input_fails`; writes to the output file fail from `failing_write` on.
  Memory_run(std::vector<std::string> input, const std::string& answers,
             bool input_fails = false, std::size_t failing_write = never,
             std::size_t input_block = Text_input_buf::default_block_size,
             std::size_t console_block = Text_input_buf::default_block_size)
      : input_source(std::move(input), input_fails),
        input_file(input_source, input_block),
        output_sink(failing_write),
        output_file(output_sink),
        console_source({answers}),
        console_in(console_source, console_block),
        console_out(screen) {
    console_in.stream().tie(&console_out.stream());
  }

  // Runs the program's run over the four streams and, as the program frame
  // does, shows the message of the file at fault after a failure; returns
  // how the run ended.
  Run_end operator()(const Program& program) {
    std::ostream& shown = console_out.stream();
    const Run_end end =
        program.run(input_file.stream(), output_file.stream(),
                    console_in.stream(), shown, answers_end, columns);
    output_file.stream().flush();
    if (const Run_stream* at_fault = file_at_fault(program, end)) {
      show_message(shown, *at_fault);
    }
    shown.flush();
    return end;
  }

  std::string output() const { return output_sink.all(); }
  std::string console() const { return screen.all(); }

  Answers_end answers_end;           // where the answers came to their end
  Columns columns = Columns::bytes;  // how the list's columns are counted
  Fake_source input_source;
  Text_reader input_file;
  Fake_sink output_sink;
  Text_writer output_file;
  Fake_source console_source;
  Text_reader console_in;
  Fake_sink screen;
  Text_writer console_out;
};

#endif  // DOUBLES_MEMORY_RUN_H_
