#include "sim/ios/Foundation.h"

#include <gtest/gtest.h>

#include <fstream>

#include "sim/ios/MainBundle.h"
#include "sim/ios/Pasteboard.h"
#include "sim/ios/ShareSheet.h"
#include "sim/ios/SystemLog.h"
#include "tests/support/TempDir.h"

using namespace sim;
using reelhost::test::TempDir;

namespace {

TEST(Base64, DecodesStrictlyAndRoundTrips) {
  EXPECT_EQ(Base64Decode(""), "");
  EXPECT_EQ(Base64Decode("aGk="), "hi");
  EXPECT_EQ(Base64Decode("aGVsbG8="), "hello");
  EXPECT_EQ(Base64Decode("AAEC"), std::string("\0\1\2", 3));
  for (std::string_view bad : {"aGk", "aG=k", "a===", "aGk=\n", "aGk!", " aGk=", "=aGk"}) {
    EXPECT_EQ(Base64Decode(bad), std::nullopt) << bad;
  }
  for (std::string data : {std::string("x"), std::string("xy"), std::string("xyz"), std::string("\xff\x00\x80", 3)}) {
    EXPECT_EQ(Base64Decode(Base64Encode(data)), data);
  }
}

TEST(Url, FormsOnlyFromUrlCharacters) {
  EXPECT_EQ(Url::FromString("https://example.test/a?b=1#c")->absoluteString, "https://example.test/a?b=1#c");
  EXPECT_TRUE(Url::FromString("https://x.test/%20"));
  for (std::string_view bad : {"", "has space", "https://x.test/%2", "https://x.test/%zz", "\xc3\xa9", "a\nb"}) {
    EXPECT_EQ(Url::FromString(bad), std::nullopt) << bad;
  }
}

std::string PngHeader(uint32_t w, uint32_t h) {
  std::string b("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR", 16);
  for (uint32_t v : {w, h}) {
    for (int s = 24; s >= 0; s -= 8) b.push_back(static_cast<char>((v >> s) & 0xff));
  }
  return b + std::string(5, '\0');
}

TEST(Image, ReadsPngAndJpegAndNothingElse) {
  auto png = Image::FromData(PngHeader(3, 2));
  ASSERT_TRUE(png);
  EXPECT_EQ(png->format, "png");
  EXPECT_EQ(png->width, 3u);
  EXPECT_EQ(png->height, 2u);
  EXPECT_EQ(Image::FromData("\xff\xd8\xff\xe0rest")->format, "jpeg");
  EXPECT_EQ(Image::FromData(PngHeader(0, 2)), std::nullopt);
  EXPECT_EQ(Image::FromData(PngHeader(3, 2).substr(0, 20)), std::nullopt);
  EXPECT_EQ(Image::FromData("hello world"), std::nullopt);
  EXPECT_EQ(Image::FromData(""), std::nullopt);
}

TEST(Plist, ParsesTextsBooleansAndNumbers) {
  auto d = ParsePlist("# info\nCFBundleVersion = \"1.4.2\"\n\nFlag = false\nCount=12\r\nQuote = \"a \\\"b\\\" \\\\\"\n");
  ASSERT_TRUE(d);
  EXPECT_EQ(std::get<std::string>(d->at("CFBundleVersion")), "1.4.2");
  EXPECT_EQ(std::get<bool>(d->at("Flag")), false);
  EXPECT_EQ(std::get<PlistNumber>(d->at("Count")), (PlistNumber{12, "12"}));
  EXPECT_EQ(std::get<std::string>(d->at("Quote")), "a \"b\" \\");
  for (std::string_view bad : {"novalue", "= \"x\"", "K = \"open", "K = \"x\" tail", "K = maybe", "K = \"\\n\""}) {
    EXPECT_EQ(ParsePlist(bad), std::nullopt) << bad;
  }
}

TEST(Plist, DescribesValuesAsTheFormatWould) {
  EXPECT_EQ(DescribePlistValue(std::nullopt), "(null)");
  EXPECT_EQ(DescribePlistValue(PlistValue(std::string("t"))), "t");
  EXPECT_EQ(DescribePlistValue(PlistValue(true)), "1");
  EXPECT_EQ(DescribePlistValue(PlistValue(false)), "0");
  EXPECT_EQ(DescribePlistValue(PlistValue(PlistNumber{2.5, "2.50"})), "2.5");  // a number, in shortest form
}

TEST(MainBundle, FindsResourcesInItsFolder) {
  TempDir dir;
  auto& bundle = MainBundle::Shared();
  bundle.SetResourcePath(dir.path);
  EXPECT_EQ(bundle.PathForResource("Info", "plist"), std::nullopt);
  { std::ofstream(dir.path / "Info.plist") << "A = \"b\"\n"; }
  auto path = bundle.PathForResource("Info", "plist");
  ASSERT_TRUE(path);
  EXPECT_EQ(std::get<std::string>(ReadPlistFile(*path)->at("A")), "b");
  EXPECT_EQ(ReadPlistFile(dir.path / "missing.plist"), std::nullopt);
  bundle.SetResourcePath({});
  EXPECT_EQ(bundle.PathForResource("Info", "plist"), std::nullopt);
}

TEST(Pasteboard, HoldsOneTextOrNone) {
  auto& board = Pasteboard::General();
  board.SetString("copied");
  EXPECT_EQ(board.String(), "copied");
  board.SetString(std::nullopt);
  EXPECT_EQ(board.String(), std::nullopt);
}

TEST(SystemLog, KeepsLinesInOrder) {
  auto& log = SystemLog::Shared();
  log.Clear();
  log.Log("one");
  log.Log("two");
  EXPECT_EQ(log.Lines(), (std::vector<std::string>{"one", "two"}));
  log.Clear();
  EXPECT_TRUE(log.Lines().empty());
}

TEST(ShareSheet, RecordsPresentationsAndAnswersOnceThroughTheCompletion) {
  auto& sheet = ShareSheet::Shared();
  sheet.Clear();
  std::vector<std::pair<std::optional<std::string>, bool>> answers;
  SharePresentation p;
  p.items = {std::string("hello"), *Url::FromString("https://x.test")};
  p.completion = [&](std::optional<std::string> type, bool done) { answers.emplace_back(type, done); };
  sheet.Present(p);
  ASSERT_EQ(sheet.count(), 1u);
  EXPECT_EQ(std::get<std::string>(sheet.At(0).items[0]), "hello");
  EXPECT_THROW(sheet.At(1), std::out_of_range);
  EXPECT_TRUE(sheet.Close(0, "com.apple.UIKit.activity.Mail", true));
  EXPECT_FALSE(sheet.Close(0, std::nullopt, false));
  EXPECT_FALSE(sheet.Close(5, std::nullopt, false));
  ASSERT_EQ(answers.size(), 1u);
  EXPECT_EQ(answers[0].first, "com.apple.UIKit.activity.Mail");
  EXPECT_TRUE(answers[0].second);
  sheet.Clear();
}

}  // namespace
