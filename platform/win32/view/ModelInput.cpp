/*
 * Passes single user gestures from the windows on to the form model. Most functions forward to one
 * entry point of forms or to one method of the control; the others first filter what the windows
 * report, such as rows that don't exist or text for a control that takes none. Key events run the
 * form's handler before the control's when the form previews keys. No state is kept here, so the
 * order of the calls is the caller's to keep.
 */
#include "platform/win32/view/ModelInput.h"

#include "forms/UserInput.h"

// The steps of a gesture as the windows deliver them, one message at a
// time; the rules of each step are forms' own.
namespace platform::win32::view::input {

void Focus(forms::Form&, forms::Control& control) { forms::UserFocus(control); }

void Clicked(forms::Control& control) { forms::UserActivate(control); }

void MouseDown(forms::Control& control, const forms::MouseArgs& args) { forms::UserMouseDown(control, args); }
void MouseMove(forms::Control& control, const forms::MouseArgs& args) { forms::UserMouseMove(control, args); }
void MouseUp(forms::Control& control, const forms::MouseArgs& args) { forms::UserMouseUp(control, args); }

void TabClicked(forms::TabStrip& strip, int index) { strip.UserSelect(index); }

// With keyPreview set the form sees the key first, and the control still gets it afterwards with
// the same code. A handler that isn't set is skipped.
void KeyDown(forms::Form& form, forms::Control* target, int keyCode, int shift) {
    if (form.keyPreview && form.KeyDown) form.KeyDown(keyCode, shift);
    if (target && target->KeyDown) target->KeyDown(keyCode, shift);
}

// The handler works on the caller's own variable, so the caller reads its answer there; without a
// handler the value stays as it was.
void KeyPress(forms::Control* target, int& keyAscii) {
    if (target && target->KeyPress) target->KeyPress(keyAscii);
}

void KeyUp(forms::Form& form, forms::Control* target, int keyCode, int shift) {
    if (form.keyPreview && form.KeyUp) form.KeyUp(keyCode, shift);
    if (target && target->KeyUp) target->KeyUp(keyCode, shift);
}

void TabKey(forms::Form& form, bool backwards) { forms::UserTabKey(form, backwards); }

void DialogKey(forms::Form& form, int keyCode) { forms::UserDialogKey(form, keyCode); }

void Mnemonic(forms::Form& form, int keyCode) { forms::UserMnemonic(form, keyCode); }

void GroupArrow(forms::Form& form, forms::Control* target, int keyCode) { forms::UserGroupArrow(form, target, keyCode); }

// A combo that only offers its list has no text to edit, so it is ignored here, as is every other
// kind of control.
void TextEdited(forms::Control& control, const std::string& text) {
    if (auto* box = dynamic_cast<forms::TextBox*>(&control)) box->SetText(text);
    else if (auto* combo = dynamic_cast<forms::ComboBox*>(&control); combo && combo->Style() == forms::ComboStyle::DropDownCombo)
        combo->SetText(text);
}

void EntryChosen(forms::ComboBox& combo, int index) {
    // -1 means that no entry is selected, and it is set directly instead of being passed on as the
    // user's choice of an entry.
    if (index == -1) combo.SetListIndex(-1);
    else combo.UserChoose(index);
}

void ComboEdited(forms::ComboBox& combo, const std::string& text, int selStart, int selLength) {
    combo.UserEdited(text, selStart, selLength);
}

void ListDropped(forms::ComboBox& combo) {
    if (!combo.Dropped()) combo.DropDown();
}

void ListClosed(forms::ComboBox& combo) { combo.SetDropped(false); }

void RowChosen(forms::ListView& list, int row) {
    // List rows count from 1, so the 0 that a missed hit test yields is dropped here.
    if (row >= 1 && row <= list.RowCount()) list.SelectRow(row);
}

void CellChosen(forms::Grid& grid, int row, int col, bool click) {
    // Grid rows and columns count from 0; a cell outside the grid's present size is ignored.
    if (row < 0 || row >= grid.Rows() || col < 0 || col >= grid.Cols()) return;
    // A fixed row or column never becomes current; a click on it is still a click.
    if (click) return forms::UserCellPressed(grid, row, col);
    // The keys never reach a fixed row or column.
    if (row >= grid.fixedRows && col >= grid.fixedCols) grid.SelectCell(row, col);
}

void FormMouseMove(forms::Form& form, const forms::MouseArgs& args) {
    if (form.MouseMove) form.MouseMove(args);
}

void FormMouseUp(forms::Form& form, const forms::MouseArgs& args) {
    if (form.MouseUp) form.MouseUp(args);
}

void Close(forms::Form& form) { forms::UserClose(form); }

}  // namespace platform::win32::view::input
