// The settings file's keys: the table code reads them by, and the two documents that tell a game
// which keys exist (the README's "Settings" table and the guide's "Settings keys" table).
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "core/json/JsonStrictReader.h"
#include "core/settings/SettingsKeys.h"
#include "tests/support/FileText.h"

namespace core {
namespace {

// The keys the text's table lists: the `quoted` names in the first cell of each row of the first
// table after `heading` (a row may name several keys).
std::vector<std::string> DocumentedKeys(const std::string& text, const std::string& heading) {
  std::vector<std::string> keys;
  const std::size_t at = text.find("\n" + heading + "\n");
  if (at == std::string::npos) return keys;
  std::istringstream lines(text.substr(at + heading.size() + 2));
  std::string line;
  bool inTable = false;
  while (std::getline(lines, line)) {
    if (line.rfind("|", 0) != 0) {
      if (inTable) break;
      if (line.rfind("#", 0) == 0) break;  // the next section: no table here
      continue;
    }
    inTable = true;
    const std::size_t cellEnd = line.find('|', 1);
    const std::string cell = line.substr(1, cellEnd == std::string::npos ? std::string::npos : cellEnd - 1);
    for (std::size_t open = cell.find('`'); open != std::string::npos; open = cell.find('`', open)) {
      const std::size_t close = cell.find('`', open + 1);
      if (close == std::string::npos) break;
      keys.push_back(cell.substr(open + 1, close - open - 1));
      open = close + 1;
    }
  }
  return keys;
}

std::vector<std::string> TableKeys() { return {settings::kSettingKeys.begin(), settings::kSettingKeys.end()}; }

TEST(SettingsKeys, TheKeysReadAsWritten) {
  EXPECT_EQ(TableKeys(), (std::vector<std::string>{"scriptKey", "rsaPrimeP", "rsaPrimeQ", "signingSalt", "errorReportUrl",
                                                   "attributionDevKey", "attributionAppId", "attributionDebug"}));
}

TEST(SettingsKeys, TheReadmeAndTheGuideListExactlyTheKeysOfTheTable) {
  const std::string root = REELHOST_SOURCE_DIR;
  const std::string readme = reelhost::test::ReadText(root + "/README.md");
  const std::string guide = reelhost::test::ReadText(root + "/docs/scripting.md");
  ASSERT_FALSE(readme.empty());
  ASSERT_FALSE(guide.empty());
  EXPECT_EQ(DocumentedKeys(readme, "## Settings"), TableKeys()) << "README.md, section Settings";
  EXPECT_EQ(DocumentedKeys(guide, "### Settings keys"), TableKeys()) << "docs/scripting.md, section Settings keys";
}

// The settings files the project ships, the demo's and the guide's example, hold only keys of the
// table.
TEST(SettingsKeys, TheShippedSettingsFilesUseOnlyKeysOfTheTable) {
  const std::string root = REELHOST_SOURCE_DIR;
  const std::string guide = reelhost::test::ReadText(root + "/docs/scripting.md");
  const std::string fence = "```json file=settings.json\n";
  const std::size_t start = guide.find(fence);
  ASSERT_NE(start, std::string::npos);
  const std::size_t end = guide.find("```", start + fence.size());
  ASSERT_NE(end, std::string::npos);
  const std::vector<std::string> keys = TableKeys();
  for (const auto& [origin, text] :
       {std::pair<std::string, std::string>{"demo/settings.json", reelhost::test::ReadText(root + "/demo/settings.json")},
        {"the guide's settings.json", guide.substr(start + fence.size(), end - start - fence.size())}}) {
    const JsonValue doc = JsonStrictReader::Read(text);
    ASSERT_TRUE(doc.IsMap()) << origin;
    for (const auto& [key, value] : doc.AsMap())
      EXPECT_NE(std::find(keys.begin(), keys.end(), key), keys.end()) << origin << ": " << key;
  }
}

}  // namespace
}  // namespace core
