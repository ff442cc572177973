// What the session read: a failed call forgets every part that stands for
// the document, and none of what the rows were read as.
#include "ground/SessionReading.h"
#include "host/StandIn.h"

#include <gtest/gtest.h>

#include <sstream>

namespace {

using command::RowReadings;
using command::SessionReading;
using command::Variant;

TEST(SessionReading, AFailedStoreCallForgetsEveryPartButTheRows) {
    std::ostringstream out;
    session::SessionLog log{&out};
    host::CallCounter counter;
    host::StandIn standIn(host::ParseDocument(R"({"attributes": [{"name": "A", "type": 3, "value": 1}]})", "t.sym"),
                          counter, log, {});
    command::Ref<command::AttributeSet> store = standIn.NewAttributeSet();
    store->AttachDocument(standIn.Application()->ActiveDocument());

    SessionReading reading;
    reading.storeNames.Ensure(*store);
    reading.symbolAttrNames = SessionReading::SetNames{{"S"}, true};
    reading.boundNames = {{nullptr, "Width"}};
    reading.targetsGone = std::vector<bool>{false};
    reading.storedParameters.emplace(1);
    reading.customActions = std::vector<SessionReading::StoredAction>{{"Open", "My.Open"}};
    reading.attributeRows.Set(1, {command::vtR8, 0, 0.1});
    reading.parameterRowKinds = {SessionReading::RowKind::Dimension};

    counter.SetFailAtMember("AttributeSet.Add", 1, base::kEFail);
    EXPECT_THROW(reading.storeNames.Add(*store, "B", Variant::I4(2)), base::Failure);
    EXPECT_FALSE(reading.storeNames.Known());
    EXPECT_FALSE(reading.symbolAttrNames);
    EXPECT_TRUE(reading.boundNames.empty());
    EXPECT_FALSE(reading.targetsGone);
    EXPECT_FALSE(reading.storedParameters);
    EXPECT_FALSE(reading.customActions);
    EXPECT_EQ(reading.attributeRows.At(1).d, 0.1);
    EXPECT_EQ(reading.parameterRowKinds.size(), 1u);
}

// A row's reading follows it as rows are inserted and removed before it.
TEST(SessionReading, RowReadingsFollowTheirRows) {
    RowReadings rows;
    rows.Set(2, {command::vtR8, 0, 2.5});
    rows.Insert(1, {});
    EXPECT_EQ(rows.At(3).d, 2.5);
    EXPECT_EQ(rows.At(2).vt, command::vtEmpty);
    rows.Insert(3, {command::vtI4, 7, 0});
    EXPECT_EQ(rows.At(3).i, 7);
    EXPECT_EQ(rows.At(4).d, 2.5);
    rows.Remove(1);
    rows.Remove(2);
    EXPECT_EQ(rows.At(2).d, 2.5);
    rows.Drop(2);
    EXPECT_EQ(rows.At(2).vt, command::vtEmpty);
    EXPECT_EQ(rows.At(9).vt, command::vtEmpty);
    rows.Insert(9, {});  // past the end, with nothing to keep: nothing to hold
    EXPECT_EQ(rows.At(9).vt, command::vtEmpty);
}

}  // namespace
