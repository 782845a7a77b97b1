#pragma once
// The bytes a session buffer holds, for in-memory session tests; the sample
// bytes themselves come from common/WavBytes.h.

#include <cstdint>
#include <vector>

#include "common/WavBytes.h"
#include "session/SessionModel.h"

namespace km::test {

inline Bytes contents(const SessionModel& m) {
  const uint8_t* p = m.dataalsmemoryblock->data();
  return Bytes(p, p + m.bufferSize());
}

}  // namespace km::test
