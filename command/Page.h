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
    DefineSymBehavior& dialog;
    forms::Form& form_;
    forms::Frame* frame_;
};

}  // namespace command
