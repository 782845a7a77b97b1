#pragma once
// Little-endian sample bytes for in-memory session tests, and the bytes a
// session buffer holds.

#include <cstdint>
#include <initializer_list>
#include <vector>

#include "session/SessionModel.h"

namespace km::test {

using Bytes = std::vector<uint8_t>;

inline Bytes contents(const SessionModel& m) {
  const uint8_t* p = m.dataalsmemoryblock->data();
  return Bytes(p, p + m.bufferSize());
}

inline Bytes le16s(std::initializer_list<int> values) {
  Bytes b;
  for (int v : values) {
    b.push_back(uint8_t(v));
    b.push_back(uint8_t(unsigned(v) >> 8));
  }
  return b;
}

inline Bytes le24s(std::initializer_list<int> values) {
  Bytes b;
  for (int v : values) {
    b.push_back(uint8_t(v));
    b.push_back(uint8_t(unsigned(v) >> 8));
    b.push_back(uint8_t(unsigned(v) >> 16));
  }
  return b;
}

}  // namespace km::test
