#include "placement_run.h"

#include <cstdint>
#include <string>
#include <utility>

#include "answer.h"
#include "student.h"
#include "updated_list.h"

const Program placement_program = {
    "placement",
    "Reads the class list class.dat of the current directory, shows each\n"
    "student, asks the class given to the student (3 characters; an empty\n"
    "answer gives an empty class code) and writes the list with the new\n"
    "classes to uclass.dat, which it overwrites.\n",
    {"class.dat", "error in class.dat",
     "class.dat cannot be opened or read, is\n"
     "UTF-16 text, or changed while it was read\n"},
    {updated_list_name, updated_list_message,
     "uclass.dat cannot be created or written,\n"
     "is class.dat or the console under another\n"
     "name, or another run reads or writes it\n"},
    run_placement,
};

Run_end run_placement(std::istream& class_file, std::ostream& uclass_file,
                      std::istream& console_in, std::ostream& console_out) {
  Student student;
  std::string line;
  std::int64_t count = 0;
  while (read_record_line(class_file, line)) {
    student.parse_record_line(line);
    ++count;
    console_out << "Update class for student " << count << std::endl;
    student.echo_student(console_out);
    console_out << "Enter class given to student (3char) ";
    std::string answer = read_answer(console_in);
    if (console_in.bad()) break;  // no line for an answer that failed
    student.set_class(std::move(answer));
    student.write_record_fields(uclass_file);
    uclass_file << std::endl;
    if (uclass_file.bad()) break;
  }
  return end_shown_by(console_in, uclass_file, class_file);
}
