// The store's names followed through the session's own calls: an entry only
// saves a look-up, the host seeing the same calls; names that fall unknown
// still answer for the moment they fell, until the store is read again.
#include "ground/StoreNames.h"
#include "host/StandIn.h"

#include <gtest/gtest.h>

#include <sstream>
#include <vector>

namespace {

using command::Variant;

class StoreNamesTest : public testing::Test {
protected:
    StoreNamesTest()
        : standIn(host::ParseDocument(R"({"attributes": [{"name": "A", "type": 3, "value": 1},
                                                         {"name": "B", "type": 3, "value": 2},
                                                         {"name": "A", "type": 3, "value": 3}]})",
                                      "t.sym"),
                  counter, log, {}) {
        store = standIn.NewAttributeSet();
        store->AttachDocument(standIn.Application()->ActiveDocument());
        names.Ensure(*store);
    }
    std::string Stored() {
        std::string text;
        for (const auto& a : standIn.Document().attributes) text += a.name;
        return text;
    }
    std::string Followed() const {
        std::string text;
        names.ForEach([&](std::size_t, const std::string& name) { text += name; });
        return text;
    }

    std::ostringstream out;
    session::SessionLog log{&out};
    host::CallCounter counter;
    host::StandIn standIn;
    command::Ref<command::AttributeSet> store;
    command::StoreNames names;
};

TEST_F(StoreNamesTest, AnEntryFollowsItsNameThroughAddAndRemove) {
    const command::StoreNames::Entry c = names.Enter("C");
    EXPECT_EQ(names.Held(c), 0);
    EXPECT_EQ(names.Find("C").number, c.number);
    const long calls = counter.Count();
    names.Add(*store, "C", Variant::I4(4), c);
    EXPECT_EQ(names.Held(c), 1);
    const command::StoreNames::Entry b = names.Find("B");
    names.Remove(*store, "B", b);
    EXPECT_EQ(names.Held(b), 0);
    EXPECT_EQ(counter.Count() - calls, 2);  // the Add and the Remove, nothing read
    EXPECT_TRUE(names.Known());
    EXPECT_EQ(Stored(), "AAC");
    EXPECT_EQ(Followed(), "AAC");
}

TEST_F(StoreNamesTest, NamesThatFallUnknownAnswerForThatMomentUntilReadAgain) {
    const command::StoreNames::Entry a = names.Find("A");
    names.Remove(*store, "A", a);  // held twice: which one went is the host's
    EXPECT_FALSE(names.Known());
    EXPECT_EQ(names.Find("A").number, a.number);
    EXPECT_EQ(names.Held(a), 2);
    EXPECT_EQ(Stored(), "BA");

    names.Ensure(*store);
    EXPECT_EQ(Followed(), "BA");
    EXPECT_THROW(names.Held(a), base::Failure);  // an entry of the earlier reading
    EXPECT_EQ(names.Held(names.Find("A")), 1);
    names.Add(*store, "A", Variant::I4(5), a);  // taken by name: held once already
    EXPECT_FALSE(names.Known());
    EXPECT_EQ(Stored(), "BAA");
}

TEST_F(StoreNamesTest, AFailedCallForgetsTheNames) {
    counter.SetFailAtMember("AttributeSet.Add", 1, base::kEFail);
    const command::StoreNames::Entry c = names.Enter("C");
    EXPECT_THROW(names.Add(*store, "C", Variant::I4(4), c), base::Failure);
    EXPECT_FALSE(names.Known());
    EXPECT_EQ(names.CountOf("A"), 0);
    EXPECT_THROW(names.Held(c), base::Failure);
    names.Ensure(*store);
    EXPECT_EQ(Followed(), Stored());
}

// A slot is its attribute's: removing the first A by its slot leaves the
// other one the A that a removal by name takes.
TEST_F(StoreNamesTest, ASlotStaysItsAttributesThroughRemovals) {
    std::vector<std::size_t> slots;
    names.ForEach([&](std::size_t slot, const std::string&) { slots.push_back(slot); });
    names.RemoveSlot(*store, slots[1]);
    names.RemoveSlot(*store, slots[0]);
    EXPECT_TRUE(names.Known());
    EXPECT_EQ(names.CountOf("A"), 1);
    EXPECT_EQ(standIn.Document().attributes.at(0).value, Variant::I4(3));
    names.Remove(*store, "A");
    EXPECT_TRUE(names.Known());
    EXPECT_EQ(Stored(), "");
    EXPECT_EQ(Followed(), "");
}

}  // namespace
