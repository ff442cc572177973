// The icons tab, Frame1(5), and the general tab, Frame1(6).
#pragma once

#include "ground/Page.h"

#include <string>

namespace command {

class IconPage : public PageBase {
public:
    explicit IconPage(const PageContext& context);

    forms::OptionButton optAutomaticIconGeneration{form_, "optAutomaticIconGeneration", frame_};
    forms::OptionButton optIconFromSheet{form_, "optIconFromSheet", frame_};
    forms::OptionButton optUseBitmap{form_, "optUseBitmap", frame_};
    forms::Label lblSmall{form_, "lblSmall", frame_};
    forms::TextBox txtSmallBitmap{form_, "txtSmallBitmap", frame_};
    forms::Button cmdBitmapBrowse{form_, "cmdBitmapBrowse", frame_};
    forms::Label lblLarge{form_, "lblLarge", frame_};
    forms::TextBox txtLargeBitmap{form_, "txtLargeBitmap", frame_};
    forms::Button cmdLargeBitmapBrowse{form_, "cmdLargeBitmapBrowse", frame_};

    // The files last chosen with the Browse buttons.
    std::string smallBitmapPath, largeBitmapPath;

    // Its captions, texts and lists, from the resource library.
    void LoadTexts();
    // The state every session starts from: the bitmap controls disabled.
    void BeginSession();
    void EnableDisableIconBitmapControls(bool enabled);
    void ApplyIconProperties();

private:
    // Browse: the file-open dialog for one of the two sizes.
    void Browse(const char* procedure, std::string& path, forms::TextBox& box);
};

class GeneralPage : public PageBase {
public:
    explicit GeneralPage(const PageContext& context);

    forms::Label lblHelpFile{form_, "lblHelpFile", frame_};
    forms::TextBox txtHelpFile{form_, "txtHelpFile", frame_};
    forms::Label lblHelpContext{form_, "lblHelpContext", frame_};
    forms::TextBox txtHelpContext{form_, "txtHelpContext", frame_};
    forms::Label lblDescription{form_, "lblDescription", frame_};
    forms::TextBox txtDescription{form_, "txtDescription", frame_};
    forms::CheckBox chkLinear{form_, "chkLinear", frame_};

    // Its captions, texts and lists, from the resource library.
    void LoadTexts();
    // The behaviour attribute its description box shows: the reading hands each one
    // over (true when it is the page's), the write adds it when it has a text.
    bool ReadBehaviorAttribute(const std::string& name, const Variant& value);
    void WriteBehaviorAttributes(const BehaviorAdd& add) const;
    void ReadHelpContext();
    void AddHelpContext();
};

}  // namespace command
