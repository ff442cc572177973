// The custom attributes tab, Frame1(1): the working list of custom
// attributes, its editor and its drag-and-drop ordering.
#pragma once

#include "command/Page.h"

#include <memory>
#include <string>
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

    // To be filled by the custom attributes tab's store and editor.
    void ChangeControlState();
    void ReadCustomProperties();
    void WriteCustomProperties();
    void ApplyPendingDeletions();
};

}  // namespace command
