// The behaviour tab: the behaviour attribute vocabulary, its reading and
// writing, and the rules that tie the tab's options together.
//
// An attribute is stored only when its setting differs from the default
// ("_GlueToTarget" always, "_Description" whenever it has a text). Writing
// removes every attribute of the vocabulary and adds back the non-default
// ones; no other attribute is ever read, removed or changed.
#include "behaviors/BehaviorPage.h"

#include "actions/ActionPages.h"
#include "ground/DialogState.h"
#include "icons_general/IconGeneralPages.h"
#include "ground/ErrorReporting.h"
#include "ground/ProcedureNames.h"
#include "platform/Locale.h"
#include "platform/Platform.h"
#include "base/Text.h"
#include "resources/StringIds.h"
#include "services/Resources.h"

#include <algorithm>
#include <string_view>

namespace command {

using services::Res;

namespace {

// The angle box shows degrees while "_RotateStep" holds radians; this converts both ways, 90
// degrees being about 1.5708.
constexpr double kPi = 3.14159265358979;
constexpr int kMessageOkOnly = 0;

// A name that is read or written through this page must be listed here. Reading passes over names
// not in the list, and the removal pass would leave an unlisted one in the store before it is
// added again. The command names and "_Description" are handled by no control of this page; they
// are offered to the standard actions and general pages.
constexpr std::string_view kVocabulary[] = {
    "_AlignParallel",     "_CanMirror",         "_Output",
    "_RotateStep",        "_GlueToTarget",      "_IsLabel",
    "_Leaderline",        "_GraphicsFitToText", "_PostDropCommand",
    "_DoubleClickCommand", "_RightClickCommand", "_SelectModifyCommand",
    "_PropertyChangeCommand", "_MirrorHandles", "_RotateHandles",
    "_ScaleHandles",      "_Description",       "_DoubleClickLabelPosition",
    "_SplitElementOnDrop",
};

// The comparison is exact, case included. Reading and removal share this test, so they agree on
// which attributes belong to the tab.
bool IsBehaviorAttribute(const std::string& name) {
    return std::find(std::begin(kVocabulary), std::end(kVocabulary), name) != std::end(kVocabulary);
}


int Checked(bool value) { return value ? 1 : 0; }

// The removal pass: from the last attribute to the first, each one of the
// vocabulary removed by its name. With the names known and each held once,
// that removes exactly the vocabulary's attributes from the last to the
// first, and nothing need be read; a vocabulary name held twice leaves to
// the host which one goes, so the pass then reads the store as it goes.
void RemoveBehaviorAttributes(AttributeSet& store, StoreNames& names) {
    names.Ensure(store);
    // Names are gathered first and removed after the walk, so the list does not change under the
    // walk, and whether a name is held twice is known before anything has been removed.
    std::vector<std::string> found;
    bool twice = false;
    names.ForEachFromLast([&](std::size_t, const std::string& name) {
        if (!IsBehaviorAttribute(name)) return;
        found.push_back(name);
        twice = twice || names.CountOf(name) > 1;
    });
    if (!twice) {
        for (const std::string& name : found) names.Remove(store, name);
        return;
    }
    // The removals below go straight to the store, so the names held here would no longer match
    // it.
    names.Forget();
    // Items are numbered from 1. Each pass removes at most one, so item n - 1 still exists on the
    // next pass, whichever of two attributes with the same name the host took.
    for (int n = store.Count(); n >= 1; --n) {
        Ref<Attribute> item = store.Item(n);
        if (!item) base::Raise(base::kObjectNotSet);
        const std::string name = item->Name();
        if (IsBehaviorAttribute(name)) store.Remove(name);
    }
}

}  // namespace

// Lays out the controls, sets their starting state and then wires the handlers. The handlers
// capture `this`, so the page must stay at the same address for as long as its controls can call
// them.
BehaviorPage::BehaviorPage(const PageContext& context) : PageBase(context) {
    forms::CheckBox* column[] = {&chkIsLabel,           &chkMirror,        &chkGlueToTarget,  &chkAlignParallel,
                                 &chkAllowRotationByRelationships,         &chkLayerDisplay,  &chkGraphicsFitToText,
                                 &chkScaleHandles,      &chkMirrorHandles, &chkRotateHandles, &chkSplitOnDrop,
                                 &chkLeader};
    // The boxes stand 330 apart in the order of the array, the first at 120 and the twelfth at
    // 3750, so changing the array's order changes the layout.
    int top = 120;
    for (forms::CheckBox* box : column) {
        box->Move(120, top, 3120, 300);
        top += 330;
    }
    lblDropAs.Move(3480, 120, 3000, 255);
    cboOutput.Move(3480, 390, 3000, 315);
    lblStepRotation.Move(3480, 840, 3000, 255);
    txtAngle.Move(3480, 1110, 1200, 315);
    fraDoubleClickLabelPosition.Move(3480, 1560, 3000, 1320);
    optTop.Move(120, 270, 2700, 300);
    optCenter.Move(120, 600, 2700, 300);
    optBottom.Move(120, 930, 2700, 300);

    // The design-time state, set before any handler is wired.
    chkScaleHandles.SetValue(1);
    chkMirrorHandles.SetValue(1);
    chkRotateHandles.SetValue(1);
    // A leader belongs to a label, and the label box starts unchecked; chkIsLabel_Click enables
    // this one.
    chkLeader.SetEnabled(false);
    // The angle for which SetSymbolBehaviors stores no "_RotateStep", so the box is right for a
    // symbol that lacks the attribute.
    txtAngle.SetText("90");

    chkIsLabel.Click = [this] { chkIsLabel_Click(); };
    chkAllowRotationByRelationships.Click = [this] { chkAllowRotationByRelationships_Click(); };
    // Mirroring depends on parallel alignment: without it the mirror box is cleared as well as
    // disabled, since SetSymbolBehaviors goes by the box's value and not by whether it is enabled.
    // Checking alignment enables the mirror box but leaves it unchecked.
    chkAlignParallel.Click = [this] {
        Guard(procedure::chkAlignParallel_Click, [&] {
            dialog.EnableApplyButton();
            if (chkAlignParallel.Value() == 1) {
                chkMirror.SetEnabled(true);
            } else {
                chkMirror.SetValue(0);
                chkMirror.SetEnabled(false);
            }
        });
    };
    // The options without a rule of their own only mark the dialog changed.
    struct Marker {
        forms::Control* control;
        const char* procedure;
    };
    const Marker markers[] = {
        {&chkMirror, procedure::chkMirror_Click},
        {&chkGlueToTarget, procedure::chkGlueToTarget_Click},
        {&chkLeader, procedure::chkLeader_Click},
        {&chkGraphicsFitToText, procedure::chkGraphicsFitToText_Click},
        {&chkScaleHandles, procedure::chkScaleHandles_Click},
        {&chkMirrorHandles, procedure::chkMirrorHandles_Click},
        {&chkRotateHandles, procedure::chkRotateHandles_Click},
        {&chkSplitOnDrop, procedure::chkSplitOnDrop_Click},
        {&optTop, procedure::optTop_Click},
        {&optCenter, procedure::optCenter_Click},
        {&optBottom, procedure::optBottom_Click},
        {&cboOutput, procedure::cboOutput_Change},
    };
    for (const Marker& m : markers) {
        // The procedure name is copied into the handler because `markers` is gone once the
        // constructor returns, while the handler runs much later.
        m.control->Click = [this, name = m.procedure] { Guard(name, [&] { dialog.EnableApplyButton(); }); };
    }
    // The dialog is marked changed before the text is tested, so text that is not a number enables
    // Apply too. The message does not undo the entry: the text is selected for retyping, and
    // SetSymbolBehaviors converts it again before it touches the store.
    txtAngle.Change = [this] {
        Guard(procedure::txtAngle_Change, [&] {
            dialog.EnableApplyButton();
            if (platform::Locale().IsNumeric(txtAngle.Text())) return;
            platform::Ui().MessageBox(Res(IDS_MSG_ANGLE_NOT_NUMBER), Res(IDS_MSG_TITLE), kMessageOkOnly);
            txtAngle.SetSelStart(0);
            txtAngle.SetSelLength(base::CharCount(txtAngle.Text()));
            txtAngle.SetFocus();
        });
    };
    txtAngle.GotFocus = [this] {
        Guard(procedure::txtAngle_GotFocus, [&] {
            if (txtAngle.Text().empty()) return;
            txtAngle.SetSelStart(0);
            // The length is in characters, not in the bytes of the UTF-8 text, which would differ
            // for anything beyond ASCII.
            txtAngle.SetSelLength(base::CharCount(txtAngle.Text()));
        });
    };
}

void BehaviorPage::LoadTexts() {
    chkIsLabel.SetCaption(Res(IDS_IS_LABEL));
    chkMirror.SetCaption(Res(IDS_MIRROR));
    chkGlueToTarget.SetCaption(Res(IDS_GLUE_TO_TARGET));
    chkAlignParallel.SetCaption(Res(IDS_ALIGN_PARALLEL));
    chkAllowRotationByRelationships.SetCaption(Res(IDS_ALLOW_ROTATION));
    chkLayerDisplay.SetCaption(Res(IDS_LAYER_DISPLAY));
    chkGraphicsFitToText.SetCaption(Res(IDS_GRAPHICS_FIT_TO_TEXT));
    chkScaleHandles.SetCaption(Res(IDS_SCALE_HANDLES));
    chkMirrorHandles.SetCaption(Res(IDS_MIRROR_HANDLES));
    chkRotateHandles.SetCaption(Res(IDS_ROTATE_HANDLES));
    chkSplitOnDrop.SetCaption(Res(IDS_SPLIT_ON_DROP));
    chkLeader.SetCaption(Res(IDS_LEADER));
    lblDropAs.SetCaption(Res(IDS_DROP_AS));
    lblStepRotation.SetCaption(Res(IDS_STEP_ROTATION));
    fraDoubleClickLabelPosition.SetCaption(Res(IDS_LABEL_POSITION));
    optTop.SetCaption(Res(IDS_POSITION_TOP));
    optCenter.SetCaption(Res(IDS_POSITION_CENTER));
    optBottom.SetCaption(Res(IDS_POSITION_BOTTOM));
    // Emptied first, so loading the texts again does not double the list.
    cboOutput.Clear();
    // The order is part of the stored format: "_Output" holds the position in this list, 1 for
    // group and 2 for separate. Position 0, symbol, is the default and is not stored.
    for (int id : {IDS_OUTPUT_SYMBOL, IDS_OUTPUT_GROUP, IDS_OUTPUT_SEPARATE}) cboOutput.AddItem(Res(id));
    cboOutput.SetListIndex(0);
}

// Bottom is what a missing "_DoubleClickLabelPosition" means, as the writer stores just 0 for top
// and 1 for center. It therefore has to be set before a symbol without that attribute is shown.
void BehaviorPage::BeginSession() { optBottom.SetValue(true); }

// Splits the options into those that need a label (leader, graphics fit) and those a label rules
// out. The first group is cleared when the label goes, so no stale check mark stays behind a
// disabled box; the second is only disabled.
void BehaviorPage::chkIsLabel_Click() {
    Guard(procedure::chkIsLabel_Click, [&] {
        dialog.EnableApplyButton();
        const bool label = chkIsLabel.Value() == 1;
        if (label) {
            chkLeader.SetEnabled(true);
            chkGraphicsFitToText.SetEnabled(true);
        } else {
            chkLeader.SetValue(0);
            chkLeader.SetEnabled(false);
            chkGraphicsFitToText.SetValue(0);
            chkGraphicsFitToText.SetEnabled(false);
        }
        // The output choice and the label position keep what they show;
        // neither is stored for a label.
        for (forms::Control* c : std::initializer_list<forms::Control*>{&cboOutput, &chkAllowRotationByRelationships,
                                                                       &fraDoubleClickLabelPosition, &optTop,
                                                                       &optBottom, &optCenter})
            c->SetEnabled(!label);
    });
}

// Checking this box takes over the options it excludes: they are disabled, their boxes cleared and
// the output set back to symbol. Unchecking makes options available again but does not bring back
// the earlier values.
void BehaviorPage::chkAllowRotationByRelationships_Click() {
    Guard(procedure::chkAllowRotationByRelationships_Click, [&] {
        dialog.EnableApplyButton();
        if (chkAllowRotationByRelationships.Value() == 1) {
            for (forms::Control* c : std::initializer_list<forms::Control*>{&chkIsLabel, &chkMirror, &chkGlueToTarget,
                                                                           &chkLeader, &chkGraphicsFitToText,
                                                                           &chkAlignParallel, &cboOutput})
                c->SetEnabled(false);
            for (forms::CheckBox* box : {&chkIsLabel, &chkMirror, &chkGlueToTarget, &chkAlignParallel, &chkLeader,
                                         &chkGraphicsFitToText})
                box->SetValue(0);
            cboOutput.SetText(Res(IDS_OUTPUT_SYMBOL));
        } else {
            chkIsLabel.SetEnabled(true);
            // Both need a label, and the label box was cleared when this one was checked; they
            // wait for chkIsLabel_Click.
            chkLeader.SetEnabled(false);
            chkGraphicsFitToText.SetEnabled(false);
            // The same tie to parallel alignment as in the chkAlignParallel handler, so the mirror
            // box is not enabled on its own.
            chkMirror.SetEnabled(chkAlignParallel.Value() == 1);
            chkGlueToTarget.SetEnabled(true);
            chkAlignParallel.SetEnabled(true);
            cboOutput.SetEnabled(true);
        }
    });
}

// Fills the tab from the stored attributes. A control is set when its attribute is met; with the
// mirror box as the exception, a missing attribute leaves its control as it was, so the defaults
// must be showing before this runs. The names go through the same dialog.reading.storeNames that
// SetSymbolBehaviors later removes and adds through.
void BehaviorPage::ReadSymbolBehaviors() {
    Guard(procedure::ReadSymbolBehaviors, [&] {
        if (!dialog.symbolAttributes) base::Raise(base::kObjectNotSet);
        struct BooleanAttribute {
            std::string_view name;
            forms::CheckBox* box;
        };
        const BooleanAttribute booleans[] = {
            {"_AlignParallel", &chkAlignParallel},   {"_CanMirror", &chkMirror},
            {"_GlueToTarget", &chkGlueToTarget},     {"_IsLabel", &chkIsLabel},
            {"_Leaderline", &chkLeader},             {"_GraphicsFitToText", &chkGraphicsFitToText},
            {"_ScaleHandles", &chkScaleHandles},     {"_MirrorHandles", &chkMirrorHandles},
            {"_RotateHandles", &chkRotateHandles},   {"_SplitElementOnDrop", &chkSplitOnDrop},
        };

        // Tells a missing "_CanMirror", which means mirroring is allowed, from one stored as
        // false.
        bool canMirrorPresent = false;
        // Forgets the angle of an earlier reading; otherwise, with no "_RotateStep" here,
        // SetSymbolBehaviors could take the old stored value for this symbol's.
        shownAngle_.clear();
        dialog.reading.storeNames.Walk(dialog.symbolAttributes->Enumerate(), [&](const Ref<Attribute>& attribute,
                                                                          const std::string& name) {
            if (!IsBehaviorAttribute(name)) return;
            const Variant value = attribute->Value();
            if (name == "_CanMirror") canMirrorPresent = true;
            // A value that does not convert is reported and passed over, so
            // one bad attribute does not cost the ones stored after it.
            Guard(procedure::ReadSymbolBehaviors, [&] {
                for (const auto& b : booleans) {
                    if (b.name != name) continue;
                    // A null value counts as off and is not put through the conversion.
                    const bool on = value.vt != vtNull && ToBool(value);
                    b.box->SetValue(Checked(on));
                    if (name == "_IsLabel") {
                        for (forms::Control* c : std::initializer_list<forms::Control*>{
                                 &fraDoubleClickLabelPosition, &optTop, &optCenter, &optBottom})
                            c->SetEnabled(!on);
                    }
                    // Leaves the inner guarded step, not the walk; the next attribute follows.
                    return;
                }
                // The boxes of the standard actions and general pages are theirs to fill.
                if (dialog.StandardActions().ReadBehaviorAttribute(name, value)) return;
                if (dialog.General().ReadBehaviorAttribute(name, value)) return;
                if (name == "_Output") {
                    const double v = ToDouble(value);
                    // The range is tested on the double, before it is narrowed to 16 bits. With
                    // the three entries of LoadTexts a stored 2 selects separate, while -1 or 3
                    // falls back to symbol.
                    cboOutput.SetListIndex(v >= 0 && v < cboOutput.ListCount() ? platform::RoundToInt16(v) : 0);
                } else if (name == "_RotateStep") {
                    const double stored = ToDouble(value);
                    txtAngle.SetText(platform::Locale().DoubleToText(stored * (180 / kPi)));
                    // Taken from the box rather than from the converted string, since
                    // SetSymbolBehaviors compares it with the box's text later. The exact radians
                    // are kept beside it.
                    shownAngle_ = txtAngle.Text();
                    storedAngle_ = stored;
                } else if (name == "_DoubleClickLabelPosition") {
                    const double v = ToDouble(value);
                    if (v == 0) optTop.SetValue(true);
                    else if (v == 1) optCenter.SetValue(true);
                    else optBottom.SetValue(true);
                }
            });
        });

        // Settled after the walk because the attributes may come in either order. Without
        // alignment the mirror box is cleared even if "_CanMirror" is stored as true; with
        // alignment and no "_CanMirror" it is checked, as the writer stores that attribute only
        // when it is false.
        if (chkAlignParallel.Value() == 1) {
            chkMirror.SetEnabled(true);
            if (!canMirrorPresent) chkMirror.SetValue(1);
        } else {
            chkMirror.SetValue(0);
            chkMirror.SetEnabled(false);
        }
    });
}

// Writes the tab in three steps: convert the angle, remove the whole vocabulary, add what differs
// from the defaults. A default is therefore stored by leaving its attribute out, and the tests
// below have to match the defaults that ReadSymbolBehaviors relies on.
void BehaviorPage::SetSymbolBehaviors() {
    Guard(procedure::SetSymbolBehaviors, [&] {
        if (!dialog.symbolAttributes) base::Raise(base::kObjectNotSet);
        // Converted before anything is removed: an angle that is not a number
        // leaves every stored behaviour as it was.
        const double angle = platform::Locale().TextToDouble(txtAngle.Text());

        AttributeSet& store = *dialog.symbolAttributes;
        StoreNames& names = dialog.reading.storeNames;
        // From here the store holds none of the vocabulary until the adds put it back, so a check
        // of what the user typed belongs above this line.
        RemoveBehaviorAttributes(store, names);

        // Adds go through the name list to keep it in step with the store. The other two pages get
        // this same function and so write by the same route.
        const BehaviorAdd add = [&](const char* name, const Variant& value) { names.Add(store, name, value); };
        if (chkAlignParallel.Value() == 1) add("_AlignParallel", Variant::Bool(true));
        // The default is true, so the attribute is written when the box is off. That includes a
        // symbol without parallel alignment, whose mirror box is cleared.
        if (chkMirror.Value() == 0) add("_CanMirror", Variant::Bool(false));
        if (cboOutput.ListIndex() != 0)
            add("_Output", Variant::I2(static_cast<std::int16_t>(cboOutput.ListIndex())));
        // An angle the user left as it was shown is written back as it was
        // stored: its text holds only fifteen digits of the value.
        const bool unchanged = !shownAngle_.empty() && txtAngle.Text() == shownAngle_;
        // The comparison is in degrees, the stored value in radians: 45 is written as about
        // 0.7854. A stored 1.5708 shows as about 90.0002 and, left alone, goes back as exactly
        // 1.5708.
        if (angle != 90) add("_RotateStep", Variant::R8(unchanged ? storedAngle_ : angle * (kPi / 180)));
        add("_GlueToTarget", Variant::Bool(chkGlueToTarget.Value() == 1));
        if (chkIsLabel.Value() == 1) {
            // The list keeps its choice while a label disables it, so "_Output" may just have been
            // added above; a label must not carry it.
            names.Remove(store, "_Output");
            add("_IsLabel", Variant::Bool(true));
            if (chkLeader.Value() == 1) add("_Leaderline", Variant::Bool(true));
            if (chkGraphicsFitToText.Value() == 1) add("_GraphicsFitToText", Variant::Bool(true));
        }
        dialog.StandardActions().WriteBehaviorAttributes(add);
        // The three handle options are on by default, as the constructor sets them, and are stored
        // only when switched off.
        if (chkMirrorHandles.Value() == 0) add("_MirrorHandles", Variant::Bool(false));
        if (chkRotateHandles.Value() == 0) add("_RotateHandles", Variant::Bool(false));
        if (chkScaleHandles.Value() == 0) add("_ScaleHandles", Variant::Bool(false));
        dialog.General().WriteBehaviorAttributes(add);
        // Bottom is left out as the default, and a label stores no position even though the
        // buttons still show one. The numbers are those ReadSymbolBehaviors expects: 0 top, 1
        // center.
        if (!optBottom.Value() && chkIsLabel.Value() == 0) {
            if (optTop.Value()) add("_DoubleClickLabelPosition", Variant::I4(0));
            else if (optCenter.Value()) add("_DoubleClickLabelPosition", Variant::I4(1));
        }
        if (chkSplitOnDrop.Value() == 1) add("_SplitElementOnDrop", Variant::Bool(true));
    });
}

// This setting is a property of the symbol definition, not one of the attributes, so it has its
// own reader and writer outside the vocabulary.
void BehaviorPage::ReadHonorLayerDisplay() {
    Guard(procedure::ReadHonorLayerDisplay, [&] {
        Ref<SymbolDefinition> definition = dialog.CurrentSymbolDefinition();
        if (!definition) base::Raise(base::kObjectNotSet);
        const Variant value = definition->HonorLayerDisplay();
        bool on = false;
        // Only the conversion is inside the try: a value that is no truth value unchecks the box
        // quietly, while a failure to read the property still reaches the Guard.
        try {
            on = ToBool(value);
        } catch (const base::Failure&) {
            // Anything that is not true unchecks the box.
        }
        chkLayerDisplay.SetValue(Checked(on));
    });
}

void BehaviorPage::WriteHonorLayerDisplay() {
    Guard(procedure::WriteHonorLayerDisplay, [&] {
        Ref<SymbolDefinition> definition = dialog.CurrentSymbolDefinition();
        // Without a definition there is nothing to write to, and that passes silently here,
        // whereas ReadHonorLayerDisplay raises an error.
        if (!definition) return;
        definition->SetHonorLayerDisplay(chkLayerDisplay.Value() == 1);
    });
}

}  // namespace command
