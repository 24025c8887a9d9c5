#include "scenario_file.h"

#include <cctype>
#include <stdexcept>

#include "embedded_files.h"

namespace {

const std::string* embedded(const std::string& path) {
  for (const Embedded_file& file : embedded_files()) {
    if (path == file.path) return &file.contents;
  }
  return nullptr;
}

std::string sample(const std::string& name) {
  const std::string* found = embedded("examples/" + name);
  if (!found) throw std::runtime_error("no sample " + name);
  return *found;
}

// The words of a section's marker, quoted as in a shell with single quotes.
std::vector<std::string> words_of(const std::string& marker) {
  std::vector<std::string> words;
  std::string word;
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
  if (in_word) words.push_back(word);
  return words;
}

int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The bytes that one line of a body stands for.
std::string decode(const std::string& line, const Placeholders& placeholders,
                   const std::string& where) {
  auto fault = [&](const std::string& what) {
    return std::runtime_error(where + ": " + what);
  };
  if (!line.empty() && (line.back() == ' ' || line.back() == '\t')) {
    throw fault("a line ends in a space or a tab");
  }
  std::string bytes;
  for (std::size_t at = 0; at < line.size(); ++at) {
    const char c = line[at];
    if (c == '\\' && at + 1 < line.size()) {
      const char code = line[++at];
      static const std::string simple = "\\rnt0";
      static const std::string meant = "\\\r\n\t";
      if (code == 'x' && at + 2 < line.size() + 0 &&
          hex_digit(line[at + 1]) >= 0 && hex_digit(line[at + 2]) >= 0) {
        bytes += static_cast<char>(hex_digit(line[at + 1]) * 16 +
                                   hex_digit(line[at + 2]));
        at += 2;
      } else if (std::size_t which = simple.find(code);
                 which != std::string::npos) {
        bytes += which < meant.size() ? meant[which] : '\0';
      } else {
        throw fault("no such escape");
      }
    } else if (c == '{') {
      const std::size_t end = line.find('}', at);
      if (end == std::string::npos)
        throw fault("a brace outside a placeholder");
      const std::string word = line.substr(at + 1, end - at - 1);
      const std::size_t star = word.find('*');
      if (star != std::string::npos && star + 2 == word.size() && star > 0 &&
          word.find_first_not_of("0123456789") == star) {
        bytes.append(std::stoul(word.substr(0, star)), word[star + 1]);
      } else if (auto value = placeholders.find(word);
                 value != placeholders.end()) {
        bytes += value->second;
      } else {
        throw fault("no placeholder {" + word + "}");
      }
      at = end;
    } else if (c == '}' || c == '\\') {
      throw fault("a brace outside a placeholder");
    } else {
      bytes += c;
    }
  }
  return bytes;
}

bool is_marker(const std::string& line) {
  return line.size() >= 6 && line.compare(0, 3, "-- ") == 0 &&
         line.compare(line.size() - 3, 3, " --") == 0;
}

}  // namespace

Scenario parse_scenario(const std::string& name, const std::string& text,
                        const Placeholders& placeholders) {
  Scenario scenario;
  scenario.name = name;
  std::string* body = nullptr;  // where the lines of the open section go
  bool sampled = false;
  Scenario_step* step = nullptr;
  std::size_t number = 0;
  for (std::size_t at = 0; at < text.size();) {
    std::size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    const std::string line = text.substr(at, end - at);
    at = end + 1;
    const std::string where = name + ":" + std::to_string(++number);
    if (!is_marker(line)) {
      if (body && !sampled) {
        *body += decode(line, placeholders, where);
      } else if (!line.empty() && line[0] != '#') {
        throw std::runtime_error(where + ": text outside a section");
      }
      continue;
    }
    std::vector<std::string> words = words_of(line.substr(3, line.size() - 6));
    const std::string kind = words.empty() ? "" : words[0];
    std::vector<std::string> rest(words.begin() + (words.empty() ? 0 : 1),
                                  words.end());
    std::string from_sample;
    sampled = rest.size() >= 2 && rest[rest.size() - 2] == "<sample";
    if (sampled) {
      from_sample = sample(rest.back());
      rest.resize(rest.size() - 2);
    }
    body = nullptr;
    if (kind == "file" && rest.size() == 1 && scenario.steps.empty()) {
      body = &scenario.files[rest[0]];
    } else if (kind == "run" && !rest.empty()) {
      scenario.steps.emplace_back();
      step = &scenario.steps.back();
      step->program = rest[0];
      step->console_open = rest.back() == "<open";
      step->arguments.assign(rest.begin() + 1,
                             rest.end() - (step->console_open ? 1 : 0));
      body = &step->answers;
    } else if (step && kind == "screen" && rest.empty()) {
      body = &step->screen;
    } else if (step && kind == "stderr" && rest.empty()) {
      step->error_screen.emplace();
      body = &*step->error_screen;
    } else if (step && kind == "after" && rest.size() == 1) {
      step->after[rest[0]].emplace();
      body = &*step->after[rest[0]];
    } else if (step && kind == "gone" && rest.size() == 1) {
      step->after[rest[0]] = std::nullopt;
    } else if (step && kind == "status" && rest.size() == 1) {
      step->status = std::stoi(rest[0]);
    } else {
      throw std::runtime_error(where + ": no such section here: " + line);
    }
    if (sampled && body) *body = from_sample;
  }
  if (scenario.steps.empty()) throw std::runtime_error(name + ": no run");
  return scenario;
}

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
