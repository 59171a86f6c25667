// What --help prints: the usage line, then the controls' table and the options' table, each
// in two columns.
#include <algorithm>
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

std::string usageText(const QeProgramInfo& info) {
  std::vector<HelpRow> rows;
  for (const OptionRow& row : optionTable()) {
    std::string term = row.name;
    if (row.alias != nullptr) term += std::string(", ") + row.alias;
    if (row.value != nullptr) term += std::string(" ") + row.value;
    rows.push_back({term, row.help});
  }
  return std::string("usage: ") + info.name + " [options]\n\n" + controls::helpText() +
         "\nOptions:\n" + helpColumns(rows);
}

}  // namespace engine
