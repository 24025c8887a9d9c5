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
#include "sentences.h"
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

// A line of the programs' table as the reference writes it: its holes'
// names without their braces.
std::string as_written(const char* text) {
  std::string written;
  for (const char* at = text; *at; ++at) {
    if (*at != '{' && *at != '}') written += *at;
  }
  return written;
}

// Every span between backquotes, each line break in it read as a space.
std::set<std::string> quoted_in(const std::string& text) {
  std::set<std::string> quoted;
  for (std::size_t at = text.find('`'); at != std::string::npos;) {
    const std::size_t end = text.find('`', at + 1);
    if (end == std::string::npos) break;
    std::string span = text.substr(at + 1, end - at - 1);
    std::string joined;
    for (std::size_t i = 0; i < span.size(); ++i) {
      if (span[i] != '\n') {
        joined += span[i];
        continue;
      }
      while (!joined.empty() && joined.back() == ' ') joined.pop_back();
      while (i + 1 < span.size() && span[i + 1] == ' ') ++i;
      joined += ' ';
    }
    quoted.insert(joined);
    at = text.find('`', end + 1);
  }
  return quoted;
}

// Each line that a run can write on standard error stands in the
// reference as it stands in the table, and the reference's table of causes
// shows no line that the programs do not write; so do the words that fill
// its causes and steps.
TEST(Wording, TheReferenceShowsEveryLineOnStandardErrorAsItStands) {
  const std::string reference = read_document("REFERENCE.md");
  const std::set<std::string> quoted = quoted_in(reference);
  std::set<std::string> lines;
  for (std::size_t i = 0; i < sentence_count; ++i) {
    const std::string line = as_written(sentences[i].text);
    lines.insert(line);
    EXPECT_EQ(quoted.count(line), 1u) << line;
  }
  EXPECT_EQ(lines.size(), sentence_count) << "a line stands twice";
  const std::size_t begins = reference.find("### Causes on standard error");
  const std::size_t ends = reference.find("\n### ", begins);
  ASSERT_NE(begins, std::string::npos);
  for (const std::string& span :
       quoted_in(reference.substr(begins, ends - begins))) {
    if (starts_with(span, "P: ")) {
      EXPECT_EQ(lines.count(span), 1u) << "no program writes " << span;
    }
  }
  for (const Cause_words words :
       {Cause_words::error_number, Cause_words::system_number,
        Cause_words::no_cause, Cause_words::reader_ended, Cause_words::closed,
        Cause_words::device_full, Cause_words::device_io_error,
        Cause_words::device_refused}) {
    EXPECT_EQ(quoted.count(as_written(cause_words(words))), 1u)
        << cause_words(words);
  }
  for (int cause = 0; cause <= static_cast<int>(Beside_cause::other); ++cause) {
    const Beside_words& beside = beside_words(static_cast<Beside_cause>(cause));
    for (const char* words : {beside.words, beside.step, beside.step_of_copy}) {
      if (words) {
        EXPECT_EQ(quoted.count(as_written(words)), 1u) << words;
      }
    }
  }
}

}  // namespace
