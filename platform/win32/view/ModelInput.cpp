#include "platform/win32/view/ModelInput.h"

namespace platform::win32::view::input {

void Focus(forms::Form& form, forms::Control& control) {
    if (control.CanFocus()) form.SetFocusTo(&control);
}

void Clicked(forms::Control& control) {
    switch (control.GetKind()) {
        case forms::Kind::CheckBox: {
            auto& box = static_cast<forms::CheckBox&>(control);
            box.SetValue(box.Value() ? 0 : 1);
            break;
        }
        case forms::Kind::OptionButton: static_cast<forms::OptionButton&>(control).SetValue(true); break;
        default:
            if (control.Click) control.Click();
    }
}

void MouseDown(forms::Control& control, const forms::MouseArgs& args) {
    if (control.MouseDown) control.MouseDown(args);
}
void MouseMove(forms::Control& control, const forms::MouseArgs& args) {
    if (control.MouseMove) control.MouseMove(args);
}
void MouseUp(forms::Control& control, const forms::MouseArgs& args) {
    if (control.MouseUp) control.MouseUp(args);
}

void TabClicked(forms::TabStrip& strip, int index) { strip.UserSelect(index); }

void KeyDown(forms::Form& form, forms::Control* target, int keyCode, int shift) {
    if (form.keyPreview && form.KeyDown) form.KeyDown(keyCode, shift);
    if (target && target->KeyDown) target->KeyDown(keyCode, shift);
}

void KeyPress(forms::Control* target, int& keyAscii) {
    if (target && target->KeyPress) target->KeyPress(keyAscii);
}

void KeyUp(forms::Form& form, forms::Control* target, int keyCode, int shift) {
    if (form.keyPreview && form.KeyUp) form.KeyUp(keyCode, shift);
    if (target && target->KeyUp) target->KeyUp(keyCode, shift);
}

void TabKey(forms::Form& form, bool backwards) {
    const auto& controls = form.Controls();
    const std::size_t n = controls.size();
    if (n == 0) return;
    std::size_t at = n - 1;
    for (std::size_t i = 0; i < n; ++i)
        if (controls[i] == form.ActiveControl()) at = i;
    for (std::size_t k = 1; k <= n; ++k) {
        forms::Control* next = controls[backwards ? (at + n - k) % n : (at + k) % n];
        if (next->CanFocus() && next->Usable()) return Focus(form, *next);
    }
}

void EnterKey(forms::Form& form, forms::Control* target) {
    if (target && target->GetKind() == forms::Kind::Button) {
        if (target->Click) target->Click();
        return;
    }
    for (forms::Control* c : form.Controls())
        if (auto* b = dynamic_cast<forms::Button*>(c); b && b->isDefault && b->Usable()) {
            if (b->Click) b->Click();
            return;
        }
}

void EscapeKey(forms::Form& form) {
    for (forms::Control* c : form.Controls())
        if (auto* b = dynamic_cast<forms::Button*>(c); b && b->isCancel && b->Usable()) {
            if (b->Click) b->Click();
            return;
        }
}

void TextEdited(forms::Control& control, const std::string& text) {
    if (auto* box = dynamic_cast<forms::TextBox*>(&control)) box->SetText(text);
    else if (auto* combo = dynamic_cast<forms::ComboBox*>(&control); combo && combo->Style() == forms::ComboStyle::DropDownCombo)
        combo->SetText(text);
}

void EntryChosen(forms::ComboBox& combo, int index) {
    if (index >= -1 && index < combo.ListCount()) combo.SetListIndex(index);
}

void RowChosen(forms::ListView& list, int row) {
    if (row >= 1 && row <= list.RowCount()) list.SelectRow(row);
}

void CellChosen(forms::Grid& grid, int row, int col, bool click) {
    if (row < 0 || row >= grid.Rows() || col < 0 || col >= grid.Cols()) return;
    grid.SelectCell(row, col);
    if (click && grid.Click) grid.Click();
}

void Close(forms::Form& form) {
    int cancel = 0;
    if (form.QueryUnload) form.QueryUnload(cancel, forms::kUnloadFormControlMenu);
    if (!cancel) form.Hide();
}

}  // namespace platform::win32::view::input
