#include "ui/arabic/ArabicShapingCore.h"

#include <unicode/uchar.h>

#include <algorithm>
#include <vector>

#include "ui/arabic/ArabicFormTable.h"

namespace ui {

namespace {

constexpr char16_t kPlaceholder = 0xFFFF;
constexpr char16_t kLam = 0xFEDD;
constexpr char16_t kHamza = 0xFE80;
constexpr char16_t kShadda = 0x0651;

// Isolated forms of the letters that never join the letter after them (Unicode joining types
// R and U), teh marbuta included.
constexpr char16_t kNonJoining[] = {0xFE8D, 0xFEA9, 0xFEAB, 0xFEAD, 0xFEAF, 0xFB8A, 0xFEED,
                                    0xFE81, 0xFE83, 0xFE87, 0xFE85, 0xFE80, 0xFE93};

bool IsNonJoining(char16_t ch) { return std::find(std::begin(kNonJoining), std::end(kNonJoining), ch) != std::end(kNonJoining); }

int8_t Category(char16_t ch) { return u_charType(static_cast<UChar32>(ch)); }

// Marks taken out and put back. The last three (hamza above and below, superscript alef) also
// break joining when left in the line; they are recorded too so that nothing is lost.
bool IsRemovedMark(char16_t ch) { return (ch >= 0x064B && ch <= 0x0655) || ch == 0x0670; }

// The combined shadda mark of a fatha, damma or kasra (U+064E..U+0650).
char16_t CombinedShadda(char16_t vowel) { return static_cast<char16_t>(0xFC60 + (vowel - 0x064E)); }
bool IsShaddaVowel(char16_t ch) { return ch >= 0x064E && ch <= 0x0650; }

char16_t LamAlefBase(char16_t alef) {
  switch (alef) {
    case 0xFE87: return 0xFEF7;
    case 0xFE8D: return 0xFEF9;
    case 0xFE83: return 0xFEF5;
    case 0xFE81: return 0xFEF3;
    default: return 0;
  }
}

bool IsLatinOrNumber(char16_t ch) {
  return ArabicShapingCore::IsLower(ch) || ArabicShapingCore::IsUpper(ch) || ArabicShapingCore::IsNumber(ch);
}

}  // namespace

bool ArabicShapingCore::IsPunctuation(char16_t ch) {
  switch (Category(ch)) {
    case U_CONNECTOR_PUNCTUATION:
    case U_DASH_PUNCTUATION:
    case U_START_PUNCTUATION:
    case U_END_PUNCTUATION:
    case U_INITIAL_PUNCTUATION:
    case U_FINAL_PUNCTUATION:
    case U_OTHER_PUNCTUATION: return true;
    default: return false;
  }
}

bool ArabicShapingCore::IsNumber(char16_t ch) {
  auto c = Category(ch);
  return c == U_DECIMAL_DIGIT_NUMBER || c == U_LETTER_NUMBER || c == U_OTHER_NUMBER;
}

bool ArabicShapingCore::IsLower(char16_t ch) { return Category(ch) == U_LOWERCASE_LETTER; }
bool ArabicShapingCore::IsUpper(char16_t ch) { return Category(ch) == U_UPPERCASE_LETTER; }

bool ArabicShapingCore::IsSymbol(char16_t ch) {
  auto c = Category(ch);
  return c == U_MATH_SYMBOL || c == U_CURRENCY_SYMBOL || c == U_MODIFIER_SYMBOL || c == U_OTHER_SYMBOL;
}

std::u16string ArabicShapingCore::StripDiacritics(std::u16string_view line, std::vector<DiacriticPosition>& marks) {
  marks.clear();
  std::u16string letters;
  letters.reserve(line.size());
  // Positions are output indices: a shadda merged into its neighbour takes one slot, not two,
  // so the marks after it are counted without the merged one.
  int32_t merged = 0;
  size_t lastIndex = 0;  // line index of the last recorded (or merged) mark
  for (size_t j = 0; j < line.size(); ++j) {
    char16_t c = line[j];
    if (!IsRemovedMark(c)) {
      letters.push_back(c);
      continue;
    }
    // Merge only with a mark right before this one (on the same letter).
    bool adjacent = !marks.empty() && lastIndex + 1 == j;
    if (CombineShadda && adjacent) {
      char16_t& last = marks.back().Mark;
      if (IsShaddaVowel(c) && last == kShadda) {
        last = CombinedShadda(c);
        ++merged;
        lastIndex = j;
        continue;
      }
      if (c == kShadda && IsShaddaVowel(last)) {
        last = CombinedShadda(last);
        ++merged;
        lastIndex = j;
        continue;
      }
    }
    marks.push_back({c, static_cast<int32_t>(j) - merged});
    lastIndex = j;
  }
  return letters;
}

std::u16string ArabicShapingCore::RestoreDiacritics(std::u16string_view shaped,
                                                    const std::vector<DiacriticPosition>& marks) {
  std::u16string out;
  out.reserve(shaped.size() + marks.size());
  size_t m = 0;
  auto writeDue = [&] {
    while (m < marks.size() && marks[m].Position <= static_cast<int32_t>(out.size())) out.push_back(marks[m++].Mark);
  };
  for (char16_t c : shaped) {
    writeDue();  // a mark whose place is here (a line that starts with a mark included)
    out.push_back(c);
  }
  writeDue();
  while (m < marks.size()) out.push_back(marks[m++].Mark);  // past the end: kept, at the end
  return out;
}

bool ArabicShapingCore::IsPassThroughChar(char16_t ch) {
  if (IsPunctuation(ch) || IsNumber(ch) || IsLower(ch) || IsUpper(ch) || IsSymbol(ch)) return true;
  switch (ch) {
    case 0xFB56:
    case 0xFB7A:
    case 0xFB8A:
    case 0xFB8E:
    case 0xFB92:
    case 0xFBFC: return false;
    default: return !(ch >= 0xFE70 && ch <= 0xFEFF);
  }
}

bool ArabicShapingCore::TakesMedialForm(std::u16string_view o, size_t i) {
  if (i < 1 || i + 2 > o.size()) return false;
  char16_t p = o[i - 1], c = o[i], n = o[i + 1];
  if (IsNonJoining(p) || IsPunctuation(p) || p == u'>' || p == u'<' || p == u' ' || p == u'*') return false;
  if (IsNonJoining(c)) return false;
  return !(n == u' ' || n == u'\r' || n == kHamza || IsNumber(n) || IsSymbol(n) || IsPunctuation(n));
}

bool ArabicShapingCore::TakesFinalForm(std::u16string_view o, size_t i) {
  if (i < 1 || i >= o.size()) return false;
  char16_t p = o[i - 1], c = o[i];
  if (p == u' ' || IsNonJoining(p) || IsPunctuation(p) || IsSymbol(p) || p == u'>' || p == u'<') return false;
  return !(c == u' ' || c == kHamza);
}

bool ArabicShapingCore::TakesInitialForm(std::u16string_view o, size_t i) {
  if (i + 2 > o.size()) return false;
  if (i > 0) {
    char16_t p = o[i - 1];
    bool opens = p == u' ' || p == u'*' || p == u'A' || IsPunctuation(p) || p == u'>' || p == u'<' || IsNonJoining(p);
    if (!opens) return false;
  }
  char16_t c = o[i], n = o[i + 1];
  if (c == u' ' || IsNonJoining(c)) return false;
  return !(n == u' ' || n == kHamza || IsPunctuation(n) || IsNumber(n) || IsSymbol(n) || IsLower(n) || IsUpper(n));
}

std::u16string ArabicShapingCore::ShapeLine(std::u16string_view line) {
  std::vector<DiacriticPosition> marks;
  std::u16string letters = StripDiacritics(line, marks);
  const auto& table = ArabicFormTable::Instance();
  std::u16string o(letters);
  for (auto& c : o) c = table.Convert(c);
  std::u16string f(letters);
  const size_t n = o.size();
  for (size_t j = 0; j < n; ++j) {
    bool ligature = false;
    if (o[j] == kLam && j + 1 < n) {
      if (char16_t base = LamAlefBase(o[j + 1])) {
        o[j] = base;
        f[j + 1] = kPlaceholder;
        ligature = true;
      }
    }
    if (!IsPassThroughChar(o[j])) {
      if (TakesMedialForm(o, j))
        f[j] = static_cast<char16_t>(o[j] + 3);
      else if (TakesFinalForm(o, j))
        f[j] = static_cast<char16_t>(o[j] + 1);
      else if (TakesInitialForm(o, j))
        f[j] = static_cast<char16_t>(o[j] + 2);
      else if (ligature)
        f[j] = static_cast<char16_t>(o[j] + 2);  // the alef's place is dropped: never leave a bare lam
    }
    if (ligature) ++j;  // the alef has no form of its own
    if (UseArabicIndicDigits && o[j] >= u'0' && o[j] <= u'9') f[j] = static_cast<char16_t>(0x0660 + (o[j] - u'0'));
  }
  if (ShowDiacritics) f = RestoreDiacritics(f, marks);
  return VisualOrder(f);
}

namespace {

char16_t Opening(char16_t close) {
  switch (close) {
    case u')': return u'(';
    case u']': return u'[';
    case u'>': return u'<';
    default: return 0;
  }
}

// Brackets that pair up inside one left-to-right run (with letters or digits between them) are
// part of that run's text and keep their left-to-right glyphs: "a(b)c" stays "a(b)c".
std::vector<bool> PairedInRuns(std::u16string_view f) {
  const size_t n = f.size();
  std::vector<bool> paired(n, false);
  std::vector<size_t> open;
  bool content = false;  // letters or digits since the innermost open bracket
  for (size_t k = 0; k < n; ++k) {
    const char16_t c = f[k];
    const bool latin = IsLatinOrNumber(c);
    const bool runSpace = c == u' ' && k >= 1 && k + 1 < n && IsLatinOrNumber(f[k - 1]) && IsLatinOrNumber(f[k + 1]);
    const bool runText = latin || runSpace || ArabicShapingCore::IsSymbol(c) || ArabicShapingCore::IsPunctuation(c);
    if (!runText) {  // the run ends here (an Arabic letter, a space beside one)
      open.clear();
      continue;
    }
    if (latin) content = true;
    if (c == u'(' || c == u'[' || c == u'<') {
      open.push_back(k);
      content = false;
    } else if (char16_t o = Opening(c); o && !open.empty() && f[open.back()] == o) {
      if (content) paired[open.back()] = paired[k] = true;
      open.pop_back();
      content = true;
    }
  }
  return paired;
}

// Latin letters and digits set a left-to-right run; punctuation, symbols, spaces, controls and
// surrogates are neutral; everything else (Arabic letters and forms, marks) is right to left.
bool IsStrongLeftToRight(char16_t c) { return IsLatinOrNumber(c); }

bool IsNeutral(char16_t c) {
  if (c >= 0xD800 && c <= 0xDFFF) return true;
  if (ArabicShapingCore::IsPunctuation(c) || ArabicShapingCore::IsSymbol(c)) return true;
  const auto type = Category(c);
  return type == U_SPACE_SEPARATOR || type == U_CONTROL_CHAR;
}

// Neutrals between two characters of one left-to-right run belong to that run and keep their
// place and glyph: "a<b" stays "a<b", "a..b" stays "a..b", "ab  cd" keeps its words in order.
std::vector<bool> InsideRuns(std::u16string_view f) {
  const size_t n = f.size();
  std::vector<bool> inside(n, false);
  size_t lastStrong = n;  // index of the previous left-to-right character, n for none
  for (size_t k = 0; k < n; ++k) {
    const char16_t c = f[k];
    if (IsStrongLeftToRight(c)) {
      if (lastStrong != n)
        for (size_t i = lastStrong + 1; i < k; ++i) inside[i] = true;
      inside[k] = true;
      lastStrong = k;
    } else if (!IsNeutral(c)) {
      lastStrong = n;  // a right-to-left character ends the run
    }
  }
  return inside;
}

bool HasRightToLeft(std::u16string_view f) {
  return std::any_of(f.begin(), f.end(), [](char16_t c) { return !IsStrongLeftToRight(c) && !IsNeutral(c); });
}

}  // namespace

std::u16string ArabicShapingCore::VisualOrder(std::u16string_view f) {
  // A line without right-to-left characters is one left-to-right run, kept as written.
  if (!HasRightToLeft(f)) return std::u16string(f);
  std::u16string out;
  std::u16string run;  // a pending left-to-right run, in reverse
  out.reserve(f.size());
  auto flush = [&] {
    out.append(run.rbegin(), run.rend());
    run.clear();
  };
  const size_t n = f.size();
  const std::vector<bool> paired = PairedInRuns(f);
  const std::vector<bool> inside = InsideRuns(f);
  for (size_t k = n; k-- > 0;) {
    char16_t c = f[k];
    bool inner = k >= 1 && k + 2 <= n;
    if (paired[k] || inside[k]) {
      run.push_back(c);
    } else if (inner && IsPunctuation(c) && (IsPunctuation(f[k - 1]) || IsPunctuation(f[k + 1]))) {
      out.push_back(c == u'(' ? u')' : c == u')' ? u'(' : c == u'[' ? u']' : c == u']' ? u'[' : c);
    } else if (inner && c == u' ' && IsLatinOrNumber(f[k - 1]) && IsLatinOrNumber(f[k + 1])) {
      run.push_back(c);
    } else if (IsNumber(c) || IsLower(c) || IsUpper(c) || IsSymbol(c) || IsPunctuation(c)) {
      switch (c) {
        case u'(': run.push_back(u')'); break;
        case u')': run.push_back(u'('); break;
        case u'<': run.push_back(u'>'); break;
        case u'>': run.push_back(u'<'); break;
        case u'[': out.push_back(u']'); break;
        case u']': out.push_back(u'['); break;
        default: run.push_back(c);
      }
    } else if (c >= 0xD800 && c <= 0xDFFF) {
      run.push_back(c);
    } else {
      flush();
      if (c != kPlaceholder) out.push_back(c);
    }
  }
  flush();
  return out;
}

}  // namespace ui
