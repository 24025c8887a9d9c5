// One student as both programs hold it, and its fixed-width record line:
//
//   columns 0-3 id, 4-23 name, 24 sex, 25-27 class code
//
// the format of "class.dat" and "uclass.dat".
#ifndef RECORDS_STUDENT_H_
#define RECORDS_STUDENT_H_

#include <istream>
#include <ostream>
#include <string>

#include "gathered_line.h"

struct Student {
  // The defaults: empty id and name, a space for sex, class code "000", and
  // the list's columns counted as `columns` says (bytes, or the letters of
  // a list saved as UTF-8). The room for a name is taken here, so that
  // reading a record line never needs memory that may have run out.
  explicit Student(Columns columns = Columns::bytes);

  std::string id;
  std::string name;
  std::string sex = " ";
  std::string class_code = "000";
  Columns columns;

  // Fills all four fields from one record line, given without its line end.
  // Columns from 28 on are ignored. A line shorter than 25 columns is read as
  // if it were padded with spaces to 25. A letter is never cut. Needs no
  // memory of its own.
  void parse_record_line(const std::string& line);

  // Writes the four fields left-justified in widths 4, 20, 1 and 3, with no
  // line end. A longer value is written whole. Leaves the stream
  // left-justified.
  void write_record_fields(std::ostream& out) const;
  // The same fields and one line end, in one piece, then flushes: a record
  // line of a list.
  void write_record_line(std::ostream& out) const;
  // The same fields, as the start of a longer line.
  void add_record_fields(Gathered_line& line) const;

  // Writes the one-line console echo of the student, ends it and flushes.
  void echo_student(std::ostream& out) const;

  // Makes `code` the class code, exactly as given. A caller that moves its
  // answer in spares a copy of an answer of any length.
  void set_class(std::string code);

 private:
  void parse_letters(const std::string& line);
};

// Reads the next record line of a record file into `line`, passing over the
// lines that carry no student: those shorter than 25 columns that are empty
// or hold only spaces. Only the bytes that may reach a Student are kept (as
// many as the columns can take), so a line of any length is read in bounded
// memory. Returns false at the end of the file or when it can no longer be
// read (the stream then tells which).
bool read_record_line(std::istream& in, std::string& line,
                      Columns columns = Columns::bytes);

#endif  // RECORDS_STUDENT_H_
