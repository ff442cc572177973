// What the user's gestures on the windows do to the model, one window
// message at a time, through the user-input entry points of forms/ (the
// headless runner takes the same entry points for whole gestures).
#pragma once

#include "forms/Form.h"

#include <string>

namespace platform::win32::view::input {

void Focus(forms::Form& form, forms::Control& control);
// A click on a button, check box, option button or label, after its mouse
// press and release: the value the click gives, then the Click event.
void Clicked(forms::Control& control);
void MouseDown(forms::Control& control, const forms::MouseArgs& args);
void MouseMove(forms::Control& control, const forms::MouseArgs& args);
void MouseUp(forms::Control& control, const forms::MouseArgs& args);
void TabClicked(forms::TabStrip& strip, int index);
void KeyDown(forms::Form& form, forms::Control* target, int keyCode, int shift);
// keyAscii may be changed or set to 0 (the key is then swallowed).
void KeyPress(forms::Control* target, int& keyAscii);
void KeyUp(forms::Form& form, forms::Control* target, int keyCode, int shift);
// Tab and Shift+Tab: the next (previous) control that can take the focus.
void TabKey(forms::Form& form, bool backwards);
// Enter or Escape released: the button it clicks.
void DialogKey(forms::Form& form, int keyCode);
// Alt+letter: the control with that mnemonic acts.
void Mnemonic(forms::Form& form, int keyCode);
// An arrow key on an option button: the next of its group is focused and selected.
void GroupArrow(forms::Form& form, forms::Control* target, int keyCode);
// The text the user left in an edit box or the edit field of a combo.
void TextEdited(forms::Control& control, const std::string& text);
void EntryChosen(forms::ComboBox& combo, int index);
// The user's edit of a drop-down combo's field: its text and caret, in characters.
void ComboEdited(forms::ComboBox& combo, const std::string& text, int selStart, int selLength);
// The combo's list dropped down, or closed up.
void ListDropped(forms::ComboBox& combo);
void ListClosed(forms::ComboBox& combo);
void RowChosen(forms::ListView& list, int row);
// A press on a cell of the fixed rows or columns leaves the current cell.
void CellChosen(forms::Grid& grid, int row, int col, bool click);
// The mouse over the dialog itself, outside every control.
void FormMouseMove(forms::Form& form, const forms::MouseArgs& args);
void FormMouseUp(forms::Form& form, const forms::MouseArgs& args);
// The window's close box: QueryUnload, then hidden unless cancelled.
void Close(forms::Form& form);

}  // namespace platform::win32::view::input
