// The chunk cursor: how a walk moves (pad bytes, empty chunks, ids) and how it
// ends (cleanly, at a cut-off header, at a negative size, after a chunk that
// runs past the end), over bytes in memory and with either size byte order.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/WavBytes.h"
#include "session/RiffCursor.h"

namespace km {
namespace {

using test::Bytes;
using test::WavBuilder;

// size is what the chunk's header declares and present is how much of it the bytes really hold;
// they differ for a chunk that runs past the end. header is the offset of the chunk's id.
struct Seen {
  std::string id;
  int64_t header, size, present;
};

std::vector<Seen> walk(const Bytes& bytes, RiffEnd& how, ByteOrder order = ByteOrder::Little) {
  MemorySource source(bytes.data(), static_cast<int64_t>(bytes.size()));
  RiffCursor cursor(source, order);
  std::vector<Seen> seen;
  RiffChunk c;
  while (cursor.next(c)) seen.push_back({std::string(c.id()), c.header, c.size, c.present});
  // Asks once more after the end, so each case also checks that a finished cursor does not start
  // again.
  EXPECT_FALSE(cursor.next(c)) << "an ended walk stays ended";
  how = cursor.ending();
  return seen;
}

bool operator==(const Seen& a, const Seen& b) {
  return a.id == b.id && a.header == b.header && a.size == b.size && a.present == b.present;
}
// googletest finds this through the type's namespace and uses it to print chunks readably when a
// comparison fails.
std::ostream& operator<<(std::ostream& os, const Seen& s) {
  return os << s.id << "@" << s.header << " size " << s.size << " present " << s.present;
}

TEST(RiffCursor, WalksAndEnds) {
  struct Case {
    const char* what;
    Bytes bytes;
    std::vector<Seen> chunks;
    RiffEnd how;
  };
  // Offsets follow from 8 header bytes plus the data padded to an even length: \"abc \" at 12
  // holds 3 bytes and a pad, so the next chunk is at 12 + 8 + 4 = 24, and the empty one there puts
  // the third at 32. Ids come back trimmed and in lower case. In the last row one data byte and
  // its pad byte are both counted as present, because the declared size covers them.
  const std::vector<Case> cases = {
      {"odd chunk, its pad byte, an empty chunk",
       WavBuilder().chunk("abc ", {1, 2, 3}).chunk(" FMT", {}).chunk("data", {4, 5}).finish(),
       {{"abc", 12, 3, 3}, {"fmt", 24, 0, 0}, {"data", 32, 2, 2}},
       RiffEnd::Clean},
      {"no chunks at all", WavBuilder().finish(), {}, RiffEnd::Clean},
      {"the last pad byte missing still ends cleanly",
       [] {
         Bytes b = WavBuilder().chunk("abcd", {1}).finish();
         // Removes the pad byte after the single data byte, so the position after the chunk lies
         // one past the end.
         b.pop_back();
         return b;
       }(),
       {{"abcd", 12, 1, 1}},
       RiffEnd::Clean},
      {"three bytes after the last chunk",
       WavBuilder().chunk("abcd", {1, 2}).raw({'x', 'y', 'z'}).finish(),
       {{"abcd", 12, 2, 2}},
       RiffEnd::CutOffHeader},
      {"seven bytes of a header", WavBuilder().raw({'d', 'a', 't', 'a', 1, 0, 0}).finish(), {}, RiffEnd::CutOffHeader},
      {"a negative size ends the walk before that chunk",
       WavBuilder().chunk("abcd", {}).chunk("junk", {}, 0x80000000).chunk("data", {1, 1}).finish(),
       {{"abcd", 12, 0, 0}},
       RiffEnd::NegativeSize},
      {"a size past the end gives what is there, then ends",
       WavBuilder().chunk("abcd", {}).chunk("LIST", {1, 2}, 100).finish(),
       {{"abcd", 12, 0, 0}, {"list", 20, 100, 2}},
       RiffEnd::Overrun},
      {"the largest size",
       WavBuilder().chunk("data", {1}, 0x7FFFFFFF).finish(),
       {{"data", 12, 0x7FFFFFFF, 2}},
       RiffEnd::Overrun},
  };
  for (const auto& c : cases) {
    // No case expects Walking, so an ending that was never set cannot pass.
    RiffEnd how = RiffEnd::Walking;
    EXPECT_EQ(walk(c.bytes, how), c.chunks) << c.what;
    EXPECT_EQ(how, c.how) << c.what;
  }
}

TEST(RiffCursor, BigEndianSizesForAiff) {
  // clang-format off
  const Bytes form = {'F', 'O', 'R', 'M', 0, 0, 0, 30, 'A', 'I', 'F', 'F',
                      'C', 'O', 'M', 'M', 0, 0, 0, 3, 9, 9, 9, 0,  // odd size, pad byte
                      'S', 'S', 'N', 'D', 0, 0, 0, 2, 7, 7,
                      'J', 'U', 'N', 'K', 0x80, 0, 0, 0};
  // clang-format on
  MemorySource source(form.data(), static_cast<int64_t>(form.size()));
  // Form and type are compared without regard to case, as are the raw ids below.
  EXPECT_TRUE(formIs(source, "form", "aiff"));
  EXPECT_FALSE(formIs(source, "RIFF", "AIFF"));
  RiffCursor cursor(source, ByteOrder::Big);
  RiffChunk c;
  ASSERT_TRUE(cursor.next(c));
  EXPECT_TRUE(c.rawIdIs("comm"));
  // Read low byte first, the same four bytes would give 0x03000000 and the walk would end as an
  // overrun.
  EXPECT_EQ(c.size, 3);
  ASSERT_TRUE(cursor.next(c));
  EXPECT_TRUE(c.rawIdIs("SSND"));
  // 12 + 8 + 3 data bytes + 1 pad byte = 24.
  EXPECT_EQ(c.header, 24);
  // The third chunk's size has its top bit set, which makes it negative, so the chunk is not
  // handed out.
  EXPECT_FALSE(cursor.next(c));
  EXPECT_EQ(cursor.ending(), RiffEnd::NegativeSize);
  EXPECT_TRUE(cursor.endedAtBadHeader());
}

TEST(RiffCursor, MemoryReadsStayInside) {
  const Bytes b = {1, 2, 3, 4};
  MemorySource source(b.data(), 4);
  uint8_t out[4];
  EXPECT_TRUE(source.readAt(0, out, 4));
  // One byte too many, 1 + 4 > 4, fails the read as a whole.
  EXPECT_FALSE(source.readAt(1, out, 4));
  EXPECT_FALSE(source.readAt(-1, out, 1));
  // An empty range right at the end is valid and gives the one-past-the-end pointer; null is kept
  // for ranges that leave the block, such as 2 + 3 > 4 below.
  EXPECT_EQ(source.at(4, 0), b.data() + 4);
  EXPECT_EQ(source.at(2, 3), nullptr);
  MemorySource none(nullptr, 100);
  // A null block counts as empty whatever length was claimed for it.
  EXPECT_EQ(none.length(), 0);
}

}  // namespace
}  // namespace km
