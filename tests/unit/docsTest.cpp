// The README and the manual page say what the controls' and the options' tables say: each
// marked region of them is rendered from the tables here and must match. On a mismatch the
// failure prints the region as it should read, to be pasted in.
#include <gtest/gtest.h>

#include <cctype>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/core/controls.h"
#include "engine/core/engine.h"

namespace {

std::string readSource(const std::string& path) {
  std::ifstream file(std::string(VORLANE_SOURCE_DIR) + "/" + path);
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

// The lines between the line that opens `name` (its comment begins "<open> name:") and the
// one that closes it ("<open> end name"); "(no region ...)" when either is missing.
std::string region(const std::string& text, const std::string& open, const std::string& name) {
  const std::string begin = open + " " + name + ":";
  const std::string end = "\n" + open + " end " + name;
  const size_t opened = text.find("\n" + begin);
  if (opened == std::string::npos) return "(no region opened by " + begin + ")";
  const size_t first = text.find('\n', opened + 1) + 1;
  const size_t closed = text.find(end, first - 1);
  if (closed == std::string::npos) return "(no region closed by " + end.substr(1) + ")";
  return text.substr(first, closed + 1 - first);
}

// Option names in running text, marked as the document marks them: `--replay` in Markdown,
// bold in roff, where hyphens that must stay hyphens are escaped.
std::string markOptions(const std::string& text, bool roff) {
  std::string marked;
  for (size_t i = 0; i < text.size();) {
    const bool option = text.compare(i, 2, "--") == 0 && (i == 0 || text[i - 1] == ' ');
    if (!option) {
      marked += text[i++];
      continue;
    }
    size_t end = i + 2;
    while (end < text.size() &&
           (std::islower(static_cast<unsigned char>(text[end])) != 0 || text[end] == '-')) {
      ++end;
    }
    std::string name = text.substr(i, end - i);
    if (roff) {
      std::string escaped;
      for (char c : name) escaped += c == '-' ? std::string("\\-") : std::string(1, c);
      marked += "\\fB" + escaped + "\\fR";
    } else {
      marked += "`" + name + "`";
    }
    i = end;
  }
  return marked;
}

// A manual page's paragraph: a sentence.
std::string sentence(const std::string& text) {
  std::string said = markOptions(text, true);
  if (!said.empty()) said[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(said[0])));
  return said + ".\n";
}

std::string roffOption(const char* option) {
  std::string escaped;
  for (const char* c = option; *c != '\0'; ++c) escaped += *c == '-' ? "\\-" : std::string(1, *c);
  return escaped;
}

using engine::controls::Device;
// The README and the manual page are the desktop's.
constexpr auto CommandLine = engine::platform::OptionsFrom::CommandLine;

std::string readmeControls(Device device) {
  const char* heading = device == Device::Pad     ? "| Pad | What it does |\n|---|---|\n"
                        : device == Device::Touch ? "| Touch | What it does |\n|---|---|\n"
                                                  : "| Key | What it does |\n|---|---|\n";
  std::string text = heading;
  for (const engine::controls::Group& group : engine::controls::groups(device)) {
    text += "| " + engine::controls::groupNames(group) + " | " +
            engine::controls::bindings()[group.first].does + " |\n";
  }
  return text;
}

std::string manControls(Device device) {
  std::string text;
  for (const engine::controls::Group& group : engine::controls::groups(device)) {
    text += text.empty() ? ".TP 16\n" : ".TP\n";
    text += ".B " + engine::controls::groupNames(group) + "\n";
    text += sentence(engine::controls::bindings()[group.first].does);
  }
  return text;
}

std::string readmeOptions() {
  std::string text = "| Option | Effect |\n|---|---|\n";
  for (const engine::OptionRow& row : engine::optionTable()) {
    std::string term = std::string("`") + row.name;
    if (row.value != nullptr) term += std::string(" ") + row.value;
    term += "`";
    if (row.alias != nullptr) term += std::string(", `") + row.alias + "`";
    text += "| " + term + " | " +
            markOptions(engine::optionHelp(row, CommandLine) + row.more, false) + " |\n";
  }
  return text;
}

std::string manOptions() {
  std::string text;
  for (const engine::OptionRow& row : engine::optionTable()) {
    text += ".TP\n";
    if (row.value != nullptr) {
      text += ".BI " + roffOption(row.name) + " \" " + row.value + "\"\n";
    } else if (row.alias != nullptr) {
      text += ".BR " + roffOption(row.name) + " \", \" " + roffOption(row.alias) + "\n";
    } else {
      text += ".B " + roffOption(row.name) + "\n";
    }
    text += sentence(engine::optionHelp(row, CommandLine));
  }
  return text;
}

TEST(Docs, TheReadmeAndTheManualPageListTheControlsAndOptionsOfTheTables) {
  const std::string readme = readSource("README.md");
  const std::string manual = readSource("dist/vorlane.6.in");
  const struct {
    const char* document;
    const std::string& text;
    const char* open;
    const char* name;
    std::string expected;
  } regions[] = {
      {"README.md", readme, "<!--", "keys", readmeControls(Device::Key)},
      {"README.md", readme, "<!--", "pad", readmeControls(Device::Pad)},
      {"README.md", readme, "<!--", "touch", readmeControls(Device::Touch)},
      {"README.md", readme, "<!--", "options", readmeOptions()},
      {"dist/vorlane.6.in", manual, ".\\\"", "keys", manControls(Device::Key)},
      {"dist/vorlane.6.in", manual, ".\\\"", "pad", manControls(Device::Pad)},
      {"dist/vorlane.6.in", manual, ".\\\"", "touch", manControls(Device::Touch)},
      {"dist/vorlane.6.in", manual, ".\\\"", "options", manOptions()},
  };
  for (const auto& r : regions) {
    EXPECT_TRUE(region(r.text, r.open, r.name) == r.expected)
        << r.document << "'s region \"" << r.name << "\" should read:\n"
        << r.expected;
  }
}

}  // namespace
