// What every page of the dialog is built with. A page holds its own
// controls, state and procedures; the dialog holds the pages and what they
// share (the session's host references, the suppression flags).
#pragma once

#include "forms/Form.h"

namespace command {

class DefineSymBehavior;

struct PageContext {
    DefineSymBehavior& dialog;
    forms::Form& form;     // the dialog again, as the form its controls belong to
    forms::Frame* frame;   // Frame1(i), the page's container
};

// Declared first in every page, so that its controls can be built from it.
class PageBase {
public:
    explicit PageBase(const PageContext& context)
        : dialog(context.dialog), form_(context.form), frame_(context.frame) {}
    PageBase(const PageBase&) = delete;
    PageBase& operator=(const PageBase&) = delete;

protected:
    // The two plain reactions of a page's text boxes and options: a Change
    // (or Click) that only marks the dialog changed, and a GotFocus that
    // selects the whole text when there is one. Each is reported under its
    // own identifying text.
    void MarkChangeOn(forms::Control& control, const char* procedure);
    void SelectAllOnFocus(forms::TextBox& box, const char* procedure);

    DefineSymBehavior& dialog;
    forms::Form& form_;
    forms::Frame* frame_;
};

}  // namespace command
