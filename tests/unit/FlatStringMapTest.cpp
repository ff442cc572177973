/*
 * Checks base::FlatStringMap from three sides. A randomless mirror test sends each insertion to
 * the table and to a std::map and compares the two answers, then tries absent keys, operator[] and
 * clear. A second test collects the number given to each entry while the table grows, then looks
 * every key up again by number and with right and wrong guesses. The last asks a table that has
 * never held anything.
 */
#include "base/FlatStringMap.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace {

// The table against std::map over the same insertions: keys short and long
// (past the in-place length), empty, alike but for one character, repeated,
// and enough of them to grow the table several times from no reservation.
TEST(FlatStringMapTest, AgreesWithAnOrderedMapOverManyInsertions) {
    const struct {
        const char* label;
        std::size_t reserved;
    } cases[] = {{"no reservation", 0}, {"reserved for all", 5000}, {"reserved for a few", 3}};
    for (const auto& c : cases) {
        base::FlatStringMap<int> table;
        std::map<std::string, int> expected;
        // Growing is exercised from 0 and from 3. The 5000 is more than the 3751 distinct keys
        // inserted below: 3000 short, 700 long, 50 with an underscore and the empty one.
        table.reserve(c.reserved);
        // Both containers keep the first value given for a key, so a repeat must report made as
        // false and still hand back the old value.
        auto insert = [&](const std::string& key, int value) {
            const auto [held, made] = table.try_emplace(key, value);
            const auto [at, madeThere] = expected.try_emplace(key, value);
            EXPECT_EQ(made, madeThere) << c.label << ": " << key;
            EXPECT_EQ(*held, at->second) << c.label << ": " << key;
        };
        insert("", 7);
        for (int i = 0; i < 3000; ++i) {
            insert("Attr" + std::to_string(i), i);
            // Key 0 is first stored with 0; when i is 700 the same key comes again with -700 and
            // is refused.
            insert("a rather longer attribute name, " + std::to_string(i % 700), -i);
            insert("_" + std::to_string(i % 50), i);
        }
        insert("", 8);
        EXPECT_EQ(table.size(), expected.size()) << c.label;
        for (const auto& [key, value] : expected) {
            const int* held = table.find(key);
            ASSERT_NE(held, nullptr) << c.label << ": " << key;
            EXPECT_EQ(*held, value) << c.label << ": " << key;
        }
        for (const char* absent : {"Attr3000", "Attr-1", "attr1", "Attr1 ", "_50", "a rather longer attribute name, 700"})
            EXPECT_FALSE(table.contains(absent)) << c.label << ": " << absent;

        // Attr5 held 5, so this makes 6; the next line relies on operator[] creating a missing
        // key.
        ++table["Attr5"];
        table["new"] = 3;
        EXPECT_EQ(*table.find("Attr5"), 6) << c.label;
        EXPECT_EQ(*table.find("new"), 3) << c.label;

        table.clear();
        EXPECT_TRUE(table.empty()) << c.label;
        EXPECT_FALSE(table.contains("Attr5")) << c.label;
        EXPECT_FALSE(table.contains("")) << c.label;
        // The key was held before clear, so an insertion reported as new shows that no old entry
        // is still found.
        EXPECT_TRUE(table.try_emplace("Attr5", 1).second) << c.label;
        EXPECT_EQ(table.size(), 1u) << c.label;
    }
}

// An entry's number names it while the table grows, and a guess of the
// number, right or wrong, only saves a look-up.
TEST(FlatStringMapTest, EntryNumbersHoldAcrossGrowthAndAGuessChangesNoAnswer) {
    base::FlatStringMap<int> table;
    std::vector<std::size_t> numbers;
    for (int i = 0; i < 3000; ++i) {
        const std::string key = (i % 3 ? "Attr" : "a rather longer attribute name, ") + std::to_string(i);
        // The guess is the number after the last one given, which is right as long as numbers run
        // on without gaps.
        const auto [number, made] = table.try_emplace_number(key, i, numbers.empty() ? 0 : numbers.back() + 1);
        ASSERT_TRUE(made) << key;
        numbers.push_back(number);
    }
    for (int i = 0; i < 3000; ++i) {
        const std::string key = (i % 3 ? "Attr" : "a rather longer attribute name, ") + std::to_string(i);
        const std::size_t number = numbers[static_cast<std::size_t>(i)];
        EXPECT_EQ(table.key_at(number), key);
        EXPECT_EQ(table.value_at(number), i);
        EXPECT_EQ(table.number_of(key), number);
        for (const std::size_t guess : {number, number + 1, std::size_t{0}, table.npos})
            EXPECT_EQ(table.number_of(key, guess), number) << key << " guessed at " << guess;
        EXPECT_EQ(table.try_emplace_number(key, -1, number), std::make_pair(number, false));
        EXPECT_EQ(table.try_emplace_number(key, -1, number + 1), std::make_pair(number, false));
    }
    EXPECT_EQ(table.number_of("Attr3000", 0), table.npos);
    // The wrong guess of 0 names another key's entry; the new key still gets 3000, the next after
    // 0 to 2999.
    EXPECT_EQ(table.try_emplace_number("Attr3000", 5, 0), std::make_pair(std::size_t{3000}, true));
    EXPECT_EQ(table.size(), 3001u);
}

TEST(FlatStringMapTest, AnEmptyTableFindsNothing) {
    const base::FlatStringMap<int> table;
    EXPECT_EQ(table.find(""), nullptr);
    EXPECT_EQ(table.find("x"), nullptr);
    EXPECT_EQ(table.size(), 0u);
}

}  // namespace
