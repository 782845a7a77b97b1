// Version numbers: the examples of how versions have always been compared,
// empty parts, and numbers too long for 64 bits.

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>

#include "update/VersionNumber.h"

namespace km {
namespace {

struct Case {
  const char* text;
  int64_t number;
};

constexpr int64_t kMax = std::numeric_limits<int64_t>::max();

class VersionNumberTest : public ::testing::TestWithParam<Case> {};

TEST_P(VersionNumberTest, Number) {
  EXPECT_EQ(GetIntegerAppVersion(GetParam().text), GetParam().number) << '"' << GetParam().text << '"';
}

INSTANTIATE_TEST_SUITE_P(Examples, VersionNumberTest,
                         ::testing::Values(Case{"", 0}, Case{"1.9.81", 1009081}, Case{"1.9.82", 1009082},
                                           Case{"2.0.0", 2000000}, Case{"1.999.999", 1999999}, Case{"1.10", 1010},
                                           Case{"1.9", 1009}, Case{"v1.9.81", 1009081}, Case{"V1.9.81", 1009081},
                                           Case{"1,9,81", 1009081}, Case{"1 9 81", 1009081}, Case{"#1.9.81!", 1009081},
                                           Case{"1.9.81b", 1009081}, Case{"1.9.81beta", 1009081},
                                           Case{"1.9.81\r\n", 1009081}, Case{"2", 2}, Case{"2.0", 2000},
                                           Case{"10.0", 10000}, Case{"1.9.81.0", 1009081000}, Case{"0.9.81", 9081},
                                           Case{"1.1000", 11000}, Case{"999.999.999.999.999.999", 999999999999999999}));

// Parts that are empty or no plain run of digits read as 0.
INSTANTIATE_TEST_SUITE_P(EmptyAndOddParts, VersionNumberTest,
                         ::testing::Values(Case{"Version 1.9.81", 1009081},  // cleans to .1.9.81
                                           Case{"1.9.81 beta", 1009081000},  // cleans to 1.9.81.
                                           Case{"1..9", 1000009}, Case{".", 0}, Case{"beta", 0}, Case{"final!", 0},
                                           Case{"1.9.81-2", 1009000}, Case{"-5", 0}, Case{"+5", 0},
                                           Case{"1.(9).81", 1000081}, Case{"1.\t9.81", 1000081}, Case{"007", 7},
                                           Case{"0.0.0", 0}));

// Seven groups and more: whatever fits in 64 bits is exact, anything larger
// is the largest number, never a wrapped or negative one.
INSTANTIATE_TEST_SUITE_P(
    LongVersions, VersionNumberTest,
    ::testing::Values(Case{"1.2.3.4.5.6.7", 1002003004005006007}, Case{"9.223.372.036.854.775.807", kMax},
                      Case{"9.223.372.036.854.775.808", kMax}, Case{"999.999.999.999.999.999.999", kMax},
                      Case{"1.2.3.4.5.6.7.8.9.10.11.12", kMax}, Case{"99999999999999999999", kMax},
                      Case{"1.99999999999999999999999", kMax}, Case{"0.0.0.0.0.0.0.0.0.0.0.0.1", 1}));

TEST(VersionOrder, SameNumberOfPartsCompareInVersionOrderOthersNot) {
  EXPECT_LT(GetIntegerAppVersion("1.9.81"), GetIntegerAppVersion("1.9.82"));
  EXPECT_LT(GetIntegerAppVersion("1.9"), GetIntegerAppVersion("1.10"));
  // The kept quirks: a fourth part, or fewer parts, leave version order.
  EXPECT_GT(GetIntegerAppVersion("1.9.81.0"), GetIntegerAppVersion("1.9.82"));
  EXPECT_LT(GetIntegerAppVersion("10.0"), GetIntegerAppVersion("1.9.81"));
  EXPECT_GT(GetIntegerAppVersion("1.1000"), GetIntegerAppVersion("2.0"));
}

}  // namespace
}  // namespace km
