#include "platform/Failure.h"
#include "platform/Locale.h"
#include "platform/Text.h"

#include <gtest/gtest.h>

using namespace platform;

TEST(Text, Utf16RoundTripKeepsLoneSurrogates) {
    const std::u16string texts[] = {u"plain", u"Tür", u"\U0001F600 smile", std::u16string(1, char16_t(0xD800)) + u"x",
                                    u"end" + std::u16string(1, char16_t(0xDC01))};
    for (const auto& t : texts) EXPECT_EQ(ToUtf16(ToUtf8(t)), t);
}

TEST(Text, CharactersNotBytes) {
    EXPECT_EQ(CharCount("Tür.sym"), 7);
    EXPECT_EQ(LastChars("Tür.SYM", 4), ".SYM");
    EXPECT_EQ(LastChars("ab", 4), "ab");
    EXPECT_EQ(CharSlice("Grüße", 2, 2), "üß");
    EXPECT_EQ(ToLower("DOOR.SYM ÄÖÜ"), "door.sym äöü");
    EXPECT_TRUE(EqualsIgnoreCase("Width", "WIDTH"));
}

TEST(Rounding, HalvesGoToEven) {
    struct Case {
        double in;
        std::int32_t out;
    } cases[] = {{2.5, 2}, {3.5, 4}, {-2.5, -2}, {-3.5, -4}, {12.7, 13}, {-120, -120}, {0.49999, 0}};
    for (auto c : cases) EXPECT_EQ(RoundToInt32(c.in), c.out) << c.in;
    EXPECT_THROW(RoundToInt32(2147483647.5), Failure);
    EXPECT_EQ(RoundToInt32(2147483646.5), 2147483646);
    EXPECT_THROW(RoundToInt16(32767.6), Failure);
}
