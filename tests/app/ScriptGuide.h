#pragma once
// Reads docs/scripting.md, the scripting guide, for the tests that keep it true: the files of its
// example (fenced blocks marked with their path) and the sections that headings open.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace reelhost::test {

// The lines of `out`, in order, each found after the one before.
inline ::testing::AssertionResult InOrder(const std::string& out, const std::vector<std::string>& lines) {
  size_t at = 0;
  for (const auto& line : lines) {
    size_t found = out.find(line, at);
    if (found == std::string::npos)
      return ::testing::AssertionFailure() << "no \"" << line << "\" (in order) in the output:\n" << out;
    at = found + line.size();
  }
  return ::testing::AssertionSuccess();
}

inline std::string GuidePath() { return std::string(REELHOST_SOURCE_DIR) + "/docs/scripting.md"; }

inline std::string ReadGuide() {
  std::ifstream in(GuidePath(), std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

inline std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// The example's files: a fenced block whose first line is "-- file: PATH" or "// file: PATH", or
// whose opening fence carries "file=PATH", is the file PATH of the game folder.
inline std::map<std::string, std::string> GuideFiles(const std::string& markdown) {
  std::map<std::string, std::string> files;
  std::string path, body;
  bool inBlock = false, first = false;
  for (const std::string& line : Lines(markdown)) {
    if (line.rfind("```", 0) == 0) {
      if (inBlock) {
        if (!path.empty()) files[path] = body;
        inBlock = false;
        continue;
      }
      inBlock = first = true;
      path.clear();
      body.clear();
      if (auto at = line.find("file="); at != std::string::npos) path = line.substr(at + 5);
      continue;
    }
    if (!inBlock) continue;
    if (first) {
      first = false;
      for (std::string_view mark : {"-- file: ", "// file: "})
        if (line.rfind(mark, 0) == 0) path = line.substr(mark.size());
    }
    body += line + "\n";
  }
  return files;
}

// The files of the example whose paths start with its game folder `folder` ("lobby/"), named
// without it; or, for an empty folder, the files of the first example (every path outside the
// other examples' folders).
inline constexpr std::string_view kScreenExampleFolder = "lobby/";
inline std::map<std::string, std::string> GuideGameFiles(const std::string& markdown, std::string_view folder) {
  std::map<std::string, std::string> files;
  for (auto& [path, body] : GuideFiles(markdown)) {
    const bool inScreenExample = path.rfind(kScreenExampleFolder, 0) == 0;
    if (folder.empty() && !inScreenExample) files[path] = body;
    if (!folder.empty() && path.rfind(folder, 0) == 0) files[path.substr(folder.size())] = body;
  }
  return files;
}

// True when `word` occurs in `text` as a whole identifier (no letter, digit or '_' next to it).
inline bool HasWord(std::string_view text, std::string_view word) {
  auto identifier = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; };
  for (size_t at = text.find(word); at != std::string_view::npos; at = text.find(word, at + 1)) {
    bool before = at > 0 && identifier(text[at - 1]);
    bool after = at + word.size() < text.size() && identifier(text[at + word.size()]);
    if (!before && !after) return true;
  }
  return false;
}

// The section of every name that a heading shows in backticks ("### `Transform`", or several in
// one heading): the heading's text down to the next heading of the same or a higher level.
inline std::map<std::string, std::string> GuideSections(const std::string& markdown) {
  struct Heading {
    size_t line;
    int level;
  };
  const std::vector<std::string> lines = Lines(markdown);
  std::vector<Heading> headings;
  bool inBlock = false;
  for (size_t i = 0; i < lines.size(); ++i) {
    if (lines[i].rfind("```", 0) == 0) inBlock = !inBlock;
    if (inBlock || lines[i].empty() || lines[i][0] != '#') continue;
    headings.push_back({i, static_cast<int>(lines[i].find_first_not_of('#'))});
  }
  std::map<std::string, std::string> sections;
  for (size_t h = 0; h < headings.size(); ++h) {
    size_t end = lines.size();
    for (size_t k = h + 1; k < headings.size(); ++k)
      if (headings[k].level <= headings[h].level) {
        end = headings[k].line;
        break;
      }
    std::string text;
    for (size_t i = headings[h].line; i < end; ++i) text += lines[i] + "\n";
    const std::string& title = lines[headings[h].line];
    for (size_t open = title.find('`'); open != std::string::npos;) {
      size_t close = title.find('`', open + 1);
      if (close == std::string::npos) break;
      sections[title.substr(open + 1, close - open - 1)] += text;
      open = title.find('`', close + 1);
    }
  }
  return sections;
}

}  // namespace reelhost::test
