// The ordering of the attribute list: a row dragged with the mouse lands
// directly above the row it is dropped on (it swaps with the row just below
// it), or at the end when dropped below the last row. Alt+Up and Alt+Down
// move the chosen row one place, as a drop on the row above or below does.
//
// The drag is built from the list's own mouse events. Every other surface
// of the dialog a release can land on cancels it; moving over the dialog,
// a page or the tab strip shows the no-drop pointer while a row is held.
#include "attributes/AttributePage.h"

#include "base/ScopedFlag.h"
#include "ground/DialogState.h"
#include "ground/ErrorReporting.h"
#include "ground/ProcedureNames.h"
#include "forms/UserInput.h"

namespace command {

void AttributePage::WireDragSurfaces() {
    lvwCustomProps.MouseDown = [this](const forms::MouseArgs& a) { lvwCustomProps_MouseDown(a); };
    lvwCustomProps.MouseMove = [this](const forms::MouseArgs& a) { lvwCustomProps_MouseMove(a); };
    lvwCustomProps.MouseUp = [this](const forms::MouseArgs& a) { lvwCustomProps_MouseUp(a); };

    const auto cancelOnUp = [this](auto& surface, const char* procedure) {
        surface.MouseUp = [this, procedure](const forms::MouseArgs&) { Guard(procedure, [&] { CancelDrag(); }); };
    };
    cancelOnUp(form_, procedure::Attributes_Form_MouseUp);
    cancelOnUp(dialog.tabSymBehavior, procedure::Attributes_tabSymBehavior_MouseUp);
    for (auto& page : dialog.Frame1) cancelOnUp(*page, procedure::Attributes_Frame1_MouseUp);
    const std::pair<forms::Control*, const char*> controls[] = {
        {&dialog.cmdOK, procedure::Attributes_cmdOK_MouseUp},
        {&dialog.cmdCancel, procedure::Attributes_cmdCancel_MouseUp},
        {&dialog.cmdApply, procedure::Attributes_cmdApply_MouseUp},
        {&dialog.cmdHelp, procedure::Attributes_cmdHelp_MouseUp},
        {&cmdAttrAdd, procedure::Attributes_cmdAttrAdd_MouseUp},
        {&cmdAttrModify, procedure::Attributes_cmdAttrModify_MouseUp},
        {&cmdDelete, procedure::Attributes_cmdDelete_MouseUp},
        {&lblName, procedure::Attributes_lblName_MouseUp},
        {&lblType, procedure::Attributes_lblType_MouseUp},
        {&lblValue, procedure::Attributes_lblValue_MouseUp},
        {&lblDragProp, procedure::Attributes_lblDragProp_MouseUp},
        {&fraYesNo, procedure::Attributes_fraYesNo_MouseUp},
        {&optTrue, procedure::Attributes_optTrue_MouseUp},
        {&optFalse, procedure::Attributes_optFalse_MouseUp},
        {&txtAttrName, procedure::Attributes_txtAttrName_MouseUp},
        {&txtValue, procedure::Attributes_txtValue_MouseUp},
    };
    for (const auto& [control, name] : controls) cancelOnUp(*control, name);

    form_.MouseMove = [this](const forms::MouseArgs& a) {
        Guard(procedure::Attributes_Form_MouseMove, [&] {
            if (a.button == 0) CancelDrag();
            form_.SetMousePointer(dragItem ? forms::kPointerCustom : forms::kPointerDefault);
        });
    };
    const auto noDropOnMove = [this](const char* procedure) {
        return [this, procedure](const forms::MouseArgs& a) {
            Guard(procedure, [&] {
                if (a.button == 0) CancelDrag();
                const int pointer = dragItem ? forms::kPointerCustom : forms::kPointerDefault;
                dialog.tabSymBehavior.SetMousePointer(pointer);
                dialog.Frame1[1]->SetMousePointer(pointer);
                form_.SetMousePointer(pointer);
            });
        };
    };
    dialog.tabSymBehavior.MouseMove = noDropOnMove(procedure::Attributes_tabSymBehavior_MouseMove);
    for (auto& page : dialog.Frame1) page->MouseMove = noDropOnMove(procedure::Attributes_Frame1_MouseMove);
}

// Keeps lastDragOverItem and a held row on their rows while rows are
// inserted and removed. A removed row is none: removing the held row ends
// its drag quietly, the pointers as a drop leaves them.
void AttributePage::RowInserted(int position) {
    if (lastDragOverItem >= position) ++lastDragOverItem;
    if (dragItem >= position) ++dragItem;
}

void AttributePage::RemoveListRow(int position) {
    lvwCustomProps.RemoveRow(position);
    dialog.reading.attributeRows.Remove(position);
    if (lastDragOverItem == position) lastDragOverItem = 0;
    else if (lastDragOverItem > position) --lastDragOverItem;
    if (dragItem == position) EndDrop();
    else if (dragItem > position) --dragItem;
}

// A copy carries the row's three texts, a missing sub-item staying missing,
// and what the row was read as when it is moved.
void AttributePage::CopyRowTo(const forms::ListView::Row& row, int position, const RowReadings::Value& reading) {
    lvwCustomProps.InsertRow(position, row.text);
    dialog.reading.attributeRows.Insert(position, reading);
    RowInserted(position);
    for (int index = 1; index <= row.SubItemCount(); ++index)
        if (const std::string* text = row.SubItem(index)) lvwCustomProps.SetSubItem(position, index, *text);
}

void AttributePage::MoveRow(int from, int to) {
    const forms::ListView::Row copy = lvwCustomProps.RowAt(from);
    const RowReadings::Value read = dialog.reading.attributeRows.At(from);
    int landed = to;
    if (to < from) {
        RemoveListRow(from);
        CopyRowTo(copy, to, read);
    } else if (to == from + 1) {
        CopyRowTo(copy, to + 1, read);
        RemoveListRow(from);
    } else {
        CopyRowTo(copy, to, read);
        RemoveListRow(from);
        landed = to - 1;
    }
    lvwCustomProps.SelectRow(landed);
    lvwCustomProps.Redraw();
}

void AttributePage::MoveRowToEnd(int from) {
    const forms::ListView::Row copy = lvwCustomProps.RowAt(from);
    CopyRowTo(copy, lvwCustomProps.RowCount() + 1, dialog.reading.attributeRows.At(from));
    RemoveListRow(from);
    lvwCustomProps.SelectRow(lvwCustomProps.RowCount());
    lvwCustomProps.Redraw();
}

// After a drop: the list, the dialog, the tab strip and the page, in that order.
void AttributePage::EndDrop() {
    lvwCustomProps.SetMousePointer(forms::kPointerDefault);
    form_.SetMousePointer(forms::kPointerDefault);
    dialog.tabSymBehavior.SetMousePointer(forms::kPointerDefault);
    dialog.Frame1[1]->SetMousePointer(forms::kPointerDefault);
    dragItem = 0;
}

void AttributePage::CancelDrag() {
    Guard(procedure::Attributes_CancelDrag, [&] {
        // A held row the list no longer has (the list was filled afresh) is no drag.
        if (dragItem > lvwCustomProps.RowCount()) dragItem = 0;
        if (dragItem) {
            lvwCustomProps.SelectRow(dragItem);
            lvwCustomProps.Geometry().EnsureVisible(dragItem);
            dragItem = 0;
        }
        lvwCustomProps.SetMousePointer(forms::kPointerDefault);
        dialog.tabSymBehavior.SetMousePointer(forms::kPointerDefault);
        dialog.Frame1[1]->SetMousePointer(forms::kPointerDefault);
        form_.SetMousePointer(forms::kPointerDefault);
    });
}

// A press on a row starts the drag at once: a plain click is a drag
// dropped on its own row.
void AttributePage::lvwCustomProps_MouseDown(const forms::MouseArgs& args) {
    const base::ScopedFlag choosing(choosingRow_);
    Guard(procedure::Attributes_lvwCustomProps_MouseDown, [&] {
        if (lvwCustomProps.CurrentRow() != 0) lvwCustomProps.Unselect();
        dragItem = lvwCustomProps.Geometry().HitTest(args.x, args.y);
        if (dragItem) {
            lvwCustomProps.SelectRow(dragItem);
            // The fields show the row the press highlights, whatever the drag then does.
            ChooseRow(procedure::Attributes_lvwCustomProps_MouseDown);
            lvwCustomProps.SetMousePointer(forms::kPointerCustom);
        }
    });
}

void AttributePage::lvwCustomProps_MouseMove(const forms::MouseArgs& args) {
    Guard(procedure::Attributes_lvwCustomProps_MouseMove, [&] {
        if (args.button == 0) {
            lvwCustomProps.SetMousePointer(forms::kPointerDefault);
            return;
        }
        forms::ListGeometry& geometry = lvwCustomProps.Geometry();
        // Held over the first visible row: one row up per move.
        const int first = geometry.FirstVisibleRow();
        if (first != 0 && lastDragOverItem == first && first > 1) {
            lvwCustomProps.SelectRow(first - 1);
            geometry.EnsureVisible(first - 1);
        }
        if (!dragItem) return;
        const int over = geometry.HitTest(args.x, args.y);
        if (over) {
            lvwCustomProps.SelectRow(over);
            geometry.EnsureVisible(over);
        }
        lastDragOverItem = over;
    });
}

void AttributePage::lvwCustomProps_MouseUp(const forms::MouseArgs& args) {
    const base::ScopedFlag choosing(choosingRow_);
    Guard(procedure::Attributes_lvwCustomProps_MouseUp, [&] {
        if (!dragItem) return;
        forms::ListGeometry& geometry = lvwCustomProps.Geometry();
        const int target = geometry.HitTest(args.x, args.y);
        if (target == 0) {
            const int first = geometry.FirstVisibleRow();
            if (first != 0 && args.y < geometry.RowTop(first)) return CancelDrag();  // over the column headers
            MoveRowToEnd(dragItem);
            return EndDrop();
        }
        // On its own row: nothing moves; the Click that follows resets the pointer.
        if (target == dragItem) {
            dragItem = 0;
            return;
        }
        MoveRow(dragItem, target);
        EndDrop();
    });
}

void AttributePage::lvwCustomProps_KeyDown(int keyCode, int shift) {
    Guard(procedure::Attributes_lvwCustomProps_KeyDown, [&] {
        if (RowClipboardKeyDown(keyCode, shift)) return;
        if ((shift & (forms::kShiftMask | forms::kCtrlMask | forms::kAltMask)) != forms::kAltMask) return;
        const int row = lvwCustomProps.CurrentRow();
        if (row == 0) return;
        if (keyCode == kKeyUp && row > 1) MoveRow(row, row - 1);
        else if (keyCode == kKeyDown && row < lvwCustomProps.RowCount()) MoveRow(row, row + 1);
    });
}

}  // namespace command
