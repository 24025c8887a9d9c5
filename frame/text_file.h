// Data files opened by name as text streams.
#ifndef FRAME_TEXT_FILE_H_
#define FRAME_TEXT_FILE_H_

#include <istream>
#include <memory>
#include <ostream>

#include "os_file.h"
#include "text_input.h"
#include "text_output.h"

// A text file read from an open input file.
class Text_input_file {
 public:
  explicit Text_input_file(std::unique_ptr<Input_file> file);

  // Locks the file for this run (see Input_file::lock_for_reading()) and
  // reads its first block, before any file is emptied: fails when a writer
  // holds it, or it cannot be read, or is no list of lines (UTF-16 text).
  Status lock();
  // How the list's columns are counted, told from all its bytes: letters
  // for a list saved as UTF-8 with a letter of more than one byte (or the
  // mark), else bytes. Fails when it cannot be read, or holds both UTF-8
  // letters and bytes that are not UTF-8 (a Found_by_program that keeps, as its
  // `moved`, the line of the first such byte).
  Status tell_columns(Columns& columns);
  std::istream& stream() { return reader_.stream(); }
  const Os_file& file() const { return *file_; }
  // Why the file could not be read (see Text_reader::failure()).
  Status failure() const { return reader_.failure(); }
  void close() { file_->close(); }

 private:
  std::unique_ptr<Input_file> file_;
  Text_reader reader_;
};

// A text file written to an open output file.
class Text_output_file {
 public:
  explicit Text_output_file(std::unique_ptr<Output_file> file);

  std::ostream& stream() { return writer_.stream(); }
  Output_file& file() { return *file_; }
  // Why the file could not be written (see Text_writer::failure()).
  Status failure() const { return writer_.failure(); }
  // Flushes what is held and puts it on stable storage: fails if either
  // failed, with the first failure's cause.
  Status finish();
  // Closes the file: fails if finish() or the close failed, with the first
  // failure's cause.
  Status close();

 private:
  std::unique_ptr<Output_file> file_;
  Text_writer writer_;
  bool finished_once_ = false;
  Status finished_ = Status::done();
};

#endif  // FRAME_TEXT_FILE_H_
