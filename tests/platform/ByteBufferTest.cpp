/*
 * Exercises a bounds-checked byte buffer: zeroed allocation, typed access in either byte order,
 * resizing, moving, and giving large blocks back. The small tests put known bytes in through
 * store() or a typed setter and read them back, so a slip in offset or byte order shows as a wrong
 * number. Bad offsets and negative sizes must throw BufferRangeError. The last test keeps several
 * large buffers alive around a worker pool that already holds an error.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <stdexcept>

#include "platform/ByteBuffer.h"
#include "platform/WorkerPool.h"

using km::ByteBuffer;
using km::ByteOrder;

TEST(ByteBuffer, NewBufferIsZeroedAndSized) {
  ByteBuffer b(1000);
  ASSERT_EQ(b.size(), 1000);
  for (int64_t i = 0; i < b.size(); ++i) ASSERT_EQ(b.u8(i), 0);
  ByteBuffer empty(0);
  EXPECT_EQ(empty.size(), 0);
  EXPECT_THROW(empty.u8(0), km::BufferRangeError);
}

TEST(ByteBuffer, TypedReadsInBothByteOrders) {
  ByteBuffer b(4);
  // 0x82 and 0xFF have the top bit set, 0x01 and 0x7F do not, so the sign of a signed read depends
  // on which byte ends up highest.
  const uint8_t bytes[] = {0x01, 0x82, 0xFF, 0x7F};
  b.store(0, bytes, 4);
  EXPECT_EQ(b.u16(0, ByteOrder::Little), 0x8201);
  EXPECT_EQ(b.u16(0, ByteOrder::Big), 0x0182);
  EXPECT_EQ(b.i16(1, ByteOrder::Little), int16_t(0xFF82));
  EXPECT_EQ(b.u32(0, ByteOrder::Little), 0x7FFF8201u);
  EXPECT_EQ(b.u32(0, ByteOrder::Big), 0x0182FF7Fu);
  // 24-bit: 0xFF8201 little-endian is negative, 0x0182FF big-endian positive.
  EXPECT_EQ(b.i24(0, ByteOrder::Little), 0xFF8201 - 0x1000000);
  EXPECT_EQ(b.i24(0, ByteOrder::Big), 0x0182FF);
  EXPECT_EQ(b.i24(1, ByteOrder::Big), int32_t(0x82FF7F) - 0x1000000);
}

TEST(ByteBuffer, StoresRoundTripInBothOrders) {
  struct Case {
    int32_t v24;
    uint16_t v16;
    uint32_t v32;
  };
  const Case cases[] = {
      {0, 0, 0}, {-8388608, 0x8000, 0x80000000u}, {8388607, 0x7FFF, 0xFFFFFFFFu}, {-1, 1, 0x01020304u}};
  for (ByteOrder order : {ByteOrder::Little, ByteOrder::Big}) {
    for (const auto& c : cases) {
      // The 9 bytes are exactly 3 + 2 + 4: the fields lie back to back at 0, 3 and 5, the last two
      // at odd offsets.
      ByteBuffer b(9);
      b.setI24(0, c.v24, order);
      b.setU16(3, c.v16, order);
      b.setU32(5, c.v32, order);
      EXPECT_EQ(b.i24(0, order), c.v24);
      EXPECT_EQ(b.u16(3, order), c.v16);
      EXPECT_EQ(b.u32(5, order), c.v32);
    }
  }
  ByteBuffer b(4);
  // A round trip would also pass if setter and getter shared the same wrong order, so the raw
  // bytes are checked here.
  b.setU32(0, 0x01020304u, ByteOrder::Big);
  EXPECT_EQ(b.u8(0), 1);
  EXPECT_EQ(b.u8(3), 4);
}

TEST(ByteBuffer, ResizeKeepsLeadingBytesAndZeroesNewOnes) {
  ByteBuffer b(3);
  const uint8_t bytes[] = {9, 8, 7};
  b.store(0, bytes, 3);
  b.resize(2);
  ASSERT_EQ(b.size(), 2);
  EXPECT_EQ(b.u8(0), 9);
  EXPECT_EQ(b.u8(1), 8);
  EXPECT_THROW(b.u8(2), km::BufferRangeError);
  // Byte 2 held 7 before the shrink; growing again must show 0 there, not the old value.
  b.resize(6);
  ASSERT_EQ(b.size(), 6);
  EXPECT_EQ(b.u8(1), 8);
  for (int i = 2; i < 6; ++i) EXPECT_EQ(b.u8(i), 0) << i;
  b.resize(0);
  EXPECT_EQ(b.size(), 0);
  EXPECT_EQ(b.data(), nullptr);
}

TEST(ByteBuffer, ReadsAtTheLastValidOffsetAndRefusesPastTheEnd) {
  ByteBuffer b(8);
  // The last valid offset is the size minus the width: 7, 6, 5 and 4 for 1, 2, 3 and 4 bytes.
  EXPECT_NO_THROW(b.u8(7));
  EXPECT_NO_THROW(b.u16(6));
  EXPECT_NO_THROW(b.i24(5));
  EXPECT_NO_THROW(b.u32(4));
  EXPECT_THROW(b.u8(8), km::BufferRangeError);
  EXPECT_THROW(b.u16(7), km::BufferRangeError);
  EXPECT_THROW(b.i24(6), km::BufferRangeError);
  EXPECT_THROW(b.u32(5), km::BufferRangeError);
  EXPECT_THROW(b.u8(-1), km::BufferRangeError);
  EXPECT_THROW(b.setU32(5, 1), km::BufferRangeError);
  const uint8_t two[2] = {1, 2};
  EXPECT_THROW(b.store(7, two, 2), km::BufferRangeError);
  EXPECT_NO_THROW(b.store(6, two, 2));
  // An offset near the top of the 64-bit range must not wrap around.
  EXPECT_THROW(b.u32(INT64_MAX - 1), km::BufferRangeError);
  // Here the length is the huge part: 4 + INT64_MAX does not fit in int64_t.
  EXPECT_FALSE(b.contains(4, INT64_MAX));
}

TEST(ByteBuffer, MoveLeavesSourceEmpty) {
  ByteBuffer a(16);
  a.setU8(15, 42);
  ByteBuffer b(std::move(a));
  EXPECT_EQ(a.size(), 0);
  EXPECT_EQ(b.u8(15), 42);
}

TEST(ByteBuffer, ImpossibleSizeIsRefused) {
  EXPECT_THROW(ByteBuffer(-1), km::BufferRangeError);
  EXPECT_THROW(ByteBuffer(INT64_MAX), std::bad_alloc);
}

// A large buffer goes by itself on one thread, or through release() with a
// pool's workers; either way the buffers beside it, and a new one in the same
// place, are untouched, and an error the pool holds stays for wait().
TEST(ByteBufferParallel, ReleasingALargeBufferLeavesTheOthersIntact) {
  const int64_t large = (int64_t(80) << 20) + 12345;
  auto fill = [](ByteBuffer& b, uint8_t v) { std::memset(b.data(), v, static_cast<size_t>(b.size())); };
  // Samples both ends and the middle only; the buffer needs at least 2 bytes, or size() - 2 is out
  // of range.
  auto holds = [](const ByteBuffer& b, uint8_t v) {
    for (int64_t at : {int64_t(0), int64_t(1), b.size() / 2, b.size() - 2, b.size() - 1})
      if (b.u8(at) != v) return false;
    return true;
  };
  for (int threads : {1, 3}) {
    SCOPED_TRACE(threads);
    km::WorkerPool pool(threads);
    // This error must survive a.release() and come out only at the wait() below.
    pool.run([] { throw std::runtime_error("an earlier task"); });
    ByteBuffer a(large), b(large);
    fill(a, 0xA5);
    fill(b, 0x5A);
    a.release(pool);
    EXPECT_EQ(a.size(), 0);
    EXPECT_EQ(a.data(), nullptr);
    EXPECT_TRUE(holds(b, 0x5A));
    EXPECT_THROW(pool.wait(), std::runtime_error);
    b.resize(0);
    {
      ByteBuffer c(large);
      fill(c, 0x11);
      c = ByteBuffer(large + 1);  // the old block goes, the new one is zero
      EXPECT_TRUE(holds(c, 0x00));
    }
    // Blocks of this size were freed holding 0x5A and 0x11; a reused one must still read as zero.
    ByteBuffer d(large);
    EXPECT_TRUE(holds(d, 0x00));
    fill(d, 0x33);
    d.release(pool);
    ByteBuffer e(large);
    EXPECT_TRUE(holds(e, 0x00));
  }
}
