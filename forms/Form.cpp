#include "forms/Form.h"

#include "base/Failure.h"
#include "base/ThreadOwn.h"

#include <algorithm>

namespace forms {

Form::Form(std::string name) : name_(std::move(name)), caption_(name_), view_(DefaultView()) {}

View*& Form::DefaultView() { return base::PerThread<View*>::Get(); }

Control* Form::Find(const std::string& name) const {
    for (Control* c : controls_)
        if (c->Name() == name) return c;
    return nullptr;
}

// TabIndex is a control's place in one order: a new control comes last, and
// giving one an index moves the others up or down, as the classic forms do.
int Form::TabIndexOf(const Control* control) const {
    const auto it = std::find(tabOrder_.begin(), tabOrder_.end(), control);
    return static_cast<int>(it - tabOrder_.begin());
}

void Form::SetTabIndexOf(Control* control, int index) {
    const auto it = std::find(tabOrder_.begin(), tabOrder_.end(), control);
    if (it == tabOrder_.end()) return;
    tabOrder_.erase(it);
    const int at = std::clamp(index, 0, static_cast<int>(tabOrder_.size()));
    tabOrder_.insert(tabOrder_.begin() + at, control);
}

void Form::Notify(Prop prop) {
    if (view_) view_->FormChanged(*this, prop);
}

void Form::SetCaption(std::string text) {
    caption_ = std::move(text);
    Notify(Prop::Caption);
}

void Form::SetFont(const std::string& name, double size) {
    font_.name = name;
    font_.size = size;
    Notify(Prop::Font);
}

void Form::EnsureLoaded() {
    if (loaded_) return;
    loaded_ = true;
    if (view_) view_->Created(*this);
    if (Load) Load();
}

void Form::ShowModal() {
    EnsureLoaded();
    // As a dialog manager does: the first control made that can take the
    // focus has it when the form shows, unless code gave it to another.
    if (!active_)
        for (Control* c : controls_)
            if (c->CanFocus() && c->Usable()) {
                SetFocusTo(c);
                break;
            }
    visible_ = true;
    Notify(Prop::Visible);
    if (view_) view_->ShowModal(*this);
}

void Form::Hide() {
    EnsureLoaded();
    if (!visible_) return;
    visible_ = false;
    Notify(Prop::Visible);
}

void Form::SetFocusTo(Control* control) {
    if (control == active_) return;
    Control* old = active_;
    active_ = control;
    if (old && old->LostFocus) old->LostFocus();
    if (old) old->FocusLeft();
    if (control && control->GotFocus) control->GotFocus();
    if (control && active_ == control) control->FocusArrived();
    Notify(Prop::Focus);
}

void Form::SetView(View* view) { view_ = view; }

std::int64_t Form::WindowHandle() const { return view_ ? view_->WindowHandle(*this) : 0; }

std::int64_t Form::WindowHandle(const Control& control) const { return view_ ? view_->WindowHandle(control) : 0; }

}  // namespace forms
