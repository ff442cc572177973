// The user's gestures on the toolkit model. Each entry point raises every
// event the gesture raises, in the order the toolkit raises them; the
// headless script runner and the Win32 view both come in here, so a real
// gesture and a scripted one run the same handlers in the same order.
#pragma once

#include "forms/Form.h"

#include <string>

namespace forms {

// Virtual key codes and the shift mask of the key events.
constexpr int kKeyBack = 8;
constexpr int kKeyTab = 9;
constexpr int kKeyReturn = 13;
constexpr int kKeyEscape = 27;
constexpr int kKeySpace = 32;
constexpr int kKeyPageUp = 33;
constexpr int kKeyPageDown = 34;
constexpr int kKeyEnd = 35;
constexpr int kKeyHome = 36;
constexpr int kKeyLeft = 37;
constexpr int kKeyUp = 38;
constexpr int kKeyRight = 39;
constexpr int kKeyDown = 40;
constexpr int kKeyDelete = 46;
constexpr int kKeyF1 = 112;
constexpr int kKeyF4 = 115;
constexpr int kShiftMask = 1;
constexpr int kCtrlMask = 2;
constexpr int kAltMask = 4;
constexpr int kLeftButton = 1;

// The KeyPress character of a key with its shift state; 0 for none.
int KeyAsciiOf(int keyCode, int shift);
// The virtual key of a typed character (one UTF-8 character); 0 where the
// keyboard has none.
int KeyCodeOf(const std::string& character);

// The next control Tab (or Shift+Tab) gives the focus to, in TabIndex order,
// skipping what cannot take the focus now; null when nothing can.
Control* NextInTabOrder(const Form& form, bool backwards);

// The letter or digit marked with & in a caption ("&Name", "名前(&N)"), as
// its upper-case virtual key; 0 when the caption has none ("&&" is a plain &).
int MnemonicOf(const std::string& caption);
// Alt+key: the shown control whose caption has that mnemonic acts as
// clicked (a label or frame gives the focus to the next control in Tab
// order that can take it). False when no caption has it.
bool UserMnemonic(Form& form, int keyCode);
// An arrow key on an option button: the focus moves to the next (Down,
// Right) or previous (Up, Left) usable option button of its container,
// which is selected. False when the target is no option button or the key
// no arrow.
bool UserGroupArrow(Form& form, Control* target, int keyCode);

// Tab and Shift+Tab: the focus goes to the next (previous) control, and a
// text box or an editable combo it lands on has all its text selected, as
// the dialog manager does. Tab is the dialog's own: it reaches no handler.
void UserTabKey(Form& form, bool backwards);
// Moves the focus to the control, when it can take it.
void UserFocus(Control& control);
// Press and release of the left button: the focus, MouseDown, MouseUp, then
// the control's own effect (a check box toggles, an option button is
// selected, anything else is clicked).
void UserClick(Control& control);
// One key pressed and released where the focus is: KeyDown (the form first
// when it previews keys, then the control), what the control itself does
// with the key (UserControlKey), KeyPress, KeyUp, then what the key does:
// Tab moves the focus and reaches no handler; Enter clicks the focused push
// button, or else the default button; Escape clicks the cancel button (but
// both only close a combo's dropped list); Space clicks a focused push
// button, toggles a check box, selects an option button.
void UserKey(Form& form, int keyCode, int shift);
// A key as a window delivers it, a message at a time: its press, its
// character, its release. The dialog's rules for keys are here: the view
// hands each message in and lets the focused window take the key only when
// told; UserKey plays the three steps with the model control's own effect
// between them. It keeps, from a key's press to its release, the key whose
// effect is due then (Enter, Escape, a mnemonic, an option button's arrow)
// and the shift state Tab went down with.
class KeyStrokes {
public:
    // KeyDown where the focus is (the form first when it previews keys).
    // Tab without Ctrl moves the focus at once and reaches no handler.
    // True when the key is the dialog's and the focused window must not
    // take it: Tab; Enter or Escape, unless they close a dropped list; Alt
    // with a letter or digit; an arrow on an option button; F1.
    bool Down(Form& form, int keyCode, int shift);
    // The key's character (0 for one outside ASCII): KeyPress may change it
    // or set it to 0. True when the focused window must not take it: Tab,
    // a character KeyPress swallowed, and Enter or Escape unless they close
    // a dropped list. With Ctrl or Alt a key has no KeyPress character.
    bool Press(Form& form, int& keyAscii, int shift);
    // A system character (Alt held): the dialog's while a key of its own is down.
    bool SystemPress() const { return pending_ != 0; }
    // KeyUp, Ctrl+Tab's with the shift state Tab went down with, then the
    // effect due at the release: Enter clicks the default (or focused push)
    // button and Escape the cancel button (both without Ctrl or Alt), the
    // arrow moves in the option buttons' group, the mnemonic acts. True
    // when the key was the dialog's.
    bool Up(Form& form, int keyCode, int shift);

private:
    int pending_ = 0;
    int tabShift_ = -1;
};

// What the focused control does with a key while it is down, as the real
// control does it: the list's arrow, Home, End and page keys and Space move
// and highlight its current row; a grid's move its current cell (never onto
// a fixed row or column); a combo's Up and Down (and, without free text,
// Home, End and the page keys) step through its list, Alt+Up, Alt+Down and
// F4 drop its list down or close it, Enter and Escape close it; a text's
// Home, End, Left, Right (a text box's Up and Down too) and Delete move the
// caret or delete. Otherwise, with Alt held, no control takes the key (the
// system does). A character that passes KeyPress on the list then chooses
// the next row that begins with it (the real list joins the characters of a
// quick burst into one prefix; the model takes each alone, as typed after a
// pause).
void UserControlKey(Control& control, int keyCode, int shift);
// The control's own effect of a click, or of Space on it: a check box
// toggles, an option button is selected, anything else is clicked. (A real
// window raises the press, the release and the keys itself.)
void UserActivate(Control& control);
// What Enter or Escape does once released without Ctrl or Alt: Enter
// clicks the focused push button, or else the default button; Escape
// clicks the cancel button.
void UserDialogKey(Form& form, int keyCode);
// Focuses the text box or drop-down combo and types the text key by key.
void UserType(Control& control, const std::string& text);
// Focuses the text box or drop-down combo, selects all of its text and
// pastes the text over it.
void UserPaste(Control& control, const std::string& text);
// Chooses entry index (0-based) of a combo box's list.
void UserSelectEntry(ComboBox& combo, int index);
// The text and caret (in characters) the user left in a text box or the
// field of a drop-down combo. A text box's Change runs with the caret where
// its text leaves it, and its handler may move it: the window's caret after
// Change is the one the text box keeps.
void UserTextEdited(Control& control, const std::string& text, int selStart, int selLength);
// The entry a combo's list chose (a click, a key there), -1 for none.
void UserEntryChosen(ComboBox& combo, int index);
// A combo's list dropped down, or closed up.
void UserListDropped(ComboBox& combo);
void UserListClosed(ComboBox& combo);
// Clicks tab index (1-based): Click even on the tab already selected.
void UserSelectTab(TabStrip& strip, int index);
// The press on tab index of a strip that has the focus: MouseDown, the tab
// selected (Click), MouseUp.
void UserTabPress(TabStrip& strip, int index, const MouseArgs& args);
// Clicks row (1-based) of a list view, scrolled into view first.
void UserClickRow(ListView& list, int row);
// The press of the left button on a list view: the row under it (1-based,
// 0 for none) is highlighted and current, then MouseDown.
void UserRowPress(ListView& list, int row, const MouseArgs& args);
// Its release over the list: MouseUp, then Click unless the pointer moved
// past the drag distance since the press.
void UserRowRelease(ListView& list, const MouseArgs& args, bool moved);
// The row the list's own keys highlighted (1-based).
void UserRowChosen(ListView& list, int row);
// Clicks cell (row, col) of a grid: the focus, then a cell of the fixed
// rows or columns leaves the current cell where it is, any other becomes
// current; then Click.
void UserClickCell(Grid& grid, int row, int col);
// The same press, on a grid that has the focus already.
void UserCellPressed(Grid& grid, int row, int col);
// The mouse over the form itself, outside every control.
void UserFormMouseMove(Form& form, const MouseArgs& args);
void UserFormMouseUp(Form& form, const MouseArgs& args);
// Mouse events over a control, in its own twips.
void UserMouseDown(Control& control, const MouseArgs& args);
void UserMouseMove(Control& control, const MouseArgs& args);
void UserMouseUp(Control& control, const MouseArgs& args);

// Where a dragged row is released.
struct DropPoint {
    enum class Where { Row, End, Header, Control, Form };
    Where where = Where::Row;
    int row = 0;                // for Row, 1-based
    Control* control = nullptr;  // for Control
};
// Presses on row fromRow (scrolled into view first), moves to the drop
// point (a row, or for the end the last row, out of view is scrolled into
// view first; the end is just below the last row), then releases
// there as the list shows it after the move: on the row itself wherever
// the move scrolled it. A release on the list after a move within the drag
// distance of the press is a click of the list.
void UserDragRow(ListView& list, int fromRow, const DropPoint& to);
// The distance the pointer moves, in twips, before a press is a drag.
constexpr double kDragDistance = 60;

// Closes the form from its title bar: QueryUnload may keep it open.
void UserClose(Form& form);

}  // namespace forms
