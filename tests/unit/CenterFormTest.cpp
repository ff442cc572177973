/*
 * Pins down where services::CenterForm puts a form: over the middle of its parent window, or of
 * the screen when the handle names none, corrected at the edges. The fixture swaps a headless
 * screen into the shared platform services; a test sizes a form in twips, makes the call and reads
 * the position back.
 */
#include "forms/Form.h"
#include "platform/Platform.h"
#include "platform/portable/HeadlessScreen.h"
#include "services/WindowPosition.h"

#include <gtest/gtest.h>

using platform::Rect;
using platform::portable::HeadlessScreen;

namespace {

// 1024 x 768 pixels at 15 twips: 15360 x 11520 twips, centre (7680, 5760).
class CenterFormTest : public ::testing::Test {
protected:
    // The services are saved whole and put back in TearDown, since the screen pointer would
    // otherwise outlive the member it points to.
    void SetUp() override {
        saved_ = platform::Current();
        platform::Current().screen = &screen;
    }
    void TearDown() override { platform::Current() = saved_; }

    HeadlessScreen screen{1024, 768, 15, 15};

private:
    platform::Services saved_;
};

TEST_F(CenterFormTest, CentresOnParentOrScreenAndKeepsOnScreen) {
    struct Case {
        const char* what;
        std::int64_t parent;
        Rect rect;  // registered for handle 7 unless all zeros
        int width, height;
        int left, top;
    } cases[] = {
        {"parent centre (7500, 6000)", 7, {100, 100, 900, 700}, 7200, 6000, 3900, 3000},
        {"unknown parent: screen centre", 99, {}, 7200, 6000, 4080, 2760},
        {"no parent: screen centre", 0, {}, 7200, 6000, 4080, 2760},
        {"near the right and bottom edges", 7, {900, 700, 1020, 760}, 7200, 6000, 8160, 5520},
        {"left of the screen", 7, {-500, -400, -100, -100}, 7200, 6000, 0, 0},
        {"larger than the screen", 0, {}, 16000, 12000, 0, 0},
        {"larger, parent at the right", 7, {1000, 700, 1024, 768}, 16000, 12000, -640, -480},
        {"centre halves to even: 7.5 -> 8, 22.5 -> 22", 7, {0, 0, 1, 3}, 2, 2, 7, 21},
        {"form halves to even: 3898.5 -> 3898, 2999.5 -> 3000", 7, {100, 100, 900, 700}, 7203, 6001, 3898, 3000},
    };
    // Near the right edge, 960 * 15 - 3600 = 10800 becomes 15360 - 7200 = 8160. An oversized form
    // whose centred start is negative goes to 0, but one starting inside and running past the
    // right edge gets 15360 - 16000 = -640.
    for (const auto& c : cases) {
        HeadlessScreen fresh{1024, 768, 15, 15};
        // Assignment drops the window left by the previous case, while the services still point at
        // the same object.
        screen = fresh;
        if (c.rect.left || c.rect.top || c.rect.right || c.rect.bottom) screen.AddWindow(7, c.rect);
        forms::Form form("DefineSymBehavior");
        form.SetWidth(c.width);
        form.SetHeight(c.height);
        services::CenterForm(c.parent, form);
        EXPECT_EQ(form.Left(), c.left) << c.what;
        EXPECT_EQ(form.Top(), c.top) << c.what;
        EXPECT_EQ(form.Width(), c.width) << c.what;
        EXPECT_EQ(form.Height(), c.height) << c.what;
    }
}

TEST_F(CenterFormTest, HandleZeroIsNeverAskedForARectangle) {
    // Centring on this window would give a left edge of 0, not 4080.
    screen.AddWindow(0, {0, 0, 200, 200});
    forms::Form form("DefineSymBehavior");
    form.SetWidth(7200);
    form.SetHeight(6000);
    services::CenterForm(0, form);
    EXPECT_EQ(form.Left(), 4080);
    EXPECT_EQ(form.Top(), 2760);
}

TEST_F(CenterFormTest, TwipsFactorsApplyPerAxis) {
    HeadlessScreen wide{800, 600, 12, 20};  // 9600 x 12000 twips
    screen = wide;
    // The odd width puts the centre on a half pixel: 200.5 * 12 = 2406, where dropping the half
    // before scaling would give 2400.
    screen.AddWindow(5, {0, 0, 401, 300});
    forms::Form form("DefineSymBehavior");
    form.SetWidth(2000);
    form.SetHeight(1000);
    services::CenterForm(5, form);
    EXPECT_EQ(form.Left(), 2406 - 1000);
    EXPECT_EQ(form.Top(), 3000 - 500);
}

TEST_F(CenterFormTest, WithoutAScreenTheFormStays) {
    platform::Current().screen = nullptr;
    forms::Form form("DefineSymBehavior");
    form.Move(123, 456);
    services::CenterForm(0, form);
    EXPECT_EQ(form.Left(), 123);
    EXPECT_EQ(form.Top(), 456);
}

}  // namespace
