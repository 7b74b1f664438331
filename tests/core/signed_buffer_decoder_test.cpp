#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

#include "core/native/SignedBufferDecoder.h"
#include "tests/core/HexBytes.h"

namespace core {
namespace {

using reelhost::test::FromText;

constexpr std::string_view kKey = "0123456789ABCDEF";

std::vector<std::uint8_t> Marked(std::span<const std::uint8_t> payload,
                                 std::string_view mark = SignedBufferDecoder::kMark) {
  std::vector<std::uint8_t> out(mark.size() + payload.size());
  std::copy(mark.begin(), mark.end(), out.begin());
  std::copy(payload.begin(), payload.end(), out.begin() + static_cast<std::ptrdiff_t>(mark.size()));
  return out;
}

// A marked buffer whose deciphered words are exactly these (the last one is the length word).
std::vector<std::uint8_t> MarkedWords(std::vector<std::uint32_t> words) {
  xxtea::EncryptWords(words, xxtea::KeyFromBytes(FromText(kKey)));
  return Marked(xxtea::ToBytes(words, words.size() * 4));
}

std::vector<std::uint8_t> WithByte(std::vector<std::uint8_t> bytes, std::size_t index,
                                   std::uint8_t value) {
  bytes.at(index) = value;
  return bytes;
}

// Runs the native decode and returns the plain bytes (none for a null result) and the lines.
struct NativeResult {
  std::optional<std::vector<std::uint8_t>> plain;
  std::string lines;
};
NativeResult DecodeNative(std::span<const std::uint8_t> bytes) {
  std::ostringstream lines;
  const SignedBufferDecoder decoder(kKey, &lines);
  std::size_t length = bytes.size();
  std::uint8_t* buffer = decoder.Decode(bytes.data(), &length);
  NativeResult result;
  if (buffer != nullptr) {
    EXPECT_EQ(buffer[length], 0) << "the plain bytes are zero-terminated";
    result.plain.emplace(buffer, buffer + length);
    decoder.Free(buffer);
  } else {
    EXPECT_EQ(length, 0u);
  }
  result.lines = lines.str();
  return result;
}

constexpr std::string_view kNotMarked = "can't decode ,because data is null\n";
constexpr std::string_view kNeedDecode = "the data need decode\n";
constexpr std::string_view kFreed = "free data success\n";

TEST(SignedBufferDecoder, DecodeTable) {
  struct Case {
    const char* what;
    std::vector<std::uint8_t> bytes;
    std::optional<std::string> plain;
    std::string_view lines;
  };
  const Case cases[] = {
      {"4-byte buffer", FromText("_bgg"), std::nullopt, kNotMarked},
      {"empty buffer", {}, std::nullopt, kNotMarked},
      {"mark alone", FromText("_bggs"), std::nullopt, kNeedDecode},
      {"wrong mark", WithByte(MarkedWords({0x00636261, 3}), 4, 't'), std::nullopt, kNotMarked},
      {"payload of one word", Marked(FromText("abcd")), std::nullopt, kNeedDecode},
      {"8-byte payload, length word 3", MarkedWords({0x00636261, 3}), "abc", kNeedDecode},
      // Two words: the length may be 1 to 4.
      {"2 words, length 0", MarkedWords({0x64636261, 0}), std::nullopt, kNeedDecode},
      {"2 words, length 1", MarkedWords({0x64636261, 1}), "a", kNeedDecode},
      {"2 words, length 4", MarkedWords({0x64636261, 4}), "abcd", kNeedDecode},
      {"2 words, length 5", MarkedWords({0x64636261, 5}), std::nullopt, kNeedDecode},
      // Three words: the length may be 5 to 8.
      {"3 words, length 4", MarkedWords({0x64636261, 0x68676665, 4}), std::nullopt, kNeedDecode},
      {"3 words, length 5", MarkedWords({0x64636261, 0x68676665, 5}), "abcde", kNeedDecode},
      {"3 words, length 8", MarkedWords({0x64636261, 0x68676665, 8}), "abcdefgh", kNeedDecode},
      {"3 words, length 9", MarkedWords({0x64636261, 0x68676665, 9}), std::nullopt, kNeedDecode},
      {"3 words, huge length", MarkedWords({0x64636261, 0x68676665, 0xFFFFFFFF}), std::nullopt,
       kNeedDecode},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const NativeResult native = DecodeNative(c.bytes);
    const std::optional<std::vector<std::uint8_t>> value =
        SignedBufferDecoder(kKey).TryDecode(c.bytes);
    if (c.plain) {
      ASSERT_TRUE(native.plain.has_value());
      EXPECT_EQ(*native.plain, FromText(*c.plain));
      EXPECT_EQ(value, native.plain);
      EXPECT_EQ(native.lines, std::string(c.lines) + std::string(kFreed));
    } else {
      EXPECT_FALSE(native.plain.has_value());
      EXPECT_FALSE(value.has_value());
      EXPECT_EQ(native.lines, c.lines);
    }
  }
}

TEST(SignedBufferDecoder, UnmarkedBytesPassThroughUnchanged) {
  std::ostringstream lines;
  const SignedBufferDecoder decoder(kKey, &lines);
  for (std::string_view text : {"", "_", "_bgg", "print('hello')", "_BGGS0123456789",
                                "\x1bLJ\x02 bytecode-looking bytes"}) {
    EXPECT_EQ(decoder.DecodeOrKeep(FromText(text)), FromText(text)) << text;
  }
  // A marked buffer that does not decrypt is handed on as it is too.
  const auto undecodable = MarkedWords({1, 2, 99});
  EXPECT_EQ(decoder.DecodeOrKeep(undecodable), undecodable);
  EXPECT_EQ(decoder.DecodeOrKeep(MarkedWords({0x00636261, 3})), FromText("abc"));
}

TEST(SignedBufferDecoder, DecodeOrKeepWritesTheDecodeAndFreeLines) {
  std::ostringstream lines;
  const SignedBufferDecoder decoder(kKey, &lines);
  decoder.DecodeOrKeep(FromText("plain"));
  decoder.DecodeOrKeep(EncodeMarkedBuffer(FromText("x = 1"), kKey));
  EXPECT_EQ(lines.str(), std::string(kNotMarked) + std::string(kNeedDecode) + std::string(kFreed));
}

TEST(SignedBufferDecoder, NullArgumentsAreReportedNotFollowed) {
  std::ostringstream lines;
  const SignedBufferDecoder decoder(kKey, &lines);
  std::size_t length = 40;
  EXPECT_EQ(decoder.Decode(nullptr, &length), nullptr);
  EXPECT_EQ(length, 0u);
  const auto bytes = EncodeMarkedBuffer(FromText("abc"), kKey);
  EXPECT_EQ(decoder.Decode(bytes.data(), nullptr), nullptr);
  decoder.Free(nullptr);
  EXPECT_EQ(lines.str(), std::string(kNotMarked) + std::string(kNotMarked) +
                             "can't free ,because data is null\n");
}

TEST(SignedBufferDecoder, ShortAndOddPayloadsNeverReadPastTheInput) {
  // Every truncation of a valid buffer: each either fails or yields bytes within the bounds.
  const auto full = EncodeMarkedBuffer(FromText("local t = { 1, 2, 3 }\nreturn t\n"), kKey);
  const SignedBufferDecoder decoder(kKey, nullptr);
  for (std::size_t size = 0; size < full.size(); ++size) {
    // A heap copy of exactly this size, so that AddressSanitizer sees any read beyond it.
    const std::vector<std::uint8_t> cut(full.begin(), full.begin() + size);
    const auto plain = decoder.TryDecode(cut);
    if (plain) {
      const std::size_t words = (size - 5 + 3) / 4;
      EXPECT_LE(plain->size(), 4 * words - 4) << size;
    }
    std::size_t length = cut.size();
    decoder.Free(decoder.Decode(cut.data(), &length));
  }
}

TEST(SignedBufferDecoder, PartialLastWordIsZeroFilled) {
  // Find a cipher text whose last byte is zero: without that byte it must decode the same.
  const SignedBufferDecoder decoder(kKey, nullptr);
  for (std::uint32_t seed = 0;; ++seed) {
    const auto marked = MarkedWords({seed, 0x00006665, 6});
    if (marked.back() != 0) continue;
    const std::vector<std::uint8_t> odd(marked.begin(), marked.end() - 1);
    const auto plain = decoder.TryDecode(odd);
    ASSERT_TRUE(plain.has_value()) << seed;
    EXPECT_EQ(plain, decoder.TryDecode(marked));
    EXPECT_EQ(plain->size(), 6u);
    break;
  }
}

TEST(SignedBufferDecoder, EncoderRoundTripsEveryLength) {
  const SignedBufferDecoder decoder(kKey, nullptr);
  for (std::size_t size = 1; size <= 64; ++size) {
    std::vector<std::uint8_t> plain(size);
    for (std::size_t i = 0; i < size; ++i) plain[i] = static_cast<std::uint8_t>(i * 131 + size);
    const auto marked = EncodeMarkedBuffer(plain, kKey);
    ASSERT_TRUE(SignedBufferDecoder::IsMarked(marked));
    EXPECT_EQ(marked.size(), 5 + 4 * ((size + 3) / 4 + 1)) << size;
    EXPECT_EQ(decoder.TryDecode(marked), plain) << size;
  }
  std::vector<std::uint8_t> big(100 * 1024 + 3);
  for (std::size_t i = 0; i < big.size(); ++i) big[i] = static_cast<std::uint8_t>(i ^ (i >> 8));
  EXPECT_EQ(decoder.DecodeOrKeep(EncodeMarkedBuffer(big, kKey)), big);
}

TEST(SignedBufferDecoder, EmptyPlainIsLeftUnmarked) {
  EXPECT_TRUE(EncodeMarkedBuffer({}, kKey).empty());
  EXPECT_TRUE(SignedBufferDecoder(kKey, nullptr).DecodeOrKeep({}).empty());
}

TEST(SignedBufferDecoder, KeyIsCutOrPaddedToSixteenBytes) {
  const auto plain = FromText("return 42");
  const auto marked = EncodeMarkedBuffer(plain, "0123456789ABCDEF-and-more");
  EXPECT_EQ(SignedBufferDecoder(kKey, nullptr).TryDecode(marked), plain);
  EXPECT_FALSE(SignedBufferDecoder("0123456789ABCDEE", nullptr).TryDecode(marked).has_value());
  const std::string padded("short\0\0\0\0\0\0\0\0\0\0\0", 16);
  EXPECT_EQ(SignedBufferDecoder(padded, nullptr).TryDecode(EncodeMarkedBuffer(plain, "short")),
            plain);
}

}  // namespace
}  // namespace core
