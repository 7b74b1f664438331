#include "net/RandomSource.h"

#include <sys/random.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <system_error>

namespace net {

double RandomSource::NextDouble() {
  uint8_t b[8];
  Fill(b);
  uint64_t v = 0;
  for (uint8_t x : b) v = (v << 8) | x;
  return static_cast<double>(v >> 11) * 0x1.0p-53;
}

void SystemRandomSource::Fill(std::span<uint8_t> out) {
  size_t done = 0;
  while (done < out.size()) {
    ssize_t n = getrandom(out.data() + done, out.size() - done, 0);
    if (n < 0) {
      if (errno == EINTR) continue;
      throw std::system_error(errno, std::generic_category(), "getrandom");
    }
    done += static_cast<size_t>(n);
  }
}

PseudoRandomSource::PseudoRandomSource()
    : engine_(static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count())) {}

void PseudoRandomSource::Fill(std::span<uint8_t> out) {
  size_t i = 0;
  while (i < out.size()) {
    uint64_t v = engine_();
    for (int k = 0; k < 8 && i < out.size(); ++k, ++i) {
      out[i] = static_cast<uint8_t>(v);
      v >>= 8;
    }
  }
}

double PseudoRandomSource::NextDouble() {
  return static_cast<double>(engine_() >> 11) * 0x1.0p-53;
}

}  // namespace net
