// The icons tab and the general tab.
//
// The icon page is write-only: the stored choice is never read back, the page
// opens on automatic generation, and every Apply writes what it shows. The
// general page carries the symbol's help file and help context, and the
// hidden description that the behaviour attributes store.
#include "icons_general/IconGeneralPages.h"

#include "ground/DialogState.h"
#include "ground/ErrorReporting.h"
#include "ground/ProcedureNames.h"
#include "platform/Locale.h"
#include "platform/Platform.h"
#include "resources/StringIds.h"
#include "services/Resources.h"

#include <locale>
#include <sstream>
#include <string>

namespace command {

using services::Res;

namespace {

constexpr char kBitmapFilter[] = "Pictures (*.bmp)|*.bmp";

// The number at the start of a text, in any locale: blanks skipped, an
// optional sign, digits with a period as the decimal point, up to the first
// character that cannot continue it; 0 when no digit comes first.
double LeadingNumber(const std::string& text) {
    std::size_t i = text.find_first_not_of(" \t");
    if (i == std::string::npos) return 0;
    std::string number;
    if (text[i] == '-' || text[i] == '+') number += text[i++];
    const auto digits = [&] {
        while (i < text.size() && text[i] >= '0' && text[i] <= '9') number += text[i++];
    };
    digits();
    if (i < text.size() && text[i] == '.') {
        number += text[i++];
        digits();
    }
    std::istringstream in(number);
    in.imbue(std::locale::classic());
    // 0 when nothing was read, the largest double when it is beyond range.
    double value = 0;
    in >> value;
    return value;
}

}  // namespace

// ----------------------------------------------------------------------- icons

IconPage::IconPage(const PageContext& context) : PageBase(context) {
    optAutomaticIconGeneration.Move(120, 120, 6000, 300);
    optIconFromSheet.Move(120, 480, 6000, 300);
    optUseBitmap.Move(120, 840, 6000, 300);
    lblSmall.Move(360, 1260, 3000, 255);
    txtSmallBitmap.Move(360, 1530, 4800, 315);
    cmdBitmapBrowse.Move(5280, 1515, 1200, 345);
    lblLarge.Move(360, 1980, 3000, 255);
    txtLargeBitmap.Move(360, 2250, 4800, 315);
    cmdLargeBitmapBrowse.Move(5280, 2235, 1200, 345);
    // The design-time state, set before any handler is wired.
    optAutomaticIconGeneration.SetValue(true);
    cmdBitmapBrowse.SetEnabled(false);
    cmdLargeBitmapBrowse.SetEnabled(false);

    struct Option {
        forms::OptionButton* button;
        const char* procedure;
        bool bitmapControls;
    } options[] = {
        {&optAutomaticIconGeneration, procedure::optAutomaticIconGeneration_Click, false},
        {&optIconFromSheet, procedure::optIconFromSheet_Click, false},
        {&optUseBitmap, procedure::optUseBitmap_Click, true},
    };
    for (const Option& o : options) {
        o.button->Click = [this, o] {
            Guard(o.procedure, [&] {
                dialog.EnableApplyButton();
                // Leaving the bitmaps disables their controls but keeps their texts and paths.
                if (o.button->Value()) EnableDisableIconBitmapControls(o.bitmapControls);
            });
        };
    }
    cmdBitmapBrowse.Click = [this] { Browse(procedure::cmdBitmapBrowse_Click, smallBitmapPath, txtSmallBitmap); };
    cmdLargeBitmapBrowse.Click = [this] {
        Browse(procedure::cmdLargeBitmapBrowse_Click, largeBitmapPath, txtLargeBitmap);
    };
    MarkChangeOn(txtSmallBitmap, procedure::txtSmallBitmap_Change);
    SelectAllOnFocus(txtSmallBitmap, procedure::txtSmallBitmap_GotFocus);
    MarkChangeOn(txtLargeBitmap, procedure::txtLargeBitmap_Change);
    SelectAllOnFocus(txtLargeBitmap, procedure::txtLargeBitmap_GotFocus);
}

void IconPage::LoadTexts() {
    optAutomaticIconGeneration.SetCaption(Res(IDS_ICON_AUTOMATIC));
    optIconFromSheet.SetCaption(Res(IDS_ICON_FROM_SHEET));
    optUseBitmap.SetCaption(Res(IDS_ICON_USE_BITMAP));
    lblSmall.SetCaption(Res(IDS_ICON_SMALL));
    lblLarge.SetCaption(Res(IDS_ICON_LARGE));
    cmdBitmapBrowse.SetCaption(Res(IDS_ICON_BROWSE_SMALL));
    cmdLargeBitmapBrowse.SetCaption(Res(IDS_ICON_BROWSE_LARGE));
}

void IconPage::BeginSession() { EnableDisableIconBitmapControls(false); }

void IconPage::EnableDisableIconBitmapControls(bool enabled) {
    Guard(procedure::EnableDisableIconBitmapControls, [&] {
        for (forms::Control* c : std::initializer_list<forms::Control*>{
                 &cmdBitmapBrowse, &cmdLargeBitmapBrowse, &txtSmallBitmap, &txtLargeBitmap, &lblSmall, &lblLarge})
            c->SetEnabled(enabled);
    });
}

void IconPage::Browse(const char* procedure, std::string& path, forms::TextBox& box) {
    Guard(procedure, [&] {
        // Titled as the page, starting from the path the box holds.
        const int tab = dialog.tabSymBehavior.SelectedIndex();
        const std::string title =
            tab >= 1 && tab <= dialog.tabSymBehavior.TabCount() ? dialog.tabSymBehavior.TabAt(tab).caption : std::string();
        const std::string chosen = platform::Ui().OpenFile(kBitmapFilter, title, box.Text());
        // A cancelled dialog keeps the user's earlier choice.
        if (chosen.empty()) return;
        path = chosen;
        box.SetText(chosen);
    });
}

void IconPage::ApplyIconProperties() {
    Guard(procedure::ApplyIconProperties, [&] {
        Ref<SymbolDefinition> definition = dialog.CurrentSymbolDefinition();
        if (!definition) return;
        if (optIconFromSheet.Value()) {
            // The sheet source is fetched first: a host that has none leaves
            // the icon as it was instead of without one.
            if (!dialog.hostApplication) base::Raise(base::kObjectNotSet);
            const Ref<HostObject> sheet = dialog.hostApplication->SheetSource();
            if (!sheet) base::Raise(base::kObjectNotSet);
            definition->SetAutomaticIcon(false);
            definition->CreateIconFromSheet(sheet);
            return;
        }
        const std::string& smallText = txtSmallBitmap.Text();
        const std::string& largeText = txtLargeBitmap.Text();
        const bool bitmaps = optUseBitmap.Value() && !(smallText.empty() && largeText.empty() &&
                                                       smallBitmapPath.empty() && largeBitmapPath.empty());
        if (!bitmaps) {
            if (optAutomaticIconGeneration.Value()) definition->SetAutomaticIcon(true);
            return;
        }
        definition->SetAutomaticIcon(false);
        // One browsed file serves both sizes, and the paths keep that for
        // later Applies of the session.
        if (smallBitmapPath.empty() && smallText.empty()) smallBitmapPath = largeBitmapPath;
        if (largeText.empty() && largeBitmapPath.empty()) largeBitmapPath = smallBitmapPath;
        // A browsed name wins over the box's text.
        std::string smallFile = !smallBitmapPath.empty() ? smallBitmapPath : smallText;
        std::string largeFile = !largeBitmapPath.empty() ? largeBitmapPath : largeText;
        // So does one typed file: a symbol given a single bitmap never ends
        // up with no icon at all.
        if (smallFile.empty()) smallFile = largeFile;
        if (largeFile.empty()) largeFile = smallFile;
        definition->SetIconBitmaps(smallFile, largeFile);
    });
}

// --------------------------------------------------------------------- general

GeneralPage::GeneralPage(const PageContext& context) : PageBase(context) {
    lblHelpFile.Move(120, 120, 6000, 255);
    txtHelpFile.Move(120, 390, 6360, 315);
    lblHelpContext.Move(120, 840, 6000, 255);
    txtHelpContext.Move(120, 1110, 2400, 315);
    lblDescription.Move(120, 1560, 6000, 255);
    txtDescription.Move(120, 1830, 6360, 315);
    chkLinear.Move(120, 2280, 6000, 300);
    // The description only passes through, as a behaviour attribute;
    // chkLinear is never read or stored.
    lblDescription.SetVisible(false);
    txtDescription.SetVisible(false);
    txtDescription.SetText("Store in file properties");
    chkLinear.SetVisible(false);

    MarkChangeOn(txtHelpFile, procedure::txtHelpFile_Change);
    SelectAllOnFocus(txtHelpFile, procedure::txtHelpFile_GotFocus);
    MarkChangeOn(txtHelpContext, procedure::txtHelpContext_Change);
    SelectAllOnFocus(txtHelpContext, procedure::txtHelpContext_GotFocus);
    MarkChangeOn(txtDescription, procedure::txtDescription_Change);
    SelectAllOnFocus(txtDescription, procedure::txtDescription_GotFocus);
    MarkChangeOn(chkLinear, procedure::chkLinear_Click);
}

void GeneralPage::LoadTexts() {
    lblHelpFile.SetCaption(Res(IDS_HELP_FILE));
    lblHelpContext.SetCaption(Res(IDS_HELP_CONTEXT));
    lblDescription.SetCaption(Res(IDS_DESCRIPTION));
    chkLinear.SetCaption(Res(IDS_LINEAR));
}

namespace {
constexpr char kDescriptionAttribute[] = "_Description";
}

bool GeneralPage::ReadBehaviorAttribute(const std::string& name, const Variant& value) {
    if (name != kDescriptionAttribute) return false;
    txtDescription.SetText(ToText(value));
    return true;
}

void GeneralPage::WriteBehaviorAttributes(const BehaviorAdd& add) const {
    if (!txtDescription.Text().empty()) add(kDescriptionAttribute, Variant::Str(txtDescription.Text()));
}

void GeneralPage::ReadHelpContext() {
    Guard(procedure::ReadHelpContext, [&] {
        Ref<SymbolDefinition> definition = dialog.CurrentSymbolDefinition();
        if (!definition) return;
        txtHelpFile.SetText(definition->HelpFile());
        txtHelpContext.SetText(std::to_string(ToLong(definition->HelpContext())));
    });
}

void GeneralPage::AddHelpContext() {
    Guard(procedure::AddHelpContext, [&] {
        Ref<SymbolDefinition> definition = dialog.CurrentSymbolDefinition();
        if (!definition) return;
        // An empty box writes nothing: a stored help file is not cleared here.
        if (!txtHelpFile.Text().empty()) definition->SetHelpFile(txtHelpFile.Text());
        const std::string& context = txtHelpContext.Text();
        if (context.empty() || !platform::Locale().IsNumeric(context)) return;
        // Numeric in the user's locale, but read the same way in every one:
        // a grouped "1,000" is 1. Halves go to the even neighbour, and a
        // context beyond 32 bits fails here and is reported.
        definition->SetHelpContext(platform::RoundToInt32(LeadingNumber(context)));
    });
}

}  // namespace command
