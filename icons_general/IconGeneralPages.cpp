// The icons tab and the general tab.
#include "icons_general/IconGeneralPages.h"

#include "command/DefineSymBehavior.h"
#include "command/ErrorReporting.h"

namespace command {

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
    optAutomaticIconGeneration.SetValue(true);
    cmdBitmapBrowse.SetEnabled(false);
    cmdLargeBitmapBrowse.SetEnabled(false);
}

GeneralPage::GeneralPage(const PageContext& context) : PageBase(context) {
    lblHelpFile.Move(120, 120, 6000, 255);
    txtHelpFile.Move(120, 390, 6360, 315);
    lblHelpContext.Move(120, 840, 6000, 255);
    txtHelpContext.Move(120, 1110, 2400, 315);
    lblDescription.Move(120, 1560, 6000, 255);
    txtDescription.Move(120, 1830, 6360, 315);
    chkLinear.Move(120, 2280, 6000, 300);
    lblDescription.SetVisible(false);
    txtDescription.SetVisible(false);
    txtDescription.SetText("Store in file properties");
    chkLinear.SetVisible(false);
}

// Filled by the icons tab.
void IconPage::EnableDisableIconBitmapControls(bool) {}
void IconPage::ApplyIconProperties() {}

// Filled by the general tab.
void GeneralPage::ReadHelpContext() {}
void GeneralPage::AddHelpContext() {}

}  // namespace command
