/*
 * Answers a session's dialogs without a screen: message boxes and help calls go to the log, file
 * names come from the queue in order.
 */
#include "session/HeadlessUi.h"

namespace session {

int HeadlessUi::MessageBox(const std::string& text, const std::string& title, int style) {
    log_.Write({{"event", "message"}, {"text", text}, {"title", title}, {"style", style}});
    return 1;  // IDOK
}

std::string HeadlessUi::OpenFile(const std::string&, const std::string&, const std::string&) {
    // With nothing queued the dialog ends as Cancel does.
    if (files_.empty()) return {};
    std::string path = files_.front();
    files_.pop_front();
    return path;
}

void HeadlessUi::HtmlHelp(std::int64_t, const std::string& file, int command, int topic) {
    log_.Write({{"event", "help"}, {"file", file}, {"command", command}, {"topic", topic}});
}

void HeadlessView::ShowModal(forms::Form& form) {
    if (driver_) driver_(form);
}

std::int64_t HeadlessView::WindowHandle(const forms::Control& control) {
    const auto& controls = control.Owner().Controls();
    // The handle follows from the control's place in its owner's list: index 2 gives 0x20020 +
    // 0x100 + 2 = 0x20122.
    for (std::size_t i = 0; i < controls.size(); ++i)
        if (controls[i] == &control) return kFormWindow + 0x100 + static_cast<std::int64_t>(i);
    return 0;
}

}  // namespace session
