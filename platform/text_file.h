// Data files opened by name as text streams.
#ifndef PLATFORM_TEXT_FILE_H_
#define PLATFORM_TEXT_FILE_H_

#include <istream>
#include <ostream>

#include "os_file.h"
#include "text_input.h"
#include "text_output.h"

// A text file opened for reading.
class Text_input_file {
 public:
  Text_input_file(os_calls::System& system, const char* name);

  bool is_open() const { return file_.is_open(); }
  // Makes the open file this run's own (see Os_file::take_for_reading()) and
  // reads its first block, before any file is emptied: fails when a writer
  // holds it, or it cannot be read, or is no list of lines (UTF-16 text).
  os_calls::Status take();
  std::istream& stream() { return reader_.stream(); }
  const Os_file& file() const { return file_; }
  void close() { file_.close(); }

 private:
  Os_file file_;
  Text_reader reader_;
};

// A text file opened for writing: created if missing, emptied if present.
class Text_output_file {
 public:
  Text_output_file(os_calls::System& system, const char* name);

  bool is_open() const { return file_.is_open(); }
  std::ostream& stream() { return writer_.stream(); }
  Os_file& file() { return file_; }
  // Flushes what is held, puts it on stable storage and closes the file;
  // fails if any of these failed.
  os_calls::Status close();

 private:
  Os_file file_;
  Text_writer writer_;
};

#endif  // PLATFORM_TEXT_FILE_H_
