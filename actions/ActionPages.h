// The standard actions tab, Frame1(3), and the custom actions tab, Frame1(4).
#pragma once

#include "ground/Page.h"
#include "ground/SessionReading.h"

#include <optional>
#include <string>
#include <vector>

namespace command {

class StandardActionsPage : public PageBase {
public:
    explicit StandardActionsPage(const PageContext& context);

    forms::Frame fraProgrammaticIdentifiers{form_, "fraProgrammaticIdentifiers", frame_};
    forms::Label lblOnDrop{form_, "lblOnDrop", &fraProgrammaticIdentifiers};
    forms::TextBox txtOnDrop{form_, "txtOnDrop", &fraProgrammaticIdentifiers};
    forms::Label lblDoubleClick{form_, "lblDoubleClick", &fraProgrammaticIdentifiers};
    forms::TextBox txtOnDoubleClick{form_, "txtOnDoubleClick", &fraProgrammaticIdentifiers};
    forms::Label lblOnPropertyChange{form_, "lblOnPropertyChange", &fraProgrammaticIdentifiers};
    forms::TextBox txtOnProperties{form_, "txtOnProperties", &fraProgrammaticIdentifiers};
    forms::Label lblRightClick{form_, "lblRightClick", &fraProgrammaticIdentifiers};
    forms::TextBox txtOnRightClick{form_, "txtOnRightClick", &fraProgrammaticIdentifiers};
    forms::Label lblOnModify{form_, "lblOnModify", &fraProgrammaticIdentifiers};
    forms::TextBox txtOnModify{form_, "txtOnModify", &fraProgrammaticIdentifiers};

    // Its captions, texts and lists, from the resource library.
    void LoadTexts();
    // The behaviour attributes its boxes show: the reading hands each one
    // over (true when it is the page's), the write adds those with a text.
    bool ReadBehaviorAttribute(const std::string& name, const Variant& value);
    void WriteBehaviorAttributes(const BehaviorAdd& add) const;
    void PopulateStandardActions();
    void CreateStandardActions();

    // Property-change (2) and double-click (3) actions whose stored value
    // could not be read: Apply leaves them as stored until the user changes
    // their box, so that a failed reading never clears them.
    bool propertyChangeUnread = true;
    bool doubleClickUnread = true;
};

class CustomActionsPage : public PageBase {
public:
    explicit CustomActionsPage(const PageContext& context);

    forms::Label lblCustomActionName{form_, "lblCustomActionName", frame_};
    forms::TextBox txtCustomActionName{form_, "txtCustomActionName", frame_};
    forms::Label lblProgrammaticIdentifier{form_, "lblProgrammaticIdentifier", frame_};
    forms::TextBox txtCustomAction{form_, "txtCustomAction", frame_};
    forms::Button cmdAdd{form_, "cmdAdd", frame_};
    forms::Button cmdModify{form_, "cmdModify", frame_};
    forms::Button cmdRemove{form_, "cmdRemove", frame_};
    forms::Grid mfgCustomActions{form_, "mfgCustomActions", 2, 3, frame_};

    // Its captions, texts and lists, from the resource library.
    void LoadTexts();
    void InitializeGrid();
    void PopulateCustomActionsGrid();
    void CreateCustomActions();
    void cmdAdd_Click();
    void cmdModify_Click();
    void cmdRemove_Click();

    // False until the stored list has been read whole: Apply then leaves the
    // stored list as it is rather than rebuild it from a partial grid.
    bool listRead = false;
    // A list too long to be rebuilt was reported once, at an Apply.
    bool tooLongReported = false;

    // The stored list as read is dialog.reading.customActions.
    using StoredAction = SessionReading::StoredAction;

    // The rows on the clipboard (ActionClipboard.cpp): Ctrl+C, Ctrl+Shift+C
    // and Ctrl+V; false for any other key.
    bool RowClipboardKeyDown(int keyCode, int shift);

private:
    // Copies the cells of the selection's end row into the two boxes.
    void CopySelectedRow(const char* procedure);
    void CopyRows(bool all);
    void PasteRows();
};

}  // namespace command
