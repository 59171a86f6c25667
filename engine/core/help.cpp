// What --help prints: the usage line, then the controls' table and the options' table, each
// in two columns; and how a refusal names the options. Each as the platform takes its options:
// a command line's (--seed 2), or the page's address's (?seed=2), where what only a terminal or
// a window manager would make sense of is left out.
#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

#include "engine/core/controls.h"
#include "engine/core/engine.h"
#include "engine/qe.h"

namespace engine {

namespace {

// A terminal's 80 columns, less one: a line that fills the last column wraps on some.
constexpr size_t HelpWidth = 79;

}  // namespace

std::string helpColumns(const std::vector<HelpRow>& rows) {
  size_t column = 0;
  for (const HelpRow& row : rows) column = std::max(column, row.term.size());
  column += 4;  // two spaces before the term and two after the longest
  std::string text;
  for (const HelpRow& row : rows) {
    std::string line = "  " + row.term;
    line.resize(column, ' ');
    bool lineEmpty = true;  // of the text, that is
    size_t begin = 0;
    while (begin < row.text.size()) {
      size_t end = row.text.find(' ', begin);
      if (end == std::string::npos) end = row.text.size();
      const std::string word = row.text.substr(begin, end - begin);
      if (!lineEmpty && line.size() + 1 + word.size() > HelpWidth) {
        text += line + "\n";
        line.assign(column, ' ');
        lineEmpty = true;
      }
      line += (lineEmpty ? "" : " ") + word;
      lineEmpty = false;
      begin = end + 1;
    }
    text += line + "\n";
  }
  return text;
}

namespace {

bool inAddress() { return platform::optionsFrom() == platform::OptionsFrom::Address; }

// An option's name as the page's address spells it: without its dashes.
std::string bare(const std::string& name) {
  const size_t at = name.find_first_not_of('-');
  return at == std::string::npos ? name : name.substr(at);
}

const OptionRow* optionNamed(const std::string& name) {
  for (const OptionRow& row : optionTable()) {
    if (name == row.name) return &row;
  }
  return nullptr;
}

// How running text names an option: --seed on a command line, seed=N in an address.
std::string named(const OptionRow& row) {
  if (!inAddress()) return row.name;
  return bare(row.name) + (row.value != nullptr ? std::string("=") + row.value : "");
}

}  // namespace

std::string optionHelp(const OptionRow& row, platform::OptionsFrom from) {
  std::string text;
  bool commandLineOnly = false;
  for (const char* c = row.help; *c != '\0'; ++c) {
    if (*c == '{' || *c == '}') {
      commandLineOnly = *c == '{';
    } else if (!commandLineOnly || from == platform::OptionsFrom::CommandLine) {
      text += *c;
    }
  }
  return text;
}

std::string inOwnTerms(const std::string& text) {
  if (!inAddress()) return text;
  std::string said;
  for (size_t i = 0; i < text.size();) {
    const bool option = text[i] == '-' && (i == 0 || text[i - 1] == ' ') && i + 1 < text.size() &&
                        text[i + 1] != ' ';
    if (!option) {
      said += text[i++];
      continue;
    }
    size_t end = std::min(text.find_first_not_of('-', i), text.size());
    while (end < text.size() &&
           (std::isalnum(static_cast<unsigned char>(text[end])) != 0 || text[end] == '-')) {
      ++end;
    }
    const std::string name = text.substr(i, end - i);
    const OptionRow* row = optionNamed(name);
    said += row != nullptr ? named(*row) : bare(name);
    i = end;
  }
  return said;
}

namespace {

std::string commandOf(const QeProgramInfo& info, const std::string& command) {
  return command.empty() ? std::string(info.name) : command;
}

}  // namespace

std::string refusal(const QeProgramInfo& info, const std::string& error,
                    const std::string& command) {
  const std::string see = inAddress() ? std::string("?help") : commandOf(info, command) + " --help";
  return std::string(info.name) + ": " + inOwnTerms(error) + " (see " + see + ")";
}

std::string brokenLines(const std::string& text, size_t width, const std::string& hang) {
  std::string broken;
  size_t begin = 0;
  while (true) {
    size_t end = text.find('\n', begin);
    if (end == std::string::npos) end = text.size();
    std::string line;
    bool lineEmpty = true;  // of words, that is
    for (size_t at = begin; at < end;) {
      size_t space = text.find(' ', at);
      if (space == std::string::npos || space > end) space = end;
      const std::string word = text.substr(at, space - at);
      if (!lineEmpty && line.size() + 1 + word.size() > width) {
        broken += line + "\n";
        line = hang;
        lineEmpty = true;
      }
      line += (lineEmpty ? "" : " ") + word;
      lineEmpty = false;
      at = space + 1;
    }
    broken += line;
    if (end >= text.size()) return broken;
    broken += "\n";
    begin = end + 1;
  }
}

std::string boxHelp(const QeProgramInfo& info, const BoxWords& words) {
  std::string text = std::string(info.fullName) + " " + info.version + "\n";
  if (!words.summary.empty()) text += words.summary + ".\n";
  text += "\nKeys:\n";
  // A key's words that take more than a line go on under them, indented.
  for (const HelpRow& row : controls::helpRows(controls::Device::Key)) {
    text += brokenLines(row.term + ": " + row.text, BoxWidth, "    ") + "\n";
  }
  text += "\nA gamepad plays too. Its controls and the options: " + words.command +
          " --help in a console, and " + words.readme + " beside the program.";
  return brokenLines(text, BoxWidth);
}

std::string boxRefusal(const QeProgramInfo& info, const std::string& error, const BoxWords& words) {
  return brokenLines(std::string(info.name) + ": " + inOwnTerms(error) + "\n\nThe options: " +
                         words.command + " --help in a console, and " + words.readme + ".",
                     BoxWidth);
}

std::string usageText(const QeProgramInfo& info, const std::string& command) {
  const platform::OptionsFrom from = platform::optionsFrom();
  std::vector<HelpRow> rows;
  for (const OptionRow& row : optionTable()) {
    const std::string help = inOwnTerms(optionHelp(row, from));
    // A row all of whose words are a command line's is no option elsewhere.
    if (help.empty()) continue;
    std::string term = inAddress() ? named(row) : row.name;
    if (row.alias != nullptr)
      term += std::string(", ") + (inAddress() ? bare(row.alias) : row.alias);
    if (row.value != nullptr && !inAddress()) term += std::string(" ") + row.value;
    rows.push_back({term, help});
  }
  // The page's own address stands for the program's name and its command line.
  const std::string usage =
      inAddress() ? std::string("The options go in the page's address: ?seed=2&mute\n\n")
                  : "usage: " + commandOf(info, command) + " [options]\n\n";
  return usage + controls::helpText() + "\nOptions:\n" + helpColumns(rows);
}

}  // namespace engine
