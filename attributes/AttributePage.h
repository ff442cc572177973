// The custom attributes tab, Frame1(1): the working list of custom
// attributes, its editor and its drag-and-drop ordering.
#pragma once

#include "ground/Page.h"
#include "ground/SessionReading.h"
#include "ground/Variant.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace command {

class AttributePage : public PageBase {
public:
    explicit AttributePage(const PageContext& context);

    forms::Label lblName{form_, "lblName", frame_};
    forms::TextBox txtAttrName{form_, "txtAttrName", frame_};
    forms::Label lblType{form_, "lblType", frame_};
    forms::ComboBox cboType{form_, "cboType", forms::ComboStyle::DropDownList, frame_};
    forms::Label lblValue{form_, "lblValue", frame_};
    forms::TextBox txtValue{form_, "txtValue", frame_};
    forms::Frame fraYesNo{form_, "fraYesNo", frame_};
    forms::OptionButton optTrue{form_, "optTrue", &fraYesNo};
    forms::OptionButton optFalse{form_, "optFalse", &fraYesNo};
    forms::Button cmdAttrAdd{form_, "cmdAttrAdd", frame_};
    forms::Button cmdAttrModify{form_, "cmdAttrModify", frame_};
    forms::Button cmdDelete{form_, "cmdDelete", frame_};
    forms::Label lblDragProp{form_, "lblDragProp", frame_};
    forms::ListView lvwCustomProps{form_, "lvwCustomProps", frame_};

    // Custom attribute names deleted in the editor and not yet removed from
    // the symbol; made on the first visit to the tab.
    std::unique_ptr<std::vector<std::string>> pendingDeletions;
    // The editor's texts, read at start-up.
    std::string colHeaderName, colHeaderValue, colHeaderType, typeNameBoolean, typeNameText, typeNameDate,
        typeNameNumber, boolTextTrue, boolTextFalse, typeNameCurrency;
    int dragItem = 0;  // list rows are plain positions here; 0 is none
    int lastDragOverItem = 0;
    int attrEditState = 0;
    // False once a reading of the list failed part-way: the list then does
    // not hold every custom attribute, and writing it back would lose the rest.
    bool readComplete = true;
    // The store (AttributeStore.cpp).
    void ReadCustomProperties();
    void WriteCustomProperties();
    void ApplyPendingDeletions();
    // The value a row's texts stand for, as the write stores it; nothing
    // for a type text that is none of the five. Throws Failure when the
    // text does not convert.
    std::optional<Variant> RowValue(const std::string& valueText, const std::string& typeText);
    // What a row left as it was read is written back as: the value it was
    // read with, as an integer only where one holds it exactly.
    Variant UnchangedValue(const Variant& stored, const std::string& valueText) const;

    // The editor (AttributePage.cpp).
    // Its captions, texts and lists, from the resource library.
    void LoadTexts();
    // The state every session starts from and ends with: no drag, no deletion pending.
    void BeginSession();
    void EndSession();
    void ChangeControlState();
    bool ValidateAttribute(const std::string& valueText, const std::string& typeName);
    int FindItemIndex(const std::string& name);
    void cmdAttrAdd_Click();
    void cmdAttrModify_Click();
    void cmdDelete_Click();
    void lvwCustomProps_Click();
    void cboType_Click();

    // The ordering (AttributeDrag.cpp).
    void CancelDrag();
    void lvwCustomProps_MouseDown(const forms::MouseArgs& args);
    void lvwCustomProps_MouseMove(const forms::MouseArgs& args);
    void lvwCustomProps_MouseUp(const forms::MouseArgs& args);
    void lvwCustomProps_KeyDown(int keyCode, int shift);
    // While a row is chosen or pressed, the page's own updates of the
    // fields are not the user's changes.
    bool ChoosingRow() const { return choosingRow_; }

    // The rows on the clipboard (AttributeClipboard.cpp): Ctrl+C,
    // Ctrl+Shift+C and Ctrl+V; false for any other key.
    bool RowClipboardKeyDown(int keyCode, int shift);

private:
    bool choosingRow_ = false;
    // The reading's steps (AttributeStore.cpp).
    template <class StoredAttribute>
    void AppendRow(const std::string& name, StoredAttribute& attribute);
    void ReadStoreRows(int rowsBefore);
    void ReadSetRows(DefinitionAttributeSet& set, int rowsBefore);
    // The "SymbolAttr" set, or null when the symbol has none. A definition
    // missing, or a set it says it has and does not hand out, fails when
    // `mustHand`, and is no set otherwise.
    Ref<DefinitionAttributeSet> SymbolAttrSet(bool mustHand);
    // The write's steps.
    class CustomWrite;
    bool MayWrite();
    // The arrow keys that choose a row, and with Alt move it.
    static constexpr int kKeyUp = 38;
    static constexpr int kKeyDown = 40;
    // The steps of choosing a row, shared by Click, GotFocus and KeyUp.
    void ChooseRow(const char* procedure);
    // Add and Modify on a found row: validates, then sets its type and value.
    void UpdateRow(int row);
    // The value text the fields give: the Yes/No texts for a Yes/No type.
    std::string FieldValueText() const;
    bool FieldsValid();
    // Moves row `from` onto row `to` as a drop does, and selects the copy.
    void MoveRow(int from, int to);
    void MoveRowToEnd(int from);
    // The copy stands for its texts unless given what the row was read as.
    void CopyRowTo(const forms::ListView::Row& row, int position, const RowReadings::Value& reading = {});
    void RowInserted(int position);
    void RemoveListRow(int position);
    void EndDrop();
    void WireDragSurfaces();
    // Copy and paste (AttributeClipboard.cpp).
    void CopyRows(bool all);
    void PasteRows();
    bool PasteTextLine(const std::vector<std::string>& fields);
    bool PastePrivateRow(const std::string& name, const std::optional<Variant>& value);
    void PutPastedRow(const std::string& name, const std::string& valueText, const std::string& typeText,
                      const std::optional<Variant>& exact);
    // The value a row stands for exactly: the one it remembers, or the one
    // its texts give; nothing when they give none.
    std::optional<Variant> ExactValue(int row);
    // The row remembers the value, as a row read from the symbol does.
    void RememberValue(int row, const Variant& value);
    std::unordered_map<std::string, int> pastedNames_;  // during a paste: lower-case name to row
};

}  // namespace command
