#include "core/native/Xxtea.h"

#include <gtest/gtest.h>

#include <random>

#include "tests/core/HexBytes.h"

namespace core {
namespace {

using reelhost::test::FromHex;
using reelhost::test::FromText;
using reelhost::test::ToHex;

// The published corrected Block TEA routine as printed by its authors (n > 0 enciphers,
// n < 0 deciphers), kept literal so that the library's restructured loops are checked against it.
void ReferenceBtea(std::uint32_t* v, int n, const std::uint32_t key[4]) {
  constexpr std::uint32_t kDeltaRef = 0x9e3779b9;
  std::uint32_t y, z, sum;
  unsigned p, rounds, e;
  auto mx = [&] {
    return (((z >> 5 ^ y << 2) + (y >> 3 ^ z << 4)) ^ ((sum ^ y) + (key[(p & 3) ^ e] ^ z)));
  };
  if (n > 1) {
    rounds = 6 + 52 / n;
    sum = 0;
    z = v[n - 1];
    do {
      sum += kDeltaRef;
      e = (sum >> 2) & 3;
      for (p = 0; p < static_cast<unsigned>(n - 1); p++) {
        y = v[p + 1];
        z = v[p] += mx();
      }
      y = v[0];
      z = v[n - 1] += mx();
    } while (--rounds);
  } else if (n < -1) {
    n = -n;
    rounds = 6 + 52 / n;
    sum = rounds * kDeltaRef;
    y = v[0];
    do {
      e = (sum >> 2) & 3;
      for (p = n - 1; p > 0; p--) {
        z = v[p - 1];
        y = v[p] -= mx();
      }
      z = v[n - 1];
      y = v[0] -= mx();
      sum -= kDeltaRef;
    } while (--rounds);
  }
}

struct WordVector {
  xxtea::Key key;
  std::vector<std::uint32_t> plain;
  std::vector<std::uint32_t> cipher;
};

// Published XXTEA vectors (the TeaCrypt set) for 2, 3 and 4 words.
const WordVector kVectors[] = {
    {{0, 0, 0, 0}, {0, 0}, {0x053704AB, 0x575D8C80}},
    {{0, 0, 0, 0}, {0x01020304, 0x05060708}, {0xE6911910, 0x0C35DCDA}},
    {{0x00112233, 0x44556677, 0x8899AABB, 0xCCDDEEFF},
     {0x01020304, 0x05060708},
     {0x961D49FC, 0x61FF12D6}},
    {{0x00112233, 0x44556677, 0x8899AABB, 0xCCDDEEFF},
     {0x01234567, 0x89ABCDEF},
     {0x34354989, 0xDD7D1A7A}},
    {{0, 0, 0, 0}, {0, 0, 0}, {0x5E3CD3F0, 0xE109E3CE, 0x79D7C945}},
    {{0, 0, 0, 0}, {0x00010203, 0x04050607, 0x08090A0B}, {0x5A545AAC, 0x684EB2CB, 0x3E1B8AA0}},
    {{0x00112233, 0x44556677, 0x8899AABB, 0xCCDDEEFF},
     {0x00010203, 0x04050607, 0x08090A0B},
     {0x2E77CCEC, 0x674F5149, 0xA0E56496}},
    {{0x00112233, 0x44556677, 0x8899AABB, 0xCCDDEEFF},
     {0x01234567, 0x89ABCDEF, 0x01234567},
     {0xEBC5DD46, 0xBE0FEE71, 0xC6BF7193}},
    {{0, 0, 0, 0}, {0, 0, 0, 0}, {0xE6C8D5FF, 0x070FB6E4, 0x98A534F7, 0xAC03E399}},
    {{0, 0, 0, 0},
     {0x00010203, 0x04050607, 0x08090A0B, 0x0C0D0E0F},
     {0xAF5CFB0E, 0xAE73552B, 0x1D968A9F, 0x5CB94509}},
    {{0x00112233, 0x44556677, 0x8899AABB, 0xCCDDEEFF},
     {0x00010203, 0x04050607, 0x08090A0B, 0x0C0D0E0F},
     {0x3EA0E16C, 0x9969535A, 0xE4796D50, 0xF217EEEA}},
    {{0x00112233, 0x44556677, 0x8899AABB, 0xCCDDEEFF},
     {0x01234567, 0x89ABCDEF, 0x01234567, 0x89ABCDEF},
     {0x2B4AB1A4, 0x0E487B6D, 0x9A3AACC7, 0xE4132216}},
};

TEST(Xxtea, PublishedWordVectors) {
  for (const WordVector& v : kVectors) {
    std::vector<std::uint32_t> words = v.plain;
    xxtea::EncryptWords(words, v.key);
    EXPECT_EQ(words, v.cipher);
    xxtea::DecryptWords(words, v.key);
    EXPECT_EQ(words, v.plain);
  }
}

TEST(Xxtea, MatchesReferenceRoutineAcrossLengths) {
  std::mt19937 rng(7);
  auto word = [&] { return static_cast<std::uint32_t>(rng()); };
  for (int n = 2; n <= 70; ++n) {
    xxtea::Key key{word(), word(), word(), word()};
    std::vector<std::uint32_t> words(n);
    for (auto& w : words) w = word();
    std::vector<std::uint32_t> expected = words;
    ReferenceBtea(expected.data(), n, key.data());
    std::vector<std::uint32_t> actual = words;
    xxtea::EncryptWords(actual, key);
    ASSERT_EQ(actual, expected) << n << " words";
    ReferenceBtea(expected.data(), -n, key.data());
    xxtea::DecryptWords(actual, key);
    ASSERT_EQ(actual, expected) << n << " words";
    ASSERT_EQ(actual, words) << n << " words";
  }
}

TEST(Xxtea, FewerThanTwoWordsAreLeftAlone) {
  const xxtea::Key key{1, 2, 3, 4};
  std::vector<std::uint32_t> one{0x12345678};
  xxtea::EncryptWords(one, key);
  EXPECT_EQ(one[0], 0x12345678u);
  xxtea::DecryptWords(one, key);
  EXPECT_EQ(one[0], 0x12345678u);
  std::vector<std::uint32_t> none;
  xxtea::EncryptWords(none, key);
  xxtea::DecryptWords(none, key);
}

TEST(Xxtea, KeyBytesArePaddedOrCutToSixteen) {
  EXPECT_EQ(xxtea::KeyFromBytes(FromHex("0102030405")), (xxtea::Key{0x04030201, 0x05, 0, 0}));
  EXPECT_EQ(xxtea::KeyFromBytes({}), (xxtea::Key{0, 0, 0, 0}));
  const auto sixteen = FromHex("000102030405060708090a0b0c0d0e0f");
  auto longer = sixteen;
  longer.insert(longer.end(), {0xff, 0xee});
  EXPECT_EQ(xxtea::KeyFromBytes(sixteen),
            (xxtea::Key{0x03020100, 0x07060504, 0x0b0a0908, 0x0f0e0d0c}));
  EXPECT_EQ(xxtea::KeyFromBytes(longer), xxtea::KeyFromBytes(sixteen));
  const std::uint32_t twoWords[] = {7, 8};
  const std::uint32_t fiveWords[] = {1, 2, 3, 4, 5};
  EXPECT_EQ(xxtea::KeyFromWords(twoWords), (xxtea::Key{7, 8, 0, 0}));
  EXPECT_EQ(xxtea::KeyFromWords(fiveWords), (xxtea::Key{1, 2, 3, 4}));
}

TEST(Xxtea, WordPackingIsLittleEndianWithZeroFill) {
  EXPECT_EQ(xxtea::ToWords(FromHex("0102030405"), false),
            (std::vector<std::uint32_t>{0x04030201, 0x05}));
  EXPECT_EQ(xxtea::ToWords(FromHex("0102030405"), true),
            (std::vector<std::uint32_t>{0x04030201, 0x05, 5}));
  EXPECT_EQ(xxtea::ToWords({}, true), (std::vector<std::uint32_t>{0}));
  EXPECT_TRUE(xxtea::ToWords({}, false).empty());
  const std::uint32_t words[] = {0x04030201, 0x08070605};
  EXPECT_EQ(ToHex(xxtea::ToBytes(words, 8)), "0102030405060708");
  EXPECT_EQ(ToHex(xxtea::ToBytes(words, 3)), "010203");
  EXPECT_EQ(ToHex(xxtea::ToBytes(words, 99)), "0102030405060708");
}

TEST(Xxtea, EncryptWithLengthMatchesPublishedByteVector) {
  // A published vector of the byte-array form that appends the length word (key zero-padded).
  const auto plain = FromText(
      "Hello World! \xe4\xbd\xa0\xe5\xa5\xbd\xef\xbc\x8c\xe4\xb8\xad\xe5\x9b\xbd"
      "\xf0\x9f\x87\xa8\xf0\x9f\x87\xb3\xef\xbc\x81");
  ASSERT_EQ(plain.size(), 39u);
  EXPECT_EQ(
      ToHex(xxtea::EncryptWithLength(plain, xxtea::KeyFromBytes(FromText("1234567890")))),
      "0f8b74ad55d40e5ddb9d6744461a8998521a9df9ffeb3031018f630fa9fd3123103680fc4ce4b8ac71dc1ae1");
}

}  // namespace
}  // namespace core
