// The attributes tab where a table says more than a session: the drops of
// the A-B-C-D list, the keyboard moves, and what each row text is stored as.
#include "command/DefineSymBehavior.h"
#include "host/StandIn.h"
#include "platform/Platform.h"
#include "platform/portable/PortableLocale.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

namespace {

using command::Variant;

class AttributeTab : public testing::Test {
protected:
    void SetUp() override {
        platform::Current() = {nullptr, nullptr, &locale, nullptr, nullptr};
        command::SetHostFamily(&standIn);
        dialog = std::make_unique<command::DefineSymBehavior>();
        dialog->cmdApply.SetEnabled(false);  // as start-up leaves it
        page().typeNameText = "Text";
        page().typeNameDate = "Date";
        page().typeNameNumber = "Number";
        page().typeNameBoolean = "Yes/No";
        page().typeNameCurrency = "Currency";
        page().boolTextTrue = "True";
        page().boolTextFalse = "False";
    }
    void TearDown() override {
        dialog.reset();
        platform::Current() = {};
        command::SetHostFamily(nullptr);
    }
    command::AttributePage& page() { return dialog->attributes; }
    forms::ListView& list() { return page().lvwCustomProps; }

    void Fill(const std::vector<std::string>& names) {
        for (const std::string& name : names) {
            const int row = list().AddRow(name);
            list().SetSubItem(row, 1, "v" + name);
            list().SetSubItem(row, 2, "Text");
        }
    }
    std::string Order() {
        std::string order;
        for (int r = 1; r <= list().RowCount(); ++r) {
            const auto& row = list().RowAt(r);
            order += row.text;
            // Every copy keeps its value and type.
            EXPECT_EQ(list().SubItem(r, 1), "v" + row.text);
            EXPECT_EQ(list().SubItem(r, 2), "Text");
        }
        return order;
    }
    double RowY(int row) { return list().Geometry().RowTop(row) + 100; }
    void Press(int row) { list().MouseDown({1, 0, 300, RowY(row)}); }
    void Release(double y) {
        list().MouseMove({1, 0, 300, y});
        list().MouseUp({1, 0, 300, y});
    }
    std::vector<int> Pointers() {
        return {list().MousePointer(), dialog->MousePointer(), dialog->tabSymBehavior.MousePointer(),
                dialog->Frame1[1]->MousePointer()};
    }

