#include "program.h"

#include "console.h"
#include "text_file.h"

int report_failure(std::ostream& console_out, const char* message) {
  console_out << message << std::flush;
  return 1;
}

namespace {

int report(Console& console, const Data_file& file) {
  return report_failure(console.out(), file.error);
}

// The output file becomes this run's own only when it is none of the files
// the run reads, under whatever name, and no other run is writing it; only
// then is it emptied.
bool take_output(Text_output_file& output, const Text_input_file& input,
                 const Console& console) {
  return output.is_open() && !output.file().same_file_as(input.file()) &&
         !console.uses_file(output.file()) && output.file().take_for_writing();
}

}  // namespace

int run_console_program(Data_file input, Data_file output, File_run run) {
  Console console;
  Text_input_file input_file(input.name);
  if (!input_file.is_open()) return report(console, input);
  Text_output_file output_file(output.name);
  if (!take_output(output_file, input_file, console)) {
    return report(console, output);
  }
  int status = run(input_file.stream(), output_file.stream(), console.in(),
                   console.out());
  bool closed = output_file.close();
  input_file.close();
  if (status != 0) return status;
  if (!closed) return report(console, output);
  console.pause();
  // The files are right, but the operator did not see it all.
  return console.output_failed() ? 1 : 0;
}
