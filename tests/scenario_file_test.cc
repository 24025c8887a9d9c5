/*
 * Checks parse_scenario from both sides: texts that it must refuse, each with its exact message,
 * and one whole text that it must read. The refused ones come from a table among the embedded
 * files, which refused_cases splits. Each is parsed under the name "case", so the expected
 * messages give their place under that name.
 */
#include "scenario_file.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "embedded_files.h"

namespace {

const Placeholders placeholders = {{"pause", "<pause>\r\n"}};

// (message, text) for each case of the table of refused scenario texts,
// which the Python reader is held to as well.
std::vector<std::pair<std::string, std::string>> refused_cases() {
  std::vector<std::pair<std::string, std::string>> cases;
  for (const Embedded_file& file : embedded_files()) {
    if (std::string(file.path) != "tests/refused_scenarios.txt") continue;
    const std::string& table = file.contents;
    for (std::size_t at = 0; at < table.size();) {
      std::size_t end = table.find('\n', at);
      if (end == std::string::npos) end = table.size();
      const std::string line = table.substr(at, end - at);
      at = end + 1;
      // A line "== message" opens a case, and the lines below it are its text; lines above the
      // first case are passed over.
      if (line.compare(0, 3, "== ") == 0) {
        cases.emplace_back(line.substr(3), "");
      } else if (!cases.empty()) {
        cases.back().second += line + "\n";
      }
    }
  }
  return cases;
}

TEST(ScenarioFile, EachRefusedTextIsRefusedWithItsMessage) {
  const auto cases = refused_cases();
  // Without the table the loop below would check nothing and pass.
  ASSERT_FALSE(cases.empty());
  for (const auto& [message, text] : cases) {
    try {
      parse_scenario("case", text, placeholders);
      ADD_FAILURE() << "read: " << text;
    } catch (const std::runtime_error& refused) {
      EXPECT_EQ(refused.what(), message) << text;
    }
  }
}

TEST(ScenarioFile, AWholeRunIsRead) {
  // The doubled backslashes reach the parser as escapes, while the text's own line feeds add
  // nothing: {3*x}\n gives xxx and one line feed.
  const Scenario read = parse_scenario(
      "case",
      "-- file class.dat --\nS042\\r\\n\n-- run placement --\n{3*x}\\n\n"
      "-- screen --\n{pause}\n-- gone uclass.dat --\n-- status 0 --\n",
      placeholders);
  EXPECT_EQ(read.files,
            (std::map<std::string, std::string>{{"class.dat", "S042\r\n"}}));
  ASSERT_EQ(read.steps.size(), 1u);
  const Scenario_step& step = read.steps[0];
  EXPECT_EQ(step.program, "placement");
  EXPECT_EQ(step.answers, "xxx\n");
  EXPECT_EQ(step.screen, "<pause>\r\n");
  EXPECT_EQ(step.after.size(), 1u);
  EXPECT_FALSE(step.after.at("uclass.dat").has_value());
  EXPECT_EQ(step.status, 0);
}

}  // namespace
