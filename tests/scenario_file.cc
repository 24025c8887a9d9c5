/*
 * Turns scenario texts into Scenario values, and applies what a step leaves to a set of files.
 * parse_scenario takes a text line by line: a marker line chooses the string that the lines after
 * it fill, and decode turns each of those lines into bytes before they are added. Samples and
 * scenario files alike come from embedded_files(). A fault is thrown with its place, and the first
 * one ends the parse.
 */
#include "scenario_file.h"

#include <cctype>
#include <optional>
#include <set>
#include <stdexcept>

#include "embedded_files.h"

namespace {

const std::string* embedded(const std::string& path) {
  for (const Embedded_file& file : embedded_files()) {
    if (path == file.path) return &file.contents;
  }
  return nullptr;
}

std::runtime_error fault_at(const std::string& where, const std::string& what) {
  return std::runtime_error(where + ": " + what);
}

std::string sample(const std::string& name, const std::string& where) {
  const std::string* found = embedded("examples/" + name);
  if (!found) throw fault_at(where, "no sample " + name);
  return *found;
}

// The words of a section's marker, quoted as in a shell with single quotes.
std::vector<std::string> words_of(const std::string& marker,
                                  const std::string& where) {
  std::vector<std::string> words;
  std::string word;
  // Tells an empty quoted word, '', which is kept, from a run of spaces, which adds no word.
  // Quotes only group: a'b c' is the one word ab c.
  bool in_word = false;
  bool quoted = false;
  for (char c : marker) {
    if (quoted) {
      if (c == '\'') {
        quoted = false;
      } else {
        word += c;
      }
    } else if (c == '\'') {
      quoted = true;
      in_word = true;
    } else if (c == ' ') {
      if (in_word) words.push_back(word);
      word.clear();
      in_word = false;
    } else {
      word += c;
      in_word = true;
    }
  }
  if (quoted) throw fault_at(where, "a quote not closed");
  if (in_word) words.push_back(word);
  return words;
}

int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The bytes that one escape stands for, at `at` just after its backslash;
// moves `at` to its last character.
std::string escaped(const std::string& line, std::size_t& at,
                    const std::string& where) {
  const char code = at < line.size() ? line[at] : '\0';
  // For \x41 the result is 4 * 16 + 1 = 65, and `at` ends on the 1, so that decode's own step goes
  // past it. With fewer than two hex digits, x is looked up below and refused.
  if (code == 'x' && at + 2 < line.size() && hex_digit(line[at + 1]) >= 0 &&
      hex_digit(line[at + 2]) >= 0) {
    at += 2;
    return std::string(1, static_cast<char>(hex_digit(line[at - 1]) * 16 +
                                            hex_digit(line[at])));
  }
  static const std::string simple = "\\rnt0";
  // Matches `simple` place by place. The zero byte is added by itself because the conversion of a
  // literal to a string would stop at it.
  static const std::string meant = std::string("\\\r\n\t") + '\0';
  const std::size_t which = at < line.size() ? simple.find(code) : simple.npos;
  if (which == std::string::npos) {
    throw fault_at(where, "a backslash outside an escape");
  }
  return std::string(1, meant[which]);
}

// The bytes of the placeholder named `word`.
std::string placeholder(const std::string& word,
                        const Placeholders& placeholders,
                        const std::string& where) {
  // A count, a star and one character repeat that character: 3*x gives xxx. The digits must run
  // right up to the star; a word of any other shape is looked up as a name.
  const std::size_t star = word.find('*');
  if (star != std::string::npos && star + 2 == word.size() && star > 0 &&
      word.find_first_not_of("0123456789") == star) {
    return std::string(std::stoul(word.substr(0, star)), word[star + 1]);
  }
  const auto value = placeholders.find(word);
  if (value == placeholders.end()) {
    throw fault_at(where, "no placeholder {" + word + "}");
  }
  return value->second;
}

// The bytes that one line of a body stands for. The first fault of the
// line, from its start, is the one told.
std::string decode(const std::string& line, const Placeholders& placeholders,
                   const std::string& where) {
  // A space that a body line must end in is written \x20: the line then ends in 0 and passes.
  if (!line.empty() && (line.back() == ' ' || line.back() == '\t')) {
    throw fault_at(where, "a line ends in a space or a tab");
  }
  std::string bytes;
  for (std::size_t at = 0; at < line.size(); ++at) {
    const char c = line[at];
    if (c == '\\') {
      ++at;
      bytes += escaped(line, at, where);
    } else if (c == '{') {
      // The next brace must be a closing one. What stands between the two is not decoded, so a
      // backslash there is part of the word.
      const std::size_t end = line.find_first_of("{}", at + 1);
      if (end == std::string::npos || line[end] == '{') {
        throw fault_at(where, "a brace outside a placeholder");
      }
      bytes +=
          placeholder(line.substr(at + 1, end - at - 1), placeholders, where);
      at = end;
    } else if (c == '}') {
      throw fault_at(where, "a brace outside a placeholder");
    } else {
      bytes += c;
    }
  }
  return bytes;
}

// Seven characters are the two ends and at least one between them, so the ends cannot overlap and
// the caller can cut six off. A body line of this shape needs an escape, such as \x2d for its
// first dash, to stay text.
bool is_marker(const std::string& line) {
  return line.size() >= 7 && line.compare(0, 3, "-- ") == 0 &&
         line.compare(line.size() - 3, 3, " --") == 0;
}

// A run tells what it shows and how it ends.
void check_whole(const std::set<std::string>& given, const std::string& name) {
  // Both have defaults in Scenario_step, an empty screen and status 0, so a section left out would
  // otherwise pass for those values.
  if (given.count("screen") == 0 || given.count("status") == 0) {
    throw fault_at(name, "a run without its screen or its status");
  }
}

int status_of(const std::string& word, const std::string& where) {
  // Three digits at most keep std::stoi within its range.
  if (word.empty() || word.size() > 3 ||
      word.find_first_not_of("0123456789") != std::string::npos) {
    throw fault_at(where, "not an exit status: " + word);
  }
  return std::stoi(word);
}

}  // namespace

