#include "student.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "text_input.h"

namespace {

// Field widths of the record line; each field starts where the one before
// it ends.
constexpr int id_width = 4;
constexpr int name_width = 20;
constexpr int sex_width = 1;
constexpr int class_width = 3;

constexpr std::size_t name_column = id_width;
constexpr std::size_t sex_column = name_column + name_width;
constexpr std::size_t class_column = sex_column + sex_width;
// Columns from here on never reach a Student.
constexpr std::size_t record_width = class_column + class_width;

bool carries_no_student(const std::string& line) {
  return line.size() <= sex_column &&
         line.find_first_not_of(' ') == std::string::npos;
}

// Takes the field of `width` columns at `column` of `line`, padded with
// spaces to its width when `padded`, within the room the field already has.
// A field of the length it had before, as in most lines, is only copied
// over.
void take_field(std::string& field, const std::string& line, std::size_t column,
                std::size_t width, bool padded) {
  const std::size_t start = std::min(column, line.size());
  const std::size_t length = std::min(width, line.size() - start);
  const std::size_t size = padded ? width : length;
  if (field.size() != size) field.resize(size);
  std::memcpy(&field[0], line.data() + start, length);
  if (padded) std::memset(&field[0] + length, ' ', width - length);
}

}  // namespace

// The same by letters: the field takes the next `width` letters of `rest`,
// which then starts after them.
void take_letters(std::string& field, std::string_view& rest, std::size_t width,
                  bool padded) {
  const std::size_t bytes = bytes_of_columns(rest, width, Columns::letters);
  field.assign(rest.data(), bytes);
  if (padded) {
    field.append(width - columns_of(field, Columns::letters), ' ');
  }
  rest.remove_prefix(bytes);
}

Student::Student(Columns list_columns) : columns(list_columns) {
  name.reserve(name_width *
               (columns == Columns::letters ? most_bytes_per_letter : 1));
}

void Student::parse_record_line(const std::string& line) {
  if (columns == Columns::letters) {
    parse_letters(line);
    return;
  }
  // A short line reads as if padded with spaces to the class code's column.
  const bool padded = line.size() <= sex_column;
  take_field(id, line, 0, id_width, padded);
  take_field(name, line, name_column, name_width, padded);
  // One byte, in a field that always holds one here.
  sex[0] = padded ? ' ' : line[sex_column];
  take_field(class_code, line, class_column, class_width, false);
}

void Student::parse_letters(const std::string& line) {
  const bool padded = columns_of(line, Columns::letters) <= sex_column;
  std::string_view rest = line;
  take_letters(id, rest, id_width, padded);
  take_letters(name, rest, name_width, padded);
  take_letters(sex, rest, sex_width, true);
  take_letters(class_code, rest, class_width, false);
}

void Student::add_record_fields(Gathered_line& line) const {
  line.add_field(id, id_width, columns)
      .add_field(name, name_width, columns)
      .add(sex)  // one letter always: parsed so, or the default space
      .add_field(class_code, class_width, columns);
}

void Student::write_record_fields(std::ostream& out) const {
  out.setf(std::ios_base::left, std::ios_base::adjustfield);
  Gathered_line line(out);
  add_record_fields(line);
  line.send();
}

void Student::write_record_line(std::ostream& out) const {
  out.setf(std::ios_base::left, std::ios_base::adjustfield);
  Gathered_line line(out);
  add_record_fields(line);
  line.end_line();
}

void Student::echo_student(std::ostream& out) const {
  Gathered_line(out)
      .add("Id :")
      .add(id)
      .add(" Name:")
      .add(name)
      .add(" sex: ")
      .add(sex)
      .add(" class: ")
      .add(class_code)
      .end_line();
}

void Student::set_class(std::string code) { class_code = std::move(code); }

bool read_record_line(std::istream& in, std::string& line, Columns columns) {
  const std::size_t keep = columns == Columns::letters
                               ? record_width * most_bytes_per_letter
                               : record_width;
  while (read_line_start(in, line, keep)) {
    if (!carries_no_student(line)) return true;
  }
  return false;
}
