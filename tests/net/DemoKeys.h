#pragma once
// The demo game's RSA key set (the primes in demo/settings.json), read once, for tests that speak
// to the test game server the way the demo would.
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>

#include "net/RsaKeySet.h"

namespace nettest {

inline const net::RsaKeySet& DemoKeys() {
  static const net::RsaKeySet keys = [] {
    std::ifstream in(std::string(REELHOST_SOURCE_DIR) + "/demo/settings.json");
    const auto j = nlohmann::json::parse(in);
    return net::RsaKeySet::FromHex(j.at("rsaPrimeP").get<std::string>(), j.at("rsaPrimeQ").get<std::string>());
  }();
  return keys;
}

}  // namespace nettest
