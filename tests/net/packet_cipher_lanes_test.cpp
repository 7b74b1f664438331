// Every block engine of the packet cipher (one block at a time, SSE2, AVX2 where the processor has
// it) gives the bytes of a plain one-block XTEA-8 loop, at every length around the engines' run
// sizes, at unaligned addresses, and leaves the tail alone.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "net/PacketCipher.h"
#include "net/PacketCipherLanes.h"

namespace {

using net::CipherLanes;
using net::PacketCipher;

std::string Name(CipherLanes lanes) {
  switch (lanes) {
    case CipherLanes::Scalar: return "Scalar";
    case CipherLanes::Sse2: return "Sse2";
    case CipherLanes::Avx2: return "Avx2";
  }
  return "?";
}

// The published algorithm, written out on its own: key words and block halves big-endian.
void ReferenceEncrypt(std::vector<uint8_t>& data, const std::vector<uint8_t>& key, int cycles) {
  auto be = [](const uint8_t* p) {
    return uint32_t{p[0]} << 24 | uint32_t{p[1]} << 16 | uint32_t{p[2]} << 8 | uint32_t{p[3]};
  };
  uint32_t k[4];
  for (int i = 0; i < 4; ++i) k[i] = be(&key[4 * i]);
  for (size_t at = 0; at + 8 <= data.size(); at += 8) {
    uint32_t v0 = be(&data[at]), v1 = be(&data[at + 4]), sum = 0;
    for (int i = 0; i < cycles; ++i) {
      v0 += (((v1 << 4) ^ (v1 >> 5)) + v1) ^ (sum + k[sum & 3]);
      sum += 0x9E3779B9u;
      v1 += (((v0 << 4) ^ (v0 >> 5)) + v0) ^ (sum + k[(sum >> 11) & 3]);
    }
    for (int b = 0; b < 4; ++b) {
      data[at + b] = static_cast<uint8_t>(v0 >> (24 - 8 * b));
      data[at + 4 + b] = static_cast<uint8_t>(v1 >> (24 - 8 * b));
    }
  }
}

class CipherLanesTest : public testing::TestWithParam<CipherLanes> {};

TEST_P(CipherLanesTest, MatchesTheOneBlockLoopAtEveryLengthAndOffset) {
  std::mt19937 rng(77);
  std::vector<uint8_t> key(16);
  for (auto& b : key) b = static_cast<uint8_t>(rng());
  const PacketCipher cipher(key);
  const net::CipherRounds rounds{cipher.ScheduleA().data(), cipher.ScheduleB().data(), cipher.CycleCount()};
  std::vector<size_t> lengths;
  for (size_t n = 0; n <= 300; ++n) lengths.push_back(n);
  for (size_t n : {1023u, 1024u, 1031u, 60000u, 60003u, 60007u}) lengths.push_back(n);
  for (size_t len : lengths) {
    for (size_t offset : {0u, 1u, 3u}) {
      std::vector<uint8_t> buffer(len + offset + 5);
      for (auto& b : buffer) b = static_cast<uint8_t>(rng());
      const auto original = buffer;
      std::vector<uint8_t> want(buffer.begin() + static_cast<long>(offset),
                                buffer.begin() + static_cast<long>(offset + len));
      ReferenceEncrypt(want, key, PacketCipher::Cycles);

      std::span<uint8_t> body(buffer.data() + offset, len);
      net::EncryptBlocks(GetParam(), body, rounds);
      ASSERT_EQ(std::vector<uint8_t>(body.begin(), body.end()), want)
          << Name(GetParam()) << " length " << len << " offset " << offset;
      // Nothing outside the body moved.
      ASSERT_TRUE(std::equal(buffer.begin(), buffer.begin() + static_cast<long>(offset), original.begin()));
      ASSERT_TRUE(std::equal(buffer.begin() + static_cast<long>(offset + len), buffer.end(),
                             original.begin() + static_cast<long>(offset + len)));
      net::DecryptBlocks(GetParam(), body, rounds);
      ASSERT_EQ(buffer, original) << Name(GetParam()) << " length " << len << " offset " << offset;
    }
  }
}

TEST_P(CipherLanesTest, DecryptsWhatAnotherEngineEncrypted) {
  std::vector<uint8_t> key(16, 0xA5);
  const PacketCipher cipher(key);
  const net::CipherRounds rounds{cipher.ScheduleA().data(), cipher.ScheduleB().data(), cipher.CycleCount()};
  std::vector<uint8_t> data(60000);
  for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<uint8_t>(i * 7 + 1);
  auto work = data;
  net::EncryptBlocks(CipherLanes::Scalar, work, rounds);
  net::DecryptBlocks(GetParam(), work, rounds);
  EXPECT_EQ(work, data);
  net::EncryptBlocks(GetParam(), work, rounds);
  net::DecryptBlocks(CipherLanes::Scalar, work, rounds);
  EXPECT_EQ(work, data);
}

INSTANTIATE_TEST_SUITE_P(Engines, CipherLanesTest, testing::ValuesIn(net::AvailableCipherLanes()),
                         [](const auto& info) { return Name(info.param); });

TEST(CipherLanes, TheBestEngineIsAvailable) {
  const auto all = net::AvailableCipherLanes();
  EXPECT_NE(std::find(all.begin(), all.end(), net::BestCipherLanes()), all.end());
  EXPECT_EQ(all.front(), CipherLanes::Scalar);
}

}  // namespace
