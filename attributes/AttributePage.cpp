// The custom attributes tab: its layout and the attribute editor (name
// box, type box, value box or Yes/No pair, and add, modify and delete).
//
// Choosing a row copies it into the fields under attributeListRunning, so
// the Change and Click handlers that copying runs do not mark the dialog
// changed; only the user's own edits do.
#include "attributes/AttributePage.h"

#include "ground/DialogState.h"
#include "ground/ErrorReporting.h"
#include "ground/ProcedureNames.h"
#include "platform/Locale.h"
#include "platform/Platform.h"
#include "base/ScopedFlag.h"
#include "base/Text.h"
#include "forms/UserInput.h"
#include "resources/ResourceIds.h"
#include "resources/StringIds.h"
#include "services/Resources.h"

namespace command {

using services::Res;

namespace {

constexpr int kMessageOkOnly = 0;
// The project's title: what a message box shows when it is given none.
constexpr char kDefaultTitle[] = "tslSymbolBehavior";

void SelectAll(forms::TextBox& box) {
    if (box.Text().empty()) return;
    box.SetSelStart(0);
    box.SetSelLength(base::CharCount(box.Text()));
}

}  // namespace

AttributePage::AttributePage(const PageContext& context) : PageBase(context) {
    lblName.Move(120, 150, 900, 255);
    txtAttrName.Move(1080, 120, 3900, 315);
    cmdAttrAdd.Move(5160, 120, 1320, 345);
    lblType.Move(120, 570, 900, 255);
    cboType.Move(1080, 540, 3900, 315);
    cmdAttrModify.Move(5160, 540, 1320, 345);
    lblValue.Move(120, 990, 900, 255);
    txtValue.Move(1080, 960, 3900, 315);
    fraYesNo.Move(1080, 930, 3900, 375);
    optTrue.Move(0, 60, 1800, 300);
    optFalse.Move(1920, 60, 1800, 300);
    cmdDelete.Move(5160, 960, 1320, 345);
    lblDragProp.Move(120, 1440, 6360, 255);
    lvwCustomProps.Move(120, 1740, 6360, 2520);
    fraYesNo.SetVisible(false);
    fraYesNo.SetCaption("");

    cmdAttrAdd.Click = [this] { cmdAttrAdd_Click(); };
    cmdAttrModify.Click = [this] { cmdAttrModify_Click(); };
    cmdDelete.Click = [this] { cmdDelete_Click(); };
    cboType.Click = [this] { cboType_Click(); };
    cboType.Change = [this] { Guard(procedure::cboType_Change, [&] { dialog.EnableApplyButton(); }); };
    txtAttrName.Change = [this] { Guard(procedure::txtAttrName_Change, [&] { dialog.EnableApplyButton(); }); };
    txtAttrName.GotFocus = [this] {
        Guard(procedure::txtAttrName_GotFocus, [&] {
            SelectAll(txtAttrName);
            attrEditState = 1;
            ChangeControlState();
        });
    };
    // Every key is taken as typed; a key only says a new name is coming.
    txtAttrName.KeyPress = [this](int&) {
        Guard(procedure::Attributes_txtAttrName_KeyPress, [&] {
            attrEditState = 1;
            ChangeControlState();
        });
    };
    txtValue.Change = [this] {
        Guard(procedure::Attributes_txtValue_Change, [&] {
            dialog.EnableApplyButton();
            if (attrEditState == 1) return;
            attrEditState = 2;
            ChangeControlState();
        });
    };
    txtValue.GotFocus = [this] { Guard(procedure::txtValue_GotFocus, [&] { SelectAll(txtValue); }); };
    optTrue.Click = [this] { Guard(procedure::optTrue_Click, [&] { dialog.EnableApplyButton(); }); };
    optFalse.Click = [this] { Guard(procedure::optFalse_Click, [&] { dialog.EnableApplyButton(); }); };

    lvwCustomProps.Click = [this] { lvwCustomProps_Click(); };
    lvwCustomProps.GotFocus = [this] { ChooseRow(procedure::lvwCustomProps_GotFocus); };
    lvwCustomProps.KeyUp = [this](int keyCode, int shift) {
        // Alt with an arrow moves the row instead (KeyDown).
        if ((keyCode == kKeyUp || keyCode == kKeyDown) && !(shift & forms::kAltMask)) ChooseRow(procedure::lvwCustomProps_KeyUp);
    };
    lvwCustomProps.KeyDown = [this](int keyCode, int shift) { lvwCustomProps_KeyDown(keyCode, shift); };
    WireDragSurfaces();
}

void AttributePage::LoadTexts() {
    lblName.SetCaption(Res(IDS_ACTION_NAME));
    lblType.SetCaption(Res(IDS_ATTR_TYPE));
    lblValue.SetCaption(Res(IDS_ATTR_VALUE));
    lblDragProp.SetCaption(Res(IDS_ATTR_DRAG_HINT));
    cmdAttrAdd.SetCaption(Res(IDS_ATTR_ADD));
    cmdAttrModify.SetCaption(Res(IDS_MODIFY));
    cmdDelete.SetCaption(Res(IDS_REMOVE));
    optTrue.SetCaption(Res(IDS_OPT_TRUE));
    optFalse.SetCaption(Res(IDS_OPT_FALSE));
    colHeaderName = Res(IDS_COL_NAME);
    colHeaderValue = Res(IDS_COL_VALUE);
    colHeaderType = Res(IDS_COL_TYPE);
    typeNameBoolean = Res(IDS_TYPE_BOOLEAN);
    typeNameText = Res(IDS_TYPE_TEXT);
    typeNameDate = Res(IDS_TYPE_DATE);
    typeNameNumber = Res(IDS_TYPE_NUMBER);
    boolTextTrue = Res(IDS_BOOL_TRUE);
    boolTextFalse = Res(IDS_BOOL_FALSE);
    typeNameCurrency = Res(IDS_TYPE_CURRENCY);

    lvwCustomProps.columns.clear();
    const int third = lvwCustomProps.Width() / 3;
    lvwCustomProps.AddColumn(Res(IDS_COL_NAME), third);
    lvwCustomProps.AddColumn(Res(IDS_COL_VALUE), third);
    lvwCustomProps.AddColumn(Res(IDS_COL_TYPE), third);
    lvwCustomProps.SetMouseIcon(IDC_DROP_TARGET);

    for (int id : {IDS_TYPE_TEXT, IDS_TYPE_DATE, IDS_TYPE_NUMBER, IDS_TYPE_BOOLEAN, IDS_TYPE_CURRENCY}) cboType.AddItem(Res(id));
}

void AttributePage::BeginSession() { ChangeControlState(); }

void AttributePage::EndSession() {
    dragItem = 0;
    lastDragOverItem = 0;
    pendingDeletions.reset();
}

void AttributePage::ChangeControlState() {
    Guard(procedure::Attributes_ChangeControlState, [&] {
        cmdAttrAdd.SetEnabled(attrEditState == 1);
        cmdAttrModify.SetEnabled(attrEditState == 2);
        cmdDelete.SetEnabled(attrEditState == 2);
    });
}

bool AttributePage::ValidateAttribute(const std::string& valueText, const std::string& typeName) {
    return GuardResult(procedure::Attributes_ValidateAttribute, false, [&] {
        if (typeName == typeNameText) return true;
        if (typeName == typeNameBoolean) return valueText == boolTextFalse || valueText == boolTextTrue;
        // The write's own conversion: what passes here, the write can store.
        if (typeName == typeNameNumber || typeName == typeNameCurrency || typeName == typeNameDate) {
            try {
                return RowValue(valueText, typeName).has_value();
            } catch (const base::Failure&) {
                return false;
            }
        }
        return false;
    });
}

// A position, not a 16-bit number: a list may hold far more than 32 767 rows.
int AttributePage::FindItemIndex(const std::string& name) {
    return GuardResult(procedure::Attributes_FindItemIndex, 0, [&] {
        for (int row = 1; row <= lvwCustomProps.RowCount(); ++row)
            if (lvwCustomProps.RowAt(row).text == name) return row;
        return -1;
    });
}

std::string AttributePage::FieldValueText() const {
    if (cboType.Text() != typeNameBoolean) return txtValue.Text();
    return optTrue.Value() ? boolTextTrue : boolTextFalse;
}

// False, after telling the user, when the fields hold a value the type does
// not take. A Yes/No entry is always valid.
bool AttributePage::FieldsValid() {
    if (cboType.Text() == typeNameBoolean || ValidateAttribute(txtValue.Text(), cboType.Text())) return true;
    platform::Ui().MessageBox(Res(IDS_MSG_VALUE_NOT_VALID), kDefaultTitle, kMessageOkOnly);
    return false;
}

void AttributePage::UpdateRow(int row) {
    if (!FieldsValid()) return;
    // From now on the row stands for what its texts say.
    dialog.reading.attributeRows.Drop(row);
    lvwCustomProps.SetSubItem(row, 2, cboType.Text());
    lvwCustomProps.SetSubItem(row, 1, FieldValueText());
}

void AttributePage::cmdAttrAdd_Click() {
    Guard(procedure::Attributes_cmdAttrAdd_Click, [&] {
        dialog.EnableApplyButton();
        // A name that has a row already, in any letter case, updates it.
        if (const int found = lvwCustomProps.FindItem(txtAttrName.Text())) return UpdateRow(found);
        if (!FieldsValid()) return;
        const int row = lvwCustomProps.AddRow(txtAttrName.Text());
        dialog.reading.attributeRows.Insert(row, {});
        lvwCustomProps.SetSubItem(row, 1, FieldValueText());
        lvwCustomProps.SetSubItem(row, 2, cboType.Text());
    });
}

void AttributePage::cmdAttrModify_Click() {
    Guard(procedure::Attributes_cmdAttrModify_Click, [&] {
        dialog.EnableApplyButton();
        if (const int found = lvwCustomProps.FindItem(txtAttrName.Text())) UpdateRow(found);
    });
}

void AttributePage::cmdDelete_Click() {
    Guard(procedure::Attributes_cmdDelete_Click, [&] {
        dialog.EnableApplyButton();
        const int position = FindItemIndex(txtAttrName.Text());
        if (position > 0) RemoveListRow(position);
        // Recorded even without a row: Apply removes the stored attribute of
        // that name, in any letter case.
        if (!pendingDeletions) pendingDeletions = std::make_unique<std::vector<std::string>>();
        pendingDeletions->push_back(txtAttrName.Text());
    });
}

void AttributePage::lvwCustomProps_Click() { ChooseRow(procedure::Attributes_lvwCustomProps_Click); }

void AttributePage::ChooseRow(const char* procedure) {
    const base::ScopedFlag choosing(choosingRow_);
    Guard(procedure, [&] {
        lvwCustomProps.SetMousePointer(forms::kPointerDefault);
        attrEditState = 2;
        ChangeControlState();
        const int row = lvwCustomProps.CurrentRow();
        if (row == 0) return;
        lvwCustomProps.SelectRow(row);
        txtAttrName.SetText(lvwCustomProps.RowAt(row).text);
        const std::string typeText = lvwCustomProps.SubItem(row, 2);
        const std::string valueText = lvwCustomProps.SubItem(row, 1);
        // A row without a known type (read from an attribute of another
        // type) leaves the type box empty instead of failing.
        int index = -1;
        for (int i = 0; i < cboType.ListCount(); ++i)
            if (cboType.Items()[static_cast<std::size_t>(i)] == typeText) {
                index = i;
                break;
            }
        cboType.SetListIndex(index);
        if (typeText != typeNameBoolean) txtValue.SetText(valueText);
        else if (valueText == boolTextTrue) optTrue.SetValue(true);
        else optFalse.SetValue(true);
    });
}

void AttributePage::cboType_Click() {
    Guard(procedure::Attributes_cboType_Click, [&] {
        if (cboType.Text() == typeNameBoolean) {
            fraYesNo.SetVisible(true);
            optTrue.SetValue(true);
            txtValue.SetVisible(false);
        } else {
            fraYesNo.SetVisible(false);
            txtValue.SetVisible(true);
        }
    });
}

}  // namespace command
