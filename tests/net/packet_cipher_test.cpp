// PacketCipher against published XTEA vectors (the cycle count as a parameter) and a checked-in
// 8-cycle fixture; BigEndianBytes bounds.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "net/BigEndianBytes.h"
#include "net/PacketCipher.h"

namespace {

using net::BigEndianBytes;
using net::PacketCipher;

std::vector<uint8_t> Hex(const std::string& s) {
  std::vector<uint8_t> out;
  if (s == "-") return out;
  for (size_t i = 0; i + 1 < s.size(); i += 2) out.push_back(static_cast<uint8_t>(std::stoi(s.substr(i, 2), nullptr, 16)));
  return out;
}

std::vector<uint8_t> Encrypted(std::vector<uint8_t> data, const std::vector<uint8_t>& key, int cycles) {
  PacketCipher::Encrypt(data, PacketCipher(key, cycles));
  return data;
}

struct Vector {
  const char* key;
  const char* plain;
  const char* cipher;
};

// Standard XTEA (32 cycles) with big-endian key and block words, as published.
const Vector kStandardVectors[] = {
    {"00000000000000000000000000000000", "0000000000000000", "dee9d4d8f7131ed9"},
    {"00000000000000000000000000000000", "0102030405060708", "065c1b8975c6a816"},
    {"0123456712345678234567893456789a", "0000000000000000", "1ff9a0261ac64264"},
    {"0123456712345678234567893456789a", "0102030405060708", "8c67155b2ef91ead"},
    {"000102030405060708090a0b0c0d0e0f", "4142434445464748", "497df3d072612cb5"},
    {"000102030405060708090a0b0c0d0e0f", "4141414141414141", "e78f2d13744341d8"},
    {"000102030405060708090a0b0c0d0e0f", "5a5b6e278948d77f", "4141414141414141"},
    {"00000000000000000000000000000000", "0123456789abcdef", "7e66c71c88897221"},
    {"01020201030404030506060507080807", "1122221133444433", "9f775b19d1c7121d"},
    {"27f917b1c1da899360e2acaaa6eb923d", "af20a390547571aa", "d26428af0a202283"},
};

class StandardXtea : public ::testing::TestWithParam<Vector> {};

TEST_P(StandardXtea, ThirtyTwoCycles) {
  const Vector& v = GetParam();
  EXPECT_EQ(Encrypted(Hex(v.plain), Hex(v.key), 32), Hex(v.cipher));
  std::vector<uint8_t> back = Hex(v.cipher);
  PacketCipher::Decrypt(back, PacketCipher(Hex(v.key), 32));
  EXPECT_EQ(back, Hex(v.plain));
}

INSTANTIATE_TEST_SUITE_P(PacketCipher, StandardXtea, ::testing::ValuesIn(kStandardVectors));

// The published variable-cycle series: six words (data, then key) start at zero; step n
// enciphers words 0-1 under words 2-5 with n cycles, then rotates the six left by one. The
// state after steps 1, 2, 4, ..., 64 is published, and deciphering in reverse returns to zero.
TEST(PacketCipher, CycleCountSeries) {
  const std::vector<std::array<uint32_t, 6>> published = {
      {0x00000000, 0x9e3779b9, 0, 0, 0, 0},
      {0xec01a1de, 0xaaa0256d, 0, 0, 0, 0},
      {0xbc3a7de2, 0x4e238eb9, 0, 0, 0xec01a1de, 0x114f6d74},
      {0x31c5fa6c, 0x241756d6, 0xbc3a7de2, 0x845846cf, 0x2794a127, 0x6b8ea8b8},
      {0x1d8e6992, 0x9a478905, 0x6a1d78c8, 0x08c86d67, 0x2a65bfbe, 0xb4bd6e46},
      {0xd26428af, 0x0a202283, 0x27f917b1, 0xc1da8993, 0x60e2acaa, 0xa6eb923d},
      {0x7a01cbc9, 0xb03d6068, 0x62ee209f, 0x069b7afc, 0x376a8936, 0xcdc9e923},
  };
  auto step = [](std::array<uint32_t, 6>& pz, int cycles, bool encipher) {
    std::vector<uint8_t> key(16), block(8);
    for (size_t i = 0; i < 4; ++i) BigEndianBytes::WriteUInt32(pz[2 + i], key, 4 * i);
    BigEndianBytes::WriteUInt32(pz[0], block, 0);
    BigEndianBytes::WriteUInt32(pz[1], block, 4);
    const PacketCipher cipher(key, cycles);
    if (encipher)
      PacketCipher::Encrypt(block, cipher);
    else
      PacketCipher::Decrypt(block, cipher);
    pz[0] = BigEndianBytes::ReadUInt32(block, 0);
    pz[1] = BigEndianBytes::ReadUInt32(block, 4);
  };
  std::array<uint32_t, 6> pz{};
  size_t next = 0;
  for (int n = 1; n <= 64; ++n) {
    step(pz, n, true);
    if ((n & (n - 1)) == 0) {
      EXPECT_EQ(pz, published[next++]) << "after " << n << " cycles";
    }
    std::rotate(pz.begin(), pz.begin() + 1, pz.end());
  }
  for (int n = 64; n >= 1; --n) {
    std::rotate(pz.rbegin(), pz.rbegin() + 1, pz.rend());
    step(pz, n, false);
  }
  EXPECT_EQ(pz, (std::array<uint32_t, 6>{}));
}

TEST(PacketCipher, EightCycleFixture) {
  std::ifstream in(std::string(REELHOST_SOURCE_DIR) + "/tests/net/fixtures/packet_cipher_8cycles.txt");
  ASSERT_TRUE(in) << "fixture missing";
  std::string line;
  int cases = 0;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream fields(line);
    std::string key, plain, cipher;
    fields >> key >> plain >> cipher;
    EXPECT_EQ(Encrypted(Hex(plain), Hex(key), PacketCipher::Cycles), Hex(cipher)) << line;
    std::vector<uint8_t> back = Hex(cipher);
    PacketCipher::Decrypt(back, PacketCipher(Hex(key)));
    EXPECT_EQ(back, Hex(plain)) << line;
    ++cases;
  }
  EXPECT_GE(cases, 10);
}

