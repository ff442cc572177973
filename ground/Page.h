// What every page of the dialog is built with. A page holds its own
// controls, state and procedures; the dialog holds the pages and what they
// share (the session's host references, the suppression flags).
#pragma once

#include "ground/ErrorReporting.h"
#include "ground/Variant.h"
#include "forms/Form.h"

#include <functional>

namespace command {

class DialogState;

// Adds one behaviour attribute to the store: the behaviours page writes them,
// in its order, and a page whose boxes some of them fill adds those itself.
using BehaviorAdd = std::function<void(const char* name, const Variant& value)>;

struct PageContext {
    DialogState& dialog;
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

    // A step that reads the symbol into the page. One that made a report
    // did not read all the page shows: from then on the page writes nothing
    // back, so its defaults never replace what it could not read.
    template <class Step>
    void Read(Step&& step) {
        const std::uint64_t before = ReportCount();
        std::forward<Step>(step)();
        if (ReportCount() != before) readFailed_ = true;
    }
    // A step of Apply that writes the page back; skipped after a failed read.
    template <class Step>
    void WriteBack(Step&& step) {
        if (!readFailed_) std::forward<Step>(step)();
    }
    bool ReadFailed() const { return readFailed_; }

protected:
    // The two plain reactions of a page's text boxes and options: a Change
    // (or Click) that only marks the dialog changed, and a GotFocus that
    // selects the whole text when there is one. Each is reported under its
    // own identifying text.
    void MarkChangeOn(forms::Control& control, const char* procedure);
    void SelectAllOnFocus(forms::TextBox& box, const char* procedure);

    DialogState& dialog;
    forms::Form& form_;
    forms::Frame* frame_;

private:
    bool readFailed_ = false;
};

}  // namespace command