    platform::portable::PortableLocale locale{1033};
    std::ostringstream logText;
    session::SessionLog log{&logText};
    host::CallCounter counter;
    host::StandIn standIn{host::DocumentData{}, counter, log, host::StandInOptions{}};
    std::unique_ptr<command::DefineSymBehavior> dialog;
};

constexpr int kEnd = -1;
constexpr int kHeader = -2;

TEST_F(AttributeTab, DropsOfTheABCDList) {
    struct Drop {
        int from;
        int onto;  // a row, kEnd below the last row, kHeader over the column headers
        const char* order;
        int selected;
    };
    const Drop drops[] = {
        {1, 2, "BACD", 2},       // onto the row just below: the two swap
        {1, 3, "BACD", 2},       // further below: directly above the target
        {1, 4, "BCAD", 3},
        {4, 3, "ABDC", 3},       // upwards: directly above the target
        {4, 1, "DABC", 1},
        {2, kEnd, "ACDB", 4},    // below the last row: to the end
        {4, kEnd, "ABCD", 4},
        {2, 2, "ABCD", 2},       // on its own row: nothing moves
        {2, kHeader, "ABCD", 2}, // over the headers: cancelled
    };
    for (const Drop& d : drops) {
        SCOPED_TRACE(testing::Message() << d.from << " onto " << d.onto);
        list().ClearRows();
        Fill({"A", "B", "C", "D"});
        Press(d.from);
        EXPECT_EQ(list().MousePointer(), forms::kPointerCustom);
        const double y = d.onto == kEnd ? RowY(4) + 400 : d.onto == kHeader ? 60 : RowY(d.onto);
        Release(y);
        EXPECT_EQ(Order(), d.order);
        EXPECT_EQ(list().SelectedRow(), d.selected);
        EXPECT_EQ(page().dragItem, 0);
        // A drop on its own row leaves the pointer to the Click that follows.
        const int listPointer = d.onto == d.from ? forms::kPointerCustom : forms::kPointerDefault;
        EXPECT_EQ(Pointers(), (std::vector<int>{listPointer, 0, 0, 0}));
        EXPECT_FALSE(dialog->cmdApply.Enabled());
    }
}

TEST_F(AttributeTab, ReleaseElsewhereCancelsAndShowsTheDraggedRow) {
    Fill({"A", "B", "C", "D"});
    Press(2);
    list().MouseMove({1, 0, 300, RowY(3)});  // the selection follows the pointer
    EXPECT_EQ(list().SelectedRow(), 3);
    dialog->Frame1[1]->MouseMove({1, 0, 30, 30});  // the no-drop pointer while a row is held
    EXPECT_EQ(Pointers(), (std::vector<int>{forms::kPointerCustom, 99, 99, 99}));
    page().cmdAttrAdd.MouseUp({1, 0, 30, 30});
    EXPECT_EQ(Order(), "ABCD");
    EXPECT_EQ(list().SelectedRow(), 2);
    EXPECT_EQ(page().dragItem, 0);
    EXPECT_EQ(Pointers(), (std::vector<int>{0, 0, 0, 0}));
}

TEST_F(AttributeTab, PressOutsideAnyRowStartsNoDrag) {
    Fill({"A", "B"});
    list().SelectRow(1);
    list().MouseDown({1, 0, 300, RowY(2) + 400});
    EXPECT_EQ(list().SelectedRow(), 0);
    EXPECT_EQ(page().dragItem, 0);
    list().MouseUp({1, 0, 300, RowY(2) + 400});
    EXPECT_EQ(Order(), "AB");
}

TEST_F(AttributeTab, HeldOverTheFirstVisibleRowScrollsUp) {
    Fill({"A", "B", "C", "D", "E", "F", "G", "H", "I", "J", "K", "L"});
    list().SetTopRow(5);
    Press(6);
    list().MouseMove({1, 0, 300, RowY(5)});  // over the first visible row
    list().MouseMove({1, 0, 300, RowY(5)});
    EXPECT_EQ(list().TopRow(), 4);
    list().MouseMove({1, 0, 300, RowY(4)});
    EXPECT_EQ(list().TopRow(), 3);
}

TEST_F(AttributeTab, AltUpAndAltDownMoveTheChosenRowAsADropWould) {
    struct Move {
        int row;
        int key;  // 38 up, 40 down
        const char* order;
        int selected;
    };
    const Move moves[] = {
        {2, 38, "BACD", 1}, {1, 38, "ABCD", 1}, {2, 40, "ACBD", 3}, {4, 40, "ABCD", 4},
    };
    for (const Move& m : moves) {
        SCOPED_TRACE(testing::Message() << m.row << " key " << m.key);
        list().ClearRows();
        Fill({"A", "B", "C", "D"});
        list().SelectRow(m.row);
        list().KeyDown(m.key, 4);
        list().KeyUp(m.key, 4);
        EXPECT_EQ(Order(), m.order);
        EXPECT_EQ(list().CurrentRow(), m.selected);
        EXPECT_EQ(page().txtAttrName.Text(), "");  // nothing copied into the fields
        EXPECT_FALSE(dialog->cmdApply.Enabled());
    }
    // Without Alt an arrow only chooses the row.
    list().SelectRow(2);
    list().KeyDown(40, 0);
    list().KeyUp(40, 0);
    EXPECT_EQ(Order(), "ABCD");
    EXPECT_EQ(page().txtAttrName.Text(), "B");
}

TEST_F(AttributeTab, WhatEachRowTextIsStoredAs) {
    struct Case {
        const char* value;
        const char* type;
        std::optional<Variant> stored;
    };
    const Case cases[] = {
        {"5", "Number", Variant::I4(5)},
        {"5.0", "Number", Variant::R8(5)},
        {"-2147483648", "Number", Variant::I4(INT32_MIN)},
        {"2147483648", "Number", Variant::R8(2147483648.0)},
        {"012", "Number", Variant::R8(12)},
        {"1e3", "Number", Variant::R8(1000)},
        {"+5", "Number", Variant::R8(5)},
        {"True", "Yes/No", Variant::Bool(true)},
        {"False", "Yes/No", Variant::Bool(false)},
        {"true", "Yes/No", Variant::Bool(false)},  // only the exact text is true
        {"abc", "Text", Variant::Str("abc")},
        {"12.5", "Currency", Variant::Cy(125000)},
        {"1/2/2000", "Date", Variant::Date(36527)},
        {"12", "", std::nullopt},  // no type: not written
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.value << " as " << c.type);
        EXPECT_EQ(page().RowValue(c.value, c.type), c.stored);
    }
    EXPECT_THROW(page().RowValue("1e20", "Currency"), base::Failure);
    EXPECT_THROW(page().RowValue("13/13/2000", "Date"), base::Failure);
}

