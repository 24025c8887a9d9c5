// The manual pages and the guides against the programs' own descriptions:
// each lists exactly the messages that the programs show, and no text of
// theirs names a message that no program shows. The reference's table of
// signals against the one that the system's calls read.
#include <gtest/gtest.h>

#include <cctype>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "clubroll_program.h"
#include "clubroll_run.h"
#include "placement_program.h"
#include "placement_run.h"
#include "program_description.h"
#include "signals-linux.h"

namespace {

using Messages = std::set<std::string>;

std::string read_document(const std::string& path) {
  std::ifstream file(std::string(SOURCE_ROOT) + "/" + path, std::ios::binary);
  EXPECT_TRUE(file) << path;
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

Messages messages_of(const Program& program) {
  return {program.input.message, program.output.message,
          console_answers.message};
}

Messages messages_of_both() {
  Messages all = messages_of(placement_program);
  all.merge(messages_of(clubroll_program));
  return all;
}

bool starts_with(const std::string& text, const std::string& start) {
  return text.compare(0, start.size(), start) == 0;
}

// A manual page lists each message as a tagged paragraph: ".B message".
Messages listed_in_manual(const std::string& page) {
  Messages listed;
  for (const std::string& line : lines_of(page)) {
    if (starts_with(line, ".B error in ")) listed.insert(line.substr(3));
  }
  return listed;
}

// A guide lists each message at the start of an indented line, alone or
// followed by its meaning after two spaces or more.
Messages listed_in_guide(const std::string& guide) {
  Messages listed;
  for (const std::string& line : lines_of(guide)) {
    if (!starts_with(line, "  error in ")) continue;
    const std::size_t end = line.find("  ", 2);
    listed.insert(line.substr(2, end == std::string::npos ? end : end - 2));
  }
  return listed;
}

// The README and the reference list each message in the first cell of a
// table row.
Messages listed_in_readme(const std::string& readme) {
  Messages listed;
  for (const std::string& line : lines_of(readme)) {
    if (!starts_with(line, "| `error in ")) continue;
    listed.insert(line.substr(3, line.find('`', 3) - 3));
  }
  return listed;
}

// Every "error in" of a text, in a list or in its prose, is one of the
// messages, word for word.
void expect_only_known_messages(const std::string& text,
                                const std::string& path) {
  const Messages known = messages_of_both();
  for (std::size_t at = text.find("error in "); at != std::string::npos;
       at = text.find("error in ", at + 1)) {
    bool found = false;
    for (const std::string& message : known) {
      const std::size_t end = at + message.size();
      found = found || (text.compare(at, message.size(), message) == 0 &&
                        (end == text.size() ||
                         !std::isalnum(static_cast<unsigned char>(text[end]))));
    }
    EXPECT_TRUE(found) << path << ": " << text.substr(at, 30);
  }
}

TEST(Wording, EachManualPageListsItsProgramsMessages) {
  for (const Program* program : {&placement_program, &clubroll_program}) {
    const std::string path = std::string("man/") + program->name + ".1";
    const std::string page = read_document(path);
    EXPECT_EQ(listed_in_manual(page), messages_of(*program)) << path;
    expect_only_known_messages(page, path);
  }
}

TEST(Wording, TheGuidesAndTheReadmeListEveryMessage) {
  for (const char* path : {"release/README.user", "release/README.txt"}) {
    const std::string guide = read_document(path);
    EXPECT_EQ(listed_in_guide(guide), messages_of_both()) << path;
    expect_only_known_messages(guide, path);
  }
  for (const char* path : {"README.md", "REFERENCE.md"}) {
    const std::string document = read_document(path);
    EXPECT_EQ(listed_in_readme(document), messages_of_both()) << path;
    expect_only_known_messages(document, path);
  }
}

// A row of the reference's table of signals, as it reads.
std::string row_of(const Signal_use& signal) {
  std::string row = std::string("| ") + signal.name + " | " +
                    (signal.held ? "held" : "not held") + " | " +
                    (signal.restores ? "puts it back first" : "left alone") +
                    " | " + signal.why_not;
  return row + (*signal.why_not ? " |" : "|");
}

// The rows between the table's marks, its heading left out.
std::vector<std::string> signal_rows_of(const std::string& readme) {
  std::vector<std::string> rows;
  bool inside = false;
  for (const std::string& line : lines_of(readme)) {
    if (starts_with(line, "<!-- signals:")) {
      inside = true;
    } else if (starts_with(line, "<!-- end of signals")) {
      inside = false;
    } else if (inside && starts_with(line, "| ") &&
               !starts_with(line, "| Signal |")) {
      rows.push_back(line);
    }
  }
  return rows;
}

// Each signal in the order of the programs' table, which gives the reason
// for every one that is not held or does not put the terminal back.
TEST(Wording, TheReadmesTableOfSignalsIsTheProgramsOwn) {
  std::vector<std::string> expected;
  for (const Signal_use& signal : signal_uses) {
    EXPECT_EQ(signal.held && signal.restores, *signal.why_not == '\0')
        << signal.name;
    expected.push_back(row_of(signal));
  }
  EXPECT_EQ(signal_rows_of(read_document("REFERENCE.md")), expected);
}

}  // namespace
