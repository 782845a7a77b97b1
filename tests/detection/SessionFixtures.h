#pragma once
// Sessions made in memory for the detection tests: a SessionModel with the
// given format and bytes, as the reader would leave it.

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "common/SessionFixture.h"

namespace km::test {

// Little-endian sample bytes.
inline void put16(std::vector<uint8_t>& out, int32_t v) {
  out.push_back(static_cast<uint8_t>(v & 0xFF));
  out.push_back(static_cast<uint8_t>((v >> 8) & 0xFF));
}
inline void put24(std::vector<uint8_t>& out, int32_t v) {
  out.push_back(static_cast<uint8_t>(v & 0xFF));
  out.push_back(static_cast<uint8_t>((v >> 8) & 0xFF));
  out.push_back(static_cast<uint8_t>((v >> 16) & 0xFF));
}

}  // namespace km::test