// A row left as it was read is written back with the value it was read
// with, in whatever locale the write runs. A row the editor changed is
// converted from its text, in the locale of the write.
TEST_F(AttributeTab, AnUnchangedRowKeepsItsValueAndAChangedOneReadsItsText) {
    for (const char* type : {"Text", "Date", "Number", "Yes/No", "Currency"}) page().cboType.AddItem(type);
    const struct {
        const char* label;
        std::uint32_t writeLocale;
        const char* edited;  // the value text Modify gives the row, or none
        Variant ratio;
    } cases[] = {
        {"as read", 1033, nullptr, Variant::R8(2.5)},
        {"in another locale", 1031, nullptr, Variant::R8(2.5)},
        {"modified", 1033, "7.5", Variant::R8(7.5)},
        {"modified to its own text", 1033, "2.5", Variant::R8(2.5)},
        {"modified, then written in another locale", 1031, "2.5", Variant::R8(25)},  // the point groups digits there
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        host::DocumentData document;
        document.attributes = {{"Ratio", Variant::R8(2.5)}, {"Sum", Variant::R8(0.1 + 0.2)}};
        host::StandIn symbol{std::move(document), counter, log, host::StandInOptions{}};
        page().lvwCustomProps.ClearRows();
        dialog->reading.Forget();
        dialog->symbolAttributes = symbol.NewAttributeSet();
        dialog->symbolAttributes->AttachDocument(symbol.Application()->ActiveDocument());
        dialog->attributesTabPending = false;
        page().ReadCustomProperties();
        ASSERT_EQ(list().RowCount(), 2);
        if (c.edited) {
            page().txtAttrName.SetText("Ratio");
            page().cboType.SetListIndex(2);
            page().txtValue.SetText(c.edited);
            page().cmdAttrModify_Click();
        }

        platform::portable::PortableLocale writeLocale{c.writeLocale};
        platform::Current().locale = &writeLocale;
        page().WriteCustomProperties();
        platform::Current().locale = &locale;
        const auto& stored = symbol.Document().attributes;
        ASSERT_EQ(stored.size(), 2u);
        EXPECT_EQ(stored[0].value, c.ratio);
        EXPECT_EQ(stored[1].value, Variant::R8(0.1 + 0.2));  // its text shows 0.3, but it was not changed
    }
}

// What an unchanged row is written as: an integer where the text shows one
// and an integer holds the value exactly, otherwise the value as stored
// (a number as the double equal to it).
TEST_F(AttributeTab, AnUnchangedRowIsWrittenAsItWasRead) {
    const struct {
        Variant stored;
        Variant written;
    } cases[] = {
        {Variant::I2(-32768), Variant::I4(-32768)},
        {Variant::I4(INT32_MAX), Variant::I4(INT32_MAX)},
        {Variant::R8(5), Variant::I4(5)},
        {Variant::R4(5), Variant::I4(5)},
        {Variant::R8(1.0000000000000002), Variant::R8(1.0000000000000002)},  // shown "1"
        {Variant::R4(16777216.0f), Variant::R8(16777216.0)},
        {Variant::R4(0.1f), Variant::R8(static_cast<double>(0.1f))},
        {Variant::R8(3e9), Variant::R8(3e9)},
        {Variant::R8(1.7976931348623157e308), Variant::R8(1.7976931348623157e308)},
        {Variant::R8(4.9e-324), Variant::R8(4.9e-324)},
        {Variant::Cy(INT64_MAX), Variant::Cy(INT64_MAX)},
        {Variant::Cy(INT64_MIN), Variant::Cy(INT64_MIN)},
        {Variant::Date(2958465.999988426), Variant::Date(2958465.999988426)},
        {Variant::Bool(true), Variant::Bool(true)},
    };
    for (const auto& c : cases) {
        const std::string shown = command::ToText(c.stored);
        SCOPED_TRACE(shown);
        const Variant written = page().UnchangedValue(c.stored, shown);
        EXPECT_EQ(written, c.written);
    }
    // Minus zero shows "0" but no integer holds it.
    const Variant zero = page().UnchangedValue(Variant::R8(-0.0), "0");
    EXPECT_EQ(zero.vt, command::vtR8);
    EXPECT_TRUE(std::signbit(zero.d));
}

}  // namespace