Scenario parse_scenario(const std::string& name, const std::string& text,
                        const Placeholders& placeholders) {
  Scenario scenario;
  scenario.name = name;
  std::string* body = nullptr;  // where the lines of the open section go
  Scenario_step* step = nullptr;
  std::set<std::string> given;  // the sections of this run, by kind and name
  auto once = [&](const std::string& section, const std::string& where) {
    if (!given.insert(section).second) {
      throw fault_at(where, "a section given twice: " + section);
    }
  };
  std::size_t number = 0;
  for (std::size_t at = 0; at < text.size();) {
    std::size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    const std::string line = text.substr(at, end - at);
    at = end + 1;
    const std::string where = name + ":" + std::to_string(++number);
    if (!is_marker(line)) {
      // No line feed is added here: the one in the text only ends the line, and a body's own is
      // written \n. With no body open, just blank lines and lines that start with # may stand.
      if (body) {
        *body += decode(line, placeholders, where);
      } else if (!line.empty() && line[0] != '#') {
        throw fault_at(where, "text outside a section");
      }
      continue;
    }
    std::vector<std::string> words =
        words_of(line.substr(3, line.size() - 6), where);
    const std::string kind = words.empty() ? "" : words[0];
    std::vector<std::string> rest(words.begin() + (words.empty() ? 0 : 1),
                                  words.end());
    std::optional<std::string> from_sample;
    // The sample comes off first, so that in "run placement <open <sample x" the <open is still
    // found as the last word.
    if (rest.size() >= 2 && rest[rest.size() - 2] == "<sample") {
      from_sample = sample(rest.back(), where);
      rest.resize(rest.size() - 2);
    }
    // Closed before a step is added: the vector may then move its steps, and a pointer into an old
    // one would dangle.
    body = nullptr;
    if (kind == "file" && rest.size() == 1 && scenario.steps.empty()) {
      once("file " + rest[0], where);
      body = &scenario.files[rest[0]];
    } else if (kind == "run" && !rest.empty()) {
      // The run that ends here is checked before its sections are forgotten; the last run is
      // checked after the loop.
      if (step) check_whole(given, name);
      given.clear();
      scenario.steps.emplace_back();
      step = &scenario.steps.back();
      step->program = rest[0];
      step->console_open = rest.back() == "<open";
      step->arguments.assign(rest.begin() + 1,
                             rest.end() - (step->console_open ? 1 : 0));
      body = &step->answers;
    } else if (step && kind == "screen" && rest.empty()) {
      once(kind, where);
      body = &step->screen;
    } else if (step && kind == "stderr" && rest.empty()) {
      once(kind, where);
      // Made even if no lines follow: a standard error expected to be empty differs from one not
      // given.
      step->error_screen.emplace();
      body = &*step->error_screen;
    } else if (step && (kind == "after" || kind == "gone") &&
               rest.size() == 1) {
      // One key serves both kinds, so a file cannot be said to hold something and to be gone after
      // the same run.
      once("after " + rest[0], where);
      if (kind == "after") {
        body = &step->after[rest[0]].emplace();
      } else {
        step->after[rest[0]] = std::nullopt;
      }
    } else if (step && kind == "status" && rest.size() == 1) {
      once(kind, where);
      step->status = status_of(rest[0], where);
    } else {
      throw fault_at(where, "no such section here: " + line);
    }
    // A sample's bytes go in as they are, without decode.
    if (from_sample && body) *body = *from_sample;
    if (from_sample) body = nullptr;  // a sampled section has no body
  }
  if (!step) throw fault_at(name, "no run");
  check_whole(given, name);
  return scenario;
}

// Files that the step does not name stay as they were, so a caller that compares the whole map
// also finds a change that no section told of.
void leave_files(const Scenario_step& step,
                 std::map<std::string, std::string>& files) {
  for (const auto& after : step.after) {
    if (after.second) {
      files[after.first] = *after.second;
    } else {
      files.erase(after.first);
    }
  }
}

std::vector<Scenario> all_scenarios(const Placeholders& placeholders) {
  std::vector<Scenario> scenarios;
  const std::string folder = "tests/scenarios/";
  for (const Embedded_file& file : embedded_files()) {
    const std::string path = file.path;
    if (path.compare(0, folder.size(), folder) != 0) continue;
    scenarios.push_back(parse_scenario(path.substr(folder.size()),
                                       file.contents, placeholders));
  }
  return scenarios;
}
