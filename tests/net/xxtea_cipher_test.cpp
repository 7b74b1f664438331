#include <gtest/gtest.h>

#include <string_view>

#include "net/XxteaCipher.h"

namespace net {
namespace {

std::vector<std::uint8_t> Bytes(std::string_view text) { return {text.begin(), text.end()}; }

const std::vector<std::uint8_t> kKey = Bytes("0123456789abcdef");

TEST(XxteaCipher, CipherLengthCarriesThePlainLength) {
  struct Case {
    std::size_t plain;
    std::size_t cipher;
  };
  for (const Case c :
       {Case{1, 8}, Case{4, 8}, Case{5, 12}, Case{8, 12}, Case{9, 16}, Case{100, 104}}) {
    std::vector<std::uint8_t> plain(c.plain);
    for (std::size_t i = 0; i < plain.size(); ++i) plain[i] = static_cast<std::uint8_t>(i * 37 + 1);
    const auto cipher = XxteaCipher::Encrypt(plain, kKey);
    EXPECT_EQ(cipher.size(), c.cipher) << c.plain;
    EXPECT_EQ(XxteaCipher::Decrypt(cipher, kKey), plain) << c.plain;
  }
}

TEST(XxteaCipher, EmptyDataStaysEmpty) {
  EXPECT_TRUE(XxteaCipher::Encrypt({}, kKey).empty());
  EXPECT_TRUE(XxteaCipher::Decrypt({}, kKey).empty());
}

TEST(XxteaCipher, KeyBeyondSixteenBytesOrShortKeyPadding) {
  const auto plain = Bytes("the quick brown fox");
  auto longer = kKey;
  longer.insert(longer.end(), {'x', 'y', 'z'});
  EXPECT_EQ(XxteaCipher::Encrypt(plain, longer), XxteaCipher::Encrypt(plain, kKey));

  const auto five = Bytes("abcde");
  auto padded = five;
  padded.resize(16, 0);
  EXPECT_EQ(XxteaCipher::Encrypt(plain, five), XxteaCipher::Encrypt(plain, padded));
  EXPECT_EQ(XxteaCipher::Encrypt(plain, {}),
            XxteaCipher::Encrypt(plain, std::vector<std::uint8_t>(16, 0)));
  EXPECT_NE(XxteaCipher::Encrypt(plain, five), XxteaCipher::Encrypt(plain, kKey));
}

TEST(XxteaCipher, WordOperationsWorkInPlace) {
  std::vector<std::uint32_t> words{0, 0};
  const std::uint32_t zeroKey[] = {0, 0, 0, 0};
  XxteaCipher::EncryptWords(words, zeroKey);
  EXPECT_EQ(words, (std::vector<std::uint32_t>{0x053704AB, 0x575D8C80}));
  XxteaCipher::DecryptWords(words, std::span<const std::uint32_t>());  // a missing key is all zero
  EXPECT_EQ(words, (std::vector<std::uint32_t>{0, 0}));
}

TEST(XxteaCipher, ToBytesWithLengthTakesTheLastWord) {
  const std::uint32_t words[] = {0x64636261, 0x00000065, 5};
  EXPECT_EQ(XxteaCipher::ToBytes(words, true), Bytes("abcde"));
  EXPECT_EQ(XxteaCipher::ToBytes(words, false).size(), 12u);
  EXPECT_EQ(XxteaCipher::ToWords(Bytes("abcde"), true),
            std::vector<std::uint32_t>(std::begin(words), std::end(words)));
}

TEST(XxteaCipher, MalformedCipherTextIsRejected) {
  // Length words that would read past the data, into the length word, or a negative size.
  for (const std::uint32_t length : {9u, 12u, 0x80000000u, 0xFFFFFFFFu}) {
    const std::uint32_t words[] = {1, 2, length};
    EXPECT_THROW(XxteaCipher::ToBytes(words, true), XxteaFormatError) << length;
  }
  EXPECT_THROW(XxteaCipher::ToBytes(std::span<const std::uint32_t>(), true), XxteaFormatError);
  // Cipher text from another key deciphers to a random length word.
  const auto cipher = XxteaCipher::Encrypt(Bytes("some secret text"), kKey);
  EXPECT_THROW(XxteaCipher::Decrypt(cipher, Bytes("another key 1234")), XxteaFormatError);
  // One word is not deciphered and is read as the length: zero is an empty text, others fail.
  EXPECT_TRUE(XxteaCipher::Decrypt(std::vector<std::uint8_t>{0, 0, 0, 0}, kKey).empty());
  EXPECT_THROW(XxteaCipher::Decrypt(std::vector<std::uint8_t>{3}, kKey), XxteaFormatError);
}

}  // namespace
}  // namespace net
