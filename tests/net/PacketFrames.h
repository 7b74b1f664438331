#pragma once
// Packets as they travel on the wire, built by hand for scripted sockets and the test server: the
// default 4-byte header (body length, then packet id, each 16 bits little-endian) and the body.
#include <cstdint>
#include <initializer_list>
#include <vector>

namespace nettest {

// One frame: header, then body.
inline std::vector<uint8_t> Frame(uint16_t id, const std::vector<uint8_t>& body) {
  std::vector<uint8_t> out = {static_cast<uint8_t>(body.size()), static_cast<uint8_t>(body.size() >> 8),
                              static_cast<uint8_t>(id), static_cast<uint8_t>(id >> 8)};
  out.insert(out.end(), body.begin(), body.end());
  return out;
}

// One frame per id, back to back, each with the id's low byte as its one-byte body.
inline std::vector<uint8_t> Frames(std::initializer_list<uint16_t> ids) {
  std::vector<uint8_t> out;
  for (uint16_t id : ids) {
    const auto f = Frame(id, {static_cast<uint8_t>(id)});
    out.insert(out.end(), f.begin(), f.end());
  }
  return out;
}

}  // namespace nettest
