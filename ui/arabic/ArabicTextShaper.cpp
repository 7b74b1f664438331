/*
 * Turns UTF-8 text into shaped UTF-8. Each line is converted to UTF-16, shaped on its own by
 * ArabicShapingCore and converted back; the mixed entry point can first split at spaces and shape
 * just the runs of uncased words. Options travel through ArabicShapingCore's static fields, so a
 * call leaves its settings behind for the next one.
 */
#include "ui/arabic/ArabicTextShaper.h"

#include <unicode/uchar.h>
#include <unicode/ustring.h>

#include <climits>

#include "ui/arabic/ArabicShapingCore.h"
#include "ui/settings/UiSettings.h"

namespace ui {

namespace {

std::string ShapeOneLine(std::string_view line) {
  return ArabicTextShaper::ToUtf8(ArabicShapingCore::ShapeLine(ArabicTextShaper::ToUtf16(line)));
}

// `from` must not be empty, since the search would match at the same place without advancing.
std::string ReplaceAll(std::string_view s, std::string_view from, std::string_view to) {
  std::string out;
  out.reserve(s.size());
  size_t start = 0;
  for (size_t at = s.find(from); at != std::string_view::npos; at = s.find(from, start)) {
    out.append(s.substr(start, at - start));
    out.append(to);
    start = at + from.size();
  }
  out.append(s.substr(start));
  return out;
}

}  // namespace

std::u16string ArabicTextShaper::ToUtf16(std::string_view text) {
  if (text.empty() || text.size() > INT32_MAX / 2) return {};
  std::u16string out(text.size(), u'\0');  // never more code units than bytes
  int32_t length = 0;
  UErrorCode status = U_ZERO_ERROR;
  u_strFromUTF8WithSub(reinterpret_cast<UChar*>(out.data()), static_cast<int32_t>(out.size()), &length, text.data(),
                       static_cast<int32_t>(text.size()), 0xFFFD, nullptr, &status);
  // Pure ASCII fills the buffer exactly, leaving no room for a terminator; ICU reports that as a
  // warning, which U_FAILURE lets through.
  if (U_FAILURE(status)) return {};
  out.resize(static_cast<size_t>(length));
  return out;
}

std::string ArabicTextShaper::ToUtf8(std::u16string_view text) {
  // Dividing by four keeps the three bytes reserved per unit within int32_t.
  if (text.empty() || text.size() > INT32_MAX / 4) return {};
  std::string out(text.size() * 3, '\0');  // a lone surrogate becomes U+FFFD: 3 bytes
  int32_t length = 0;
  UErrorCode status = U_ZERO_ERROR;
  u_strToUTF8WithSub(out.data(), static_cast<int32_t>(out.size()), &length,
                     reinterpret_cast<const UChar*>(text.data()), static_cast<int32_t>(text.size()), 0xFFFD, nullptr,
                     &status);
  if (U_FAILURE(status)) return {};
  out.resize(static_cast<size_t>(length));
  return out;
}

std::string ArabicTextShaper::Shape(std::string_view text) { return ShapeWithOptions(text, false, false); }

std::string ArabicTextShaper::ShapeWithOptions(std::string_view text, bool showDiacritics, bool useArabicIndicDigits) {
  // Set before the empty check, so even an empty text changes the options. CombineShadda is not
  // touched and keeps its last value.
  ArabicShapingCore::ShowDiacritics = showDiacritics;
  ArabicShapingCore::UseArabicIndicDigits = useArabicIndicDigits;
  if (text.empty()) return {};
  const std::string s = ReplaceAll(text, settings::kShapingLineBreak, settings::kShapingLineSeparator);
  const std::string_view sep = settings::kShapingLineSeparator;
  if (s.find(sep) == std::string::npos) return ShapeOneLine(s);
  std::string out;
  size_t start = 0;
  while (true) {
    size_t end = s.find(sep, start);
    // Lines are shaped one at a time because reordering would otherwise move text across line
    // ends. A trailing separator yields an empty last line, so it survives in the result.
    out += ShapeOneLine(std::string_view(s).substr(start, end == std::string::npos ? std::string::npos : end - start));
    if (end == std::string::npos) break;
    out += sep;
    start = end + sep.size();
  }
  return out;
}

namespace {
// A run of words, each followed by the separator: shaped without its last separator, which
// follows it again, so reordering cannot move it to the front and butt the run onto the next word.
std::string ShapedRun(std::string_view run) {
  if (run.empty()) return {};
  const std::string_view sep = settings::kShapingWordSeparator;
  if (run.ends_with(sep)) run.remove_suffix(sep.size());
  return ArabicTextShaper::Shape(run) + std::string(sep);
}
}  // namespace

std::string ArabicTextShaper::ShapeMixed(std::string_view text, bool wholeText) {
  if (wholeText || text.empty()) return Shape(text);
  std::string result;
  std::string pending;
  size_t start = 0;
  while (start <= text.size()) {
    size_t end = text.find(' ', start);
    if (end == std::string::npos) end = text.size();
    std::string_view word = text.substr(start, end - start);
    // The middle character of the lower-cased word tells a cased script (an empty word does not).
    std::u16string units = ToUtf16(word);
    bool cased = false;
    if (!units.empty()) {
      // For "level" this is unit 5 / 2 = 2, the v, so the word is cased; for "12" it is the 2,
      // which has no case, so the word joins the pending run.
      char16_t middle = units[units.size() / 2];
      cased = u_charType(u_tolower(middle)) == U_LOWERCASE_LETTER;
    }
    if (cased) {
      // Earlier uncased words go out first to keep their place before this word, which is copied
      // unshaped.
      result += ShapedRun(pending);
      result += word;
      result += settings::kShapingWordSeparator;
      pending.clear();
    } else {
      pending += word;
      pending += settings::kShapingWordSeparator;
    }
    start = end + 1;
  }
  // Flushes the words after the last cased one. Each word gained a separator, so the result ends
  // with one even when the text did not.
  result += ShapedRun(pending);
  return result;
}

std::string ArabicTextShaper::ShapeWithAllOptions(std::string_view text, bool showDiacritics, bool combineShadda,
                                                  bool useArabicIndicDigits) {
  ArabicShapingCore::CombineShadda = combineShadda;
  return ShapeWithOptions(text, showDiacritics, useArabicIndicDigits);
}

}  // namespace ui
