// The behaviours tab, Frame1(0): the behaviour attribute vocabulary and the
// rules that tie the tab's options together.
#pragma once

#include "ground/Page.h"

#include <string>

namespace command {

class BehaviorPage : public PageBase {
public:
    explicit BehaviorPage(const PageContext& context);

    forms::CheckBox chkIsLabel{form_, "chkIsLabel", frame_};
    forms::CheckBox chkMirror{form_, "chkMirror", frame_};
    forms::CheckBox chkGlueToTarget{form_, "chkGlueToTarget", frame_};
    forms::CheckBox chkAlignParallel{form_, "chkAlignParallel", frame_};
    forms::CheckBox chkAllowRotationByRelationships{form_, "chkAllowRotationByRelationships", frame_};
    forms::CheckBox chkLayerDisplay{form_, "chkLayerDisplay", frame_};
    forms::CheckBox chkGraphicsFitToText{form_, "chkGraphicsFitToText", frame_};
    forms::CheckBox chkScaleHandles{form_, "chkScaleHandles", frame_};
    forms::CheckBox chkMirrorHandles{form_, "chkMirrorHandles", frame_};
    forms::CheckBox chkRotateHandles{form_, "chkRotateHandles", frame_};
    forms::CheckBox chkSplitOnDrop{form_, "chkSplitOnDrop", frame_};
    forms::CheckBox chkLeader{form_, "chkLeader", frame_};
    forms::Label lblDropAs{form_, "lblDropAs", frame_};
    forms::ComboBox cboOutput{form_, "cboOutput", forms::ComboStyle::DropDownList, frame_};
    forms::Label lblStepRotation{form_, "lblStepRotation", frame_};
    forms::TextBox txtAngle{form_, "txtAngle", frame_};
    forms::Frame fraDoubleClickLabelPosition{form_, "fraDoubleClickLabelPosition", frame_};
    forms::OptionButton optTop{form_, "optTop", &fraDoubleClickLabelPosition};
    forms::OptionButton optCenter{form_, "optCenter", &fraDoubleClickLabelPosition};
    forms::OptionButton optBottom{form_, "optBottom", &fraDoubleClickLabelPosition};

    // Its captions, texts and lists, from the resource library.
    void LoadTexts();
    // The state every session starts from.
    void BeginSession();

    void ReadSymbolBehaviors();
    void SetSymbolBehaviors();
    void ReadHonorLayerDisplay();
    void WriteHonorLayerDisplay();
    void chkIsLabel_Click();
    void chkAllowRotationByRelationships_Click();

private:
    // The stored rotation step and the text it was shown as.
    std::string shownAngle_;
    double storedAngle_ = 0;
};

}  // namespace command
