#include <gtest/gtest.h>
#include <unicode/uchar.h>

#include <string>
#include <vector>

#include "luakit/ScriptError.h"
#include "luakit/ScriptState.h"
#include "ui/UiLuaClasses.h"
#include "ui/arabic/ArabicFormTable.h"
#include "ui/arabic/ArabicShapingCore.h"
#include "ui/arabic/ArabicTextShaper.h"

using ui::ArabicShapingCore;
using ui::ArabicTextShaper;

namespace {

// Code units as hex, so that a failure shows which form came out.
std::string Hex(const std::u16string& s) {
  std::string out;
  char buf[8];
  for (char16_t c : s) {
    std::snprintf(buf, sizeof buf, "%s%04X", out.empty() ? "" : " ", static_cast<unsigned>(c));
    out += buf;
  }
  return out;
}

std::string Shaped(const std::u16string& line) { return Hex(ArabicShapingCore::ShapeLine(line)); }
std::string ShapedUtf8(const std::string& utf8) { return Hex(ArabicTextShaper::ToUtf16(utf8)); }

// Every test starts from the options' start values and leaves them so.
struct ShaperTest : ::testing::Test {
  void SetUp() override { Reset(); }
  void TearDown() override { Reset(); }
  static void Reset() {
    ArabicShapingCore::ShowDiacritics = true;
    ArabicShapingCore::CombineShadda = true;
    ArabicShapingCore::UseArabicIndicDigits = false;
  }
};

TEST_F(ShaperTest, FormTableHoldsTheLettersInOrder) {
  const auto& t = ui::ArabicFormTable::Instance();
  ASSERT_EQ(t.Pairs().size(), 41u);
  EXPECT_EQ(t.Pairs().front().From, 0x0621);
  EXPECT_EQ(t.Pairs().back().From, 0x06A9);
  EXPECT_EQ(t.Convert(0x0649), 0xFBFC);  // alef maksura goes to the Persian yeh forms
  EXPECT_EQ(t.Convert(0x0644), 0xFEDD);
  EXPECT_EQ(t.Convert(u'a'), u'a');
  EXPECT_EQ(t.Convert(0x06CC), 0x06CC);  // not in the table
}

// A joining letter X: "XX" is initial+final, "XXX" initial+medial+final, shown reversed.
struct LetterCase {
  char16_t letter;
  char16_t isolated;
};
TEST_F(ShaperTest, JoiningLettersTakeTheirContextualForms) {
  const LetterCase cases[] = {{0x0628, 0xFE8F}, {0x062A, 0xFE95}, {0x062C, 0xFE9D}, {0x0633, 0xFEB1},
                              {0x0639, 0xFEC9}, {0x0641, 0xFED1}, {0x0643, 0xFED9}, {0x0645, 0xFEE1},
                              {0x0647, 0xFEE9}, {0x064A, 0xFEF1}, {0x067E, 0xFB56}, {0x0686, 0xFB7A},
                              {0x06AF, 0xFB92}, {0x06A9, 0xFB8E}, {0x0649, 0xFBFC}};
  for (const auto& c : cases) {
    SCOPED_TRACE(Hex(std::u16string(1, c.letter)));
    const char16_t iso = c.isolated;
    EXPECT_EQ(Shaped({c.letter, c.letter}), Hex({char16_t(iso + 1), char16_t(iso + 2)}));
    EXPECT_EQ(Shaped({c.letter, c.letter, c.letter}),
              Hex({char16_t(iso + 1), char16_t(iso + 3), char16_t(iso + 2)}));
    // Alone between spaces it stays the basic letter, not its isolated form.
    EXPECT_EQ(Shaped({u' ', c.letter, u' '}), Hex({u' ', c.letter, u' '}));
    EXPECT_EQ(Shaped({c.letter}), Hex({c.letter}));
  }
}

TEST_F(ShaperTest, NonJoiningLettersEndTheJoin) {
  // beh, dal, beh: the dal takes its final form and the beh after it does not join it.
  EXPECT_EQ(Shaped(u"\u0628\u062F\u0628"), Hex(u"\u0628\uFEAA\uFE91"));
  // beh, alef: the alef is final.
  EXPECT_EQ(Shaped(u"\u0628\u0627"), Hex(u"\uFE8E\uFE91"));
  // waw, reh, zain never take an initial or medial form.
  EXPECT_EQ(Shaped(u"\u0648\u0631\u0632"), Hex(u"\u0632\u0631\u0648"));
}

// Every letter of the form table in the middle of a word (beh X beh beh) against its Unicode
// joining type: a dual-joining X joins both sides; a right-joining one (such as zain or teh
// marbuta) takes its final form and the beh after it starts anew (initial form); a non-joining
// one (hamza) stands alone and the beh before it is isolated too.
class LetterInAWord : public ShaperTest, public ::testing::WithParamInterface<ui::ArabicFormPair> {};

TEST_P(LetterInAWord, JoinsAsItsUnicodeJoiningType) {
  const auto letter = static_cast<char16_t>(GetParam().From);
  const auto iso = static_cast<char16_t>(GetParam().To);
  const char16_t beh = 0x0628, behIso = 0xFE8F;
  const auto type = static_cast<UJoiningType>(u_getIntPropertyValue(letter, UCHAR_JOINING_TYPE));
  std::u16string shown;  // visual order: the last letter first
  if (type == U_JT_DUAL_JOINING) {
    shown = {char16_t(behIso + 1), char16_t(behIso + 3), char16_t(iso + 3), char16_t(behIso + 2)};
  } else if (type == U_JT_RIGHT_JOINING) {
    shown = {char16_t(behIso + 1), char16_t(behIso + 2), char16_t(iso + 1), char16_t(behIso + 2)};
  } else {
    ASSERT_EQ(type, U_JT_NON_JOINING);
    shown = {char16_t(behIso + 1), char16_t(behIso + 2), letter, beh};
  }
  EXPECT_EQ(Shaped({beh, letter, beh, beh}), Hex(shown));
}

INSTANTIATE_TEST_SUITE_P(FormTable, LetterInAWord, ::testing::ValuesIn(ui::ArabicFormTable::Instance().Pairs()),
                         [](const ::testing::TestParamInfo<ui::ArabicFormPair>& info) {
                           char name[8];
                           std::snprintf(name, sizeof name, "U%04X", static_cast<unsigned>(info.param.From));
                           return std::string(name);
                         });

TEST_F(ShaperTest, TehMarbutaDoesNotJoinTheNextLetter) {
  EXPECT_EQ(Shaped(u"ةب"), Hex(u"بة"));        // neither joins: no teh forms
  EXPECT_EQ(Shaped(u"بةب"), Hex(u"بﺔﺑ"));  // final teh marbuta, not medial
}

struct LigatureCase {
  char16_t alef;
  char16_t isolated;  // the ligature's isolated form; final is +1
};
TEST_F(ShaperTest, LamAlefBecomesOneLigature) {
  const LigatureCase cases[] = {{0x0627, 0xFEFB}, {0x0623, 0xFEF7}, {0x0625, 0xFEF9}, {0x0622, 0xFEF5}};
  for (const auto& c : cases) {
    SCOPED_TRACE(Hex(std::u16string(1, c.alef)));
    // At the start of a word: isolated form; the alef's place disappears.
    EXPECT_EQ(Shaped({0x0644, c.alef}), Hex({c.isolated}));
    EXPECT_EQ(Shaped({u' ', 0x0644, c.alef}), Hex({c.isolated, u' '}));
    // After a joining letter: final form.
    EXPECT_EQ(Shaped({0x0628, 0x0644, c.alef}), Hex({char16_t(c.isolated + 1), 0xFE91}));
  }
}

TEST_F(ShaperTest, LamAtTheEndOfALineFormsNoLigature) {
  EXPECT_EQ(Shaped(u"\u0628\u0644"), Hex(u"\uFEDE\uFE91"));
  EXPECT_EQ(Shaped(u"\u0644"), Hex(u"\u0644"));
  // Lam before another letter joins it normally.
  EXPECT_EQ(Shaped(u"\u0644\u0628"), Hex(u"\uFE90\uFEDF"));
}

struct OrderCase {
  const char16_t* line;
  const char16_t* shown;
};
TEST_F(ShaperTest, LeftToRightRunsKeepTheirOrder) {
  const OrderCase cases[] = {
      {u"\u0628 abc \u062A", u"\u062A abc \u0628"},          // a Latin word keeps its letters' order
      {u"\u0628 ab cd \u062A", u"\u062A ab cd \u0628"},      // a space between Latin words stays in the run
      {u"\u0628 2024", u"2024 \u0628"},                       // digits keep their order
      {u"\u0628 12.5 \u062A", u"\u062A 12.5 \u0628"},        // so does a decimal number
      {u"abc", u"abc"},                                        // a Latin line is unchanged
      {u"(\u0628\u0628)", u"(\uFE90\uFE91)"},                 // parentheses are mirrored
      {u"[\u0628\u0628]", u"[\uFE90\uFE91]"},                 // brackets too
      {u"\u0628 ab]", u"[ab \u0628"},                          // a bracket does not wait for the run
      // Brackets paired inside a left-to-right run keep their left-to-right order.
      {u"a(b)c \u0628\u0628", u"\uFE90\uFE91 a(b)c"},
      {u"a[b]c \u0628\u0628", u"\uFE90\uFE91 a[b]c"},
      {u"a<b>c \u0628", u"\u0628 a<b>c"},
      {u"\u0628 (abc) \u062A", u"\u062A (abc) \u0628"},
      {u"\u0628 f(x) \u062A", u"\u062A f(x) \u0628"},
      {u"", u""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(Hex(c.line));
    EXPECT_EQ(Shaped(c.line), Hex(c.shown));
  }
}

// Inside a left-to-right run (from its first Latin letter or digit to its last) every character
// keeps its place and its glyph; a line without right-to-left letters is one run, ends included.
TEST_F(ShaperTest, ALeftToRightRunKeepsEveryCharacterAsWritten) {
  const OrderCase cases[] = {
      {u"if a<b then", u"if a<b then"},
      {u"ok :)", u"ok :)"},
      {u"a>b (c", u"a>b (c"},
      {u"x [1] y]", u"x [1] y]"},
      {u"ok :)\tyes", u"ok :)\tyes"},
      {u"\u0628 if a<b then", u"if a<b then \u0628"},
      {u"\u0628 a<b \u062A", u"\u062A a<b \u0628"},
      {u"\u0628 a (b \u062A", u"\u062A a (b \u0628"},
      {u"\u0628 a..b", u"a..b \u0628"},
      {u"\u0628 a]b", u"a]b \u0628"},
      {u"\u0628 ab  cd \u062A", u"\u062A ab  cd \u0628"},
      {u"\u0628 x[1] \u062A", u"\u062A x[1] \u0628"},
      // Outside a run the mirroring stays: a bracket beside an Arabic letter.
      {u"\u0628 ab]", u"[ab \u0628"},
      {u"(\u0628)", u"(\u0628)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(Hex(c.line));
    EXPECT_EQ(Shaped(c.line), Hex(c.shown));
  }
}

TEST_F(ShaperTest, ArabicIndicDigitsKeepTheLogicalOrder) {
  std::string out = ArabicTextShaper::ShapeWithOptions("\u0628 2024", false, true);
  EXPECT_EQ(ShapedUtf8(out), Hex(u"\u0662\u0660\u0662\u0664 \u0628"));
  EXPECT_TRUE(ArabicShapingCore::UseArabicIndicDigits);
  // Shape switches them off again.
  EXPECT_EQ(ArabicTextShaper::Shape("\u0628 2024"), "2024 \u0628");
  EXPECT_FALSE(ArabicShapingCore::UseArabicIndicDigits);
}

TEST_F(ShaperTest, ShaddaAndVowelCombineIntoOneMark) {
  // Either order on one letter gives the combined mark, shown before the letter.
  for (std::string text : {"\u0628\u0651\u064E", "\u0628\u064E\u0651"})
    EXPECT_EQ(ShapedUtf8(ArabicTextShaper::ShapeWithAllOptions(text, true, true, false)), Hex(u"\uFC60\u0628"));
  EXPECT_EQ(ShapedUtf8(ArabicTextShaper::ShapeWithAllOptions("\u0628\u0651\u064F", true, true, false)),
            Hex(u"\uFC61\u0628"));
  EXPECT_EQ(ShapedUtf8(ArabicTextShaper::ShapeWithAllOptions("\u0628\u0651\u0650", true, true, false)),
            Hex(u"\uFC62\u0628"));
  // Without combining, both marks come back as they were.
  EXPECT_EQ(ShapedUtf8(ArabicTextShaper::ShapeWithAllOptions("\u0628\u0651\u064E", true, false, false)),
            Hex(u"\u064E\u0651\u0628"));
}

TEST_F(ShaperTest, MarksStayOnTheirOwnLetters) {
  // A shadda on one letter and a fatha on the next are not merged.
  EXPECT_EQ(ShapedUtf8(ArabicTextShaper::ShapeWithAllOptions("\u0628\u0651\u062A\u064E", true, true, false)),
            Hex(u"\u064E\uFE96\u0651\uFE91"));
  // After a merged pair, the next mark still lands on its letter.
  EXPECT_EQ(ShapedUtf8(ArabicTextShaper::ShapeWithAllOptions("\u0628\u064E\u0651\u062A\u0650\u0628", true, true, false)),
            Hex(u"\uFE90\u0650\uFE98\uFC60\uFE91"));
  // A mark at the start of a line is kept, and no empty character appears.
  std::string lead = ArabicTextShaper::ShapeWithOptions("\u064E\u0628", true, false);
  EXPECT_EQ(ShapedUtf8(lead), Hex(u"\u0628\u064E"));
  EXPECT_EQ(lead.find('\0'), std::string::npos);
}

// Hamza above and below and the superscript alef are taken out so that the letters around them
// join, and come back after their letter like the vowel marks (Shape drops them all).
TEST_F(ShaperTest, HamzaMarksAndTheSuperscriptAlefComeBackOnTheirLetter) {
  for (char16_t mark : {u'\u0654', u'\u0655', u'\u0670'}) {
    SCOPED_TRACE(Hex(std::u16string(1, mark)));
    const std::u16string line{u'\u0628', mark, u'\u0628'};
    const std::string utf8 = ArabicTextShaper::ToUtf8(line);
    EXPECT_EQ(ShapedUtf8(ArabicTextShaper::ShapeWithOptions(utf8, true, false)), Hex({u'\uFE90', mark, u'\uFE91'}));
    EXPECT_EQ(ShapedUtf8(ArabicTextShaper::Shape(utf8)), Hex(u"\uFE90\uFE91"));
  }
}

TEST_F(ShaperTest, StripRecordsMarksAtTheirOutputPlaces) {
  std::vector<ui::DiacriticPosition> marks;
  ArabicShapingCore::CombineShadda = true;
  auto letters = ArabicShapingCore::StripDiacritics(u"\u0628\u064E\u0651\u062A\u0650\u0670", marks);
  EXPECT_EQ(Hex(letters), Hex(u"\u0628\u062A"));
  ASSERT_EQ(marks.size(), 3u);
  EXPECT_EQ(marks[0].Mark, 0xFC60);
  EXPECT_EQ(marks[0].Position, 1);
  EXPECT_EQ(marks[1].Mark, 0x0650);
  EXPECT_EQ(marks[1].Position, 3);
  EXPECT_EQ(marks[2].Mark, 0x0670);
  EXPECT_EQ(Hex(ArabicShapingCore::RestoreDiacritics(letters, marks)), Hex(u"\u0628\uFC60\u062A\u0650\u0670"));
}

TEST_F(ShaperTest, ShapeRemovesMarksAndLeavesCombineAsItWas) {
  ArabicTextShaper::ShapeWithAllOptions("x", true, false, false);
  EXPECT_EQ(ArabicTextShaper::Shape("\u0628\u064E\u0628\u0651"), "\uFE90\uFE91");
  EXPECT_FALSE(ArabicShapingCore::ShowDiacritics);
  EXPECT_FALSE(ArabicShapingCore::CombineShadda);
}

TEST_F(ShaperTest, LinesAreShapedOneByOne) {
  EXPECT_EQ(ArabicTextShaper::Shape("\u0628\u0628\n\u062A\u062A"), "\uFE90\uFE91\n\uFE96\uFE97");
  // The escaped line break of text tables becomes a real one.
  EXPECT_EQ(ArabicTextShaper::Shape("\u0628\u0628\\n\u062A\u062A"), "\uFE90\uFE91\n\uFE96\uFE97");
  // Empty lines are kept.
  EXPECT_EQ(ArabicTextShaper::Shape("\n\u0628\u0628\n"), "\n\uFE90\uFE91\n");
}

TEST_F(ShaperTest, EmptyTextGivesEmptyText) {
  EXPECT_EQ(ArabicTextShaper::Shape(""), "");
  EXPECT_EQ(ArabicTextShaper::ShapeWithOptions("", true, true), "");
  EXPECT_EQ(ArabicTextShaper::ShapeWithAllOptions("", true, true, true), "");
  EXPECT_EQ(ArabicTextShaper::ShapeMixed(""), "");
  EXPECT_EQ(ArabicTextShaper::ShapeMixed("", true), "");
}

TEST_F(ShaperTest, MixedShapingLeavesCasedWordsInPlace) {
  // Each word is followed by a space; the Arabic run between the Latin words is shaped alone.
  // One space between an Arabic run and the words on either side of it.
  EXPECT_EQ(ArabicTextShaper::ShapeMixed("hello \u0628\u0628 World"), "hello \uFE90\uFE91 World ");
  EXPECT_EQ(ArabicTextShaper::ShapeMixed("hello \u0645\u0631\u062D\u0628\u0627 world"),
            "hello \uFE8E\uFE92\uFEA3\uFEAE\uFEE3 world ");
  EXPECT_EQ(ArabicTextShaper::ShapeMixed("\u0628\u0628 \u062A\u062A"), "\uFE96\uFE97 \uFE90\uFE91 ");
  // Empty words (two spaces) stay in their place and do not fail.
  EXPECT_EQ(ArabicTextShaper::ShapeMixed("ab  cd"), "ab  cd ");
  // The whole text as one.
  EXPECT_EQ(ArabicTextShaper::ShapeMixed("\u0628\u0628 abc", true), "abc \uFE90\uFE91");
}

TEST_F(ShaperTest, BadInputIsSafe) {
  // Bad UTF-8 becomes U+FFFD; a lone surrogate from a line is passed through as U+FFFD.
  EXPECT_EQ(ArabicTextShaper::Shape("\xFF\u0628"), "\u0628\uFFFD");
  EXPECT_EQ(ArabicTextShaper::ToUtf8(u"\xD800"), "\uFFFD");
  // A character outside the basic plane keeps its two units in order.
  EXPECT_EQ(ArabicTextShaper::Shape("\u0628 \U0001F600"), "\U0001F600 \u0628");
}

struct PassCase {
  char16_t ch;
  bool pass;
};
TEST_F(ShaperTest, PassThroughCharacters) {
  const PassCase cases[] = {{u'a', true},    {u'Z', true},    {u'5', true},    {u'.', true},    {u'+', true},
                            {u' ', true},    {0x0628, true},  {0x0651, true},  {0xFE8F, false}, {0xFBFC, false},
                            {0xFB56, false}, {0xFEFB, false}, {0xFE70, false}, {0xFB50, true}};
  for (const auto& c : cases) EXPECT_EQ(ArabicShapingCore::IsPassThroughChar(c.ch), c.pass) << Hex({c.ch});
}

TEST_F(ShaperTest, ScriptsPickTheFormByTheirArguments) {
  luakit::ScriptStateOptions options;
  options.registerClasses = ui::RegisterUiClasses;
  luakit::ScriptState state(options);
  auto eval = [&](const std::string& expr) {
    auto r = state.RunChunk("return " + expr);
    return r.empty() ? std::string("<none>") : std::string(r.front().ToStringView());
  };
  EXPECT_EQ(eval("ArabicTextShaper.Shape('\u0644\u0627')"), "\uFEFB");
  EXPECT_EQ(eval("ArabicTextShaper.Shape(nil)"), "");
  EXPECT_EQ(eval("ArabicTextShaper.Shape('\u0628 2024', false, true)"), "\u0662\u0660\u0662\u0664 \u0628");
  EXPECT_EQ(eval("ArabicTextShaper.Shape('ab \u0628\u0628', false)"), "ab \uFE90\uFE91 ");
  EXPECT_EQ(eval("ArabicTextShaper.Shape('\u0628\u0651\u064E', true, false, false)"), "\u064E\u0651\u0628");
  EXPECT_EQ(eval("ArabicTextShaper.ShapeMixed('ab')"), "ab ");
  EXPECT_THROW(state.RunChunk("return ArabicTextShaper.Shape({})"), luakit::ScriptError);
  EXPECT_THROW(state.RunChunk("return ArabicTextShaper.Shape('a', 1, 2, 3, 4)"), luakit::ScriptError);
}

}  // namespace
