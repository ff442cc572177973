// The reactions every page shares.
#include "ground/Page.h"

#include "base/Text.h"
#include "ground/DialogState.h"
#include "ground/ErrorReporting.h"

namespace command {

void PageBase::MarkChangeOn(forms::Control& control, const char* procedure) {
    forms::Handler mark = [this, procedure] { Guard(procedure, [&] { dialog.EnableApplyButton(); }); };
    // A text box reports its changes through Change, every other control through Click.
    if (control.GetKind() == forms::Kind::TextBox) control.Change = std::move(mark);
    else control.Click = std::move(mark);
}

void PageBase::SelectAllOnFocus(forms::TextBox& box, const char* procedure) {
    box.GotFocus = [&box, procedure] {
        Guard(procedure, [&] {
            if (box.Text().empty()) return;
            box.SetSelStart(0);
            box.SetSelLength(base::CharCount(box.Text()));
        });
    };
}

}  // namespace command
