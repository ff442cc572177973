/*
 * Builds the seven page frames that initialise Frame1 during the dialog's construction, before the
 * controls declared after it exist.
 */
#include "ground/DialogState.h"

namespace command {

std::array<std::unique_ptr<forms::Frame>, 7> DialogState::MakePages() {
    std::array<std::unique_ptr<forms::Frame>, 7> pages;
    for (std::size_t i = 0; i < pages.size(); ++i) {
        pages[i] = std::make_unique<forms::Frame>(*this, "Frame1(" + std::to_string(i) + ")");
        pages[i]->SetCaption("");  // borderless pages
    }
    return pages;
}

}  // namespace command