TEST(PacketCipher, BlocksAndTails) {
  const std::vector<uint8_t> key = Hex("000102030405060708090a0b0c0d0e0f");
  const PacketCipher cipher(key);
  std::vector<uint8_t> seven = {1, 2, 3, 4, 5, 6, 7};
  const auto sevenCopy = seven;
  PacketCipher::Encrypt(seven, cipher);
  EXPECT_EQ(seven, sevenCopy);

  std::vector<uint8_t> thirteen(13);
  for (size_t i = 0; i < 13; ++i) thirteen[i] = static_cast<uint8_t>(i + 100);
  const auto plain13 = thirteen;
  PacketCipher::Encrypt(thirteen, cipher);
  EXPECT_NE(std::vector<uint8_t>(thirteen.begin(), thirteen.begin() + 8),
            std::vector<uint8_t>(plain13.begin(), plain13.begin() + 8));
  EXPECT_EQ(std::vector<uint8_t>(thirteen.begin() + 8, thirteen.end()),
            std::vector<uint8_t>(plain13.begin() + 8, plain13.end()));
  // Deciphering alone leaves the tail too.
  std::vector<uint8_t> decipherOnly = plain13;
  PacketCipher::Decrypt(decipherOnly, cipher);
  EXPECT_EQ(std::vector<uint8_t>(decipherOnly.begin() + 8, decipherOnly.end()),
            std::vector<uint8_t>(plain13.begin() + 8, plain13.end()));

  std::vector<uint8_t> twoEqual = Hex("41424344454647484142434445464748");
  PacketCipher::Encrypt(twoEqual, cipher);
  EXPECT_EQ(std::vector<uint8_t>(twoEqual.begin(), twoEqual.begin() + 8),
            std::vector<uint8_t>(twoEqual.begin() + 8, twoEqual.end()));

  std::vector<uint8_t> empty;
  PacketCipher::Encrypt(empty, cipher);
  EXPECT_TRUE(empty.empty());
}

TEST(PacketCipher, RoundTripsAnyLength) {
  std::mt19937 rng(5);
  for (size_t len = 0; len < 200; ++len) {
    std::vector<uint8_t> key(16), data(len);
    for (auto& b : key) b = static_cast<uint8_t>(rng());
    for (auto& b : data) b = static_cast<uint8_t>(rng());
    const PacketCipher cipher(key);
    auto work = data;
    PacketCipher::Encrypt(work, cipher);
    EXPECT_EQ(work.size(), data.size());
    PacketCipher::Decrypt(work, cipher);
    EXPECT_EQ(work, data) << len;
  }
}

TEST(PacketCipher, KeyLength) {
  EXPECT_THROW(PacketCipher(std::vector<uint8_t>(15)), net::PacketCipherError);
  EXPECT_THROW(PacketCipher(std::vector<uint8_t>(17)), net::PacketCipherError);
  EXPECT_THROW(PacketCipher(std::vector<uint8_t>{}), std::invalid_argument);
  EXPECT_NO_THROW(PacketCipher(std::vector<uint8_t>(16, 0xFF)));
  EXPECT_THROW(PacketCipher(std::vector<uint8_t>(16), 0), net::PacketCipherError);
  const PacketCipher c(Hex("000000010000000200000003000000FF"));
  EXPECT_EQ(c.KeyWords(), (std::array<uint32_t, 4>{1, 2, 3, 0xFF}));
  EXPECT_EQ(c.ScheduleA()[0], 1u);  // sum 0 + k[0]
  EXPECT_EQ(c.ScheduleB().size(), 8u);
}

TEST(BigEndianBytes, ReadsAndWritesWithinBounds) {
  std::vector<uint8_t> b = {0x12, 0x34, 0x56, 0x78, 0x9A};
  EXPECT_EQ(BigEndianBytes::ReadUInt32(b, 0), 0x12345678u);
  EXPECT_EQ(BigEndianBytes::ReadUInt32(b, 1), 0x3456789Au);
  EXPECT_THROW(BigEndianBytes::ReadUInt32(b, 2), net::ByteIndexError);
  EXPECT_THROW(BigEndianBytes::ReadUInt32(b, 100), std::out_of_range);
  BigEndianBytes::WriteUInt32(0xA1B2C3D4u, b, 1);
  EXPECT_EQ(b, (std::vector<uint8_t>{0x12, 0xA1, 0xB2, 0xC3, 0xD4}));
  // The bytes before the end are written, then the error.
  EXPECT_THROW(BigEndianBytes::WriteUInt32(0x01020304u, b, 3), net::ByteIndexError);
  EXPECT_EQ(b, (std::vector<uint8_t>{0x12, 0xA1, 0xB2, 0x01, 0x02}));
}

}  // namespace
