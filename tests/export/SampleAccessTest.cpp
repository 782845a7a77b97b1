// Reading and storing single samples of the session buffer.

#include <gtest/gtest.h>

#include "ExportFixtures.h"
#include "export/SampleAccess.h"

namespace km {
namespace {

using test::Bytes;

// Each case is stored at byte offset 2 twice, once through datablock_write and once through
// datablock_writeptr, and the raw bytes are compared before the value is read back. The 0x5A
// filling makes a store that did nothing show up.
TEST(SampleAccess, StoresAndReadsEachWidth) {
  struct Case {
    int64_t bits;
    int64_t value;
    Bytes stored;
  };
  // Samples of 16 and 24 bits lie low byte first in two's complement, so -2 becomes FE FF. Those
  // of 8 bits are unsigned around 128: -128 is stored as 0, 127 as 255.
  const std::vector<Case> cases = {
      {24, 0, {0x00, 0x00, 0x00}},
      {24, -1, {0xFF, 0xFF, 0xFF}},
      {24, 8388607, {0xFF, 0xFF, 0x7F}},
      {24, -8388608, {0x00, 0x00, 0x80}},
      {24, 1, {0x01, 0x00, 0x00}},
      {16, 32767, {0xFF, 0x7F}},
      {16, -32768, {0x00, 0x80}},
      {16, -2, {0xFE, 0xFF}},
      {8, 0, {128}},
      {8, -128, {0}},
      {8, 127, {255}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.bits) + " bit " + std::to_string(c.value));
    SessionModel m = test::makeSession(c.bits, 1, Bytes(8, 0x5A));
    datablock_write(m, 2, c.value);
    // The position counts bytes, not samples, and need not be a multiple of the sample width: 2 is
    // none for 24 bits.
    EXPECT_EQ(Bytes(m.dataalsmemoryblock->data() + 2, m.dataalsmemoryblock->data() + 2 + c.stored.size()), c.stored);
    EXPECT_EQ(datablock_read(m, 2), c.value);
    EXPECT_EQ(datablock_readptr(m, 2), c.value);

    // A fresh buffer, so that the bytes found can only come from the pointer store.
    SessionModel p = test::makeSession(c.bits, 1, Bytes(8, 0x5A));
    datablock_writeptr(p, 2, c.value);
    EXPECT_EQ(Bytes(p.dataalsmemoryblock->data() + 2, p.dataalsmemoryblock->data() + 2 + c.stored.size()), c.stored);
    if (c.bits == 8) {
      EXPECT_EQ(datablock_readptr8(p, 2), c.value);
    }
    if (c.bits == 24) {
      EXPECT_EQ(datablock_readptr24(p, 2), c.value);
    }
  }
}

// The session has 16 bits, yet three bytes go to 0..2 and one to 4 (-1 + 128 = 127). Bytes 3 and 5
// stay 0.
TEST(SampleAccess, FixedWidthStoresIgnoreTheBitDepth) {
  SessionModel m = test::makeSession(16, 1, Bytes(6, 0));
  datablock_writeptr24(m, 0, -2);
  datablock_writeptr8(m, 4, -1);
  EXPECT_EQ(Bytes(m.dataalsmemoryblock->data(), m.dataalsmemoryblock->data() + 6),
            (Bytes{0xFE, 0xFF, 0xFF, 0, 127, 0}));
}

TEST(SampleAccess, OutOfRangeValuesKeepTheirLowBits) {
  SessionModel m = test::makeSession(24, 1, Bytes(3, 0));
  datablock_write(m, 0, 8388608);  // reads back as -8388608
  EXPECT_EQ(datablock_read(m, 0), -8388608);
  // This is -2^24, whose low 24 bits are all zero.
  datablock_write(m, 0, -16777216);
  EXPECT_EQ(datablock_read(m, 0), 0);
  SessionModel s = test::makeSession(16, 1, Bytes(2, 0));
  // 65537 is 0x10001, so 16 bits keep just the 1.
  datablock_write(s, 0, 65537);
  EXPECT_EQ(datablock_read(s, 0), 1);
}

TEST(SampleAccess, NeverTouchesBytesOutsideTheBuffer) {
  SessionModel m = test::makeSession(24, 1, Bytes(4, 0x11));
  EXPECT_EQ(datablock_read(m, 2), 0);  // would need bytes 2..4
  EXPECT_EQ(datablock_read(m, -1), 0);
  datablock_write(m, 2, 5);
  // Offset 3 lies inside the four bytes, but the sample would need 3..5. A store that does not fit
  // whole writes none of its bytes.
  datablock_writeptr(m, 3, 5);
  datablock_writeptr24(m, 4, 5);
  datablock_writeptr8(m, -1, 5);
  EXPECT_EQ(Bytes(m.dataalsmemoryblock->data(), m.dataalsmemoryblock->data() + 4), Bytes(4, 0x11));

  // A raw view left over from an earlier buffer is not followed.
  m.dataalsmemoryblock = std::make_unique<ByteBuffer>(4);  // the raw view still shows the old one
  // Following the old view could read freed memory. Its 0x11 bytes would also give 0x111111
  // instead of 0.
  EXPECT_EQ(datablock_readptr(m, 0), 0);
  datablock_writeptr(m, 0, 7);
  EXPECT_EQ(datablock_read(m, 0), 0);

  SessionModel none;
  // With a supported depth set, the missing buffer alone is what makes these calls do nothing.
  none.BitDepth = 16;
  EXPECT_EQ(datablock_read(none, 0), 0);
  datablock_write(none, 0, 1);
  datablock_writeptr(none, 0, 1);
  // No buffer was made for the stores, and none reads back.
  EXPECT_FALSE(none.hasBuffer());
  EXPECT_EQ(none.dataalsmemoryblockpointer, nullptr);
  EXPECT_EQ(datablock_read(none, 0), 0);
  EXPECT_EQ(datablock_readptr(none, 0), 0);
}

TEST(SampleAccess, OtherBitDepthsReadZeroAndStoreNothing) {
  // The 0x33 filling shows that the zeros read below do not come from the buffer.
  SessionModel m = test::makeSession(12, 1, Bytes(4, 0x33));
  EXPECT_EQ(datablock_read(m, 0), 0);
  EXPECT_EQ(datablock_readptr(m, 0), 0);
  datablock_write(m, 0, 1);
  datablock_writeptr(m, 0, 1);
  EXPECT_EQ(Bytes(m.dataalsmemoryblock->data(), m.dataalsmemoryblock->data() + 4), Bytes(4, 0x33));
  EXPECT_FALSE(Einlesen_FuellePufferBAK("/anything.wav"));
}

}  // namespace
}  // namespace km
