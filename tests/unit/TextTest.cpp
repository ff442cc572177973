/*
 * Text must survive UTF-8 and back to UTF-16, be counted in characters instead of bytes, and
 * numbers must round halves to even, throwing when the result leaves the integer's range.
 */
#include "base/Failure.h"
#include "platform/Locale.h"
#include "base/Text.h"

#include <gtest/gtest.h>

using namespace platform;

TEST(Text, Utf16RoundTripKeepsLoneSurrogates) {
    const std::u16string texts[] = {u"plain", u"Tür", u"\U0001F600 smile", std::u16string(1, char16_t(0xD800)) + u"x",
                                    u"end" + std::u16string(1, char16_t(0xDC01))};
    for (const auto& t : texts) EXPECT_EQ(base::ToUtf16(base::ToUtf8(t)), t);
}

TEST(Text, CharactersNotBytes) {
    EXPECT_EQ(base::CharCount("Tür.sym"), 7);
    EXPECT_EQ(base::LastChars("Tür.SYM", 4), ".SYM");
    EXPECT_EQ(base::LastChars("ab", 4), "ab");
    EXPECT_EQ(base::CharSlice("Grüße", 2, 2), "üß");
    EXPECT_EQ(base::ToLower("DOOR.SYM ÄÖÜ"), "door.sym äöü");
    EXPECT_TRUE(base::EqualsIgnoreCase("Width", "WIDTH"));
}

TEST(Rounding, HalvesGoToEven) {
    struct Case {
        double in;
        std::int32_t out;
    } cases[] = {{2.5, 2}, {3.5, 4}, {-2.5, -2}, {-3.5, -4}, {12.7, 13}, {-120, -120}, {0.49999, 0}};
    for (auto c : cases) EXPECT_EQ(RoundToInt32(c.in), c.out) << c.in;
    // The half goes to the even 2147483648, one past the 32-bit maximum, so it throws;
    // 2147483646.5 goes down to the even 2147483646 and fits.
    EXPECT_THROW(RoundToInt32(2147483647.5), base::Failure);
    EXPECT_EQ(RoundToInt32(2147483646.5), 2147483646);
    EXPECT_THROW(RoundToInt16(32767.6), base::Failure);
}
