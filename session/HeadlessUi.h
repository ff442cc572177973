// The user's side of the stand-in host without a screen: message boxes are
// answered with OK and logged, help calls are logged, the file-open dialog
// gives the answers the script queued.
#pragma once

#include "forms/Form.h"
#include "session/SessionLog.h"
#include "platform/Platform.h"

#include <deque>
#include <functional>
#include <string>

namespace session {

class HeadlessUi : public platform::UiApi {
public:
    explicit HeadlessUi(SessionLog& log) : log_(log) {}
    int MessageBox(const std::string& text, const std::string& title, int style) override;
    std::string OpenFile(const std::string& filter, const std::string& title, const std::string& initial) override;
    void HtmlHelp(std::int64_t caller, const std::string& file, int command, int topic) override;
    std::string StockGuiFontFace() override { return "MS Shell Dlg"; }

    // The next file-open dialog reports this name; "" stands for Cancel.
    void QueueFile(std::string path) { files_.push_back(std::move(path)); }

private:
    SessionLog& log_;
    std::deque<std::string> files_;
};

// A view that shows nothing: the modal show runs the driver it is given,
// which plays the user's part until the form is hidden.
class HeadlessView : public forms::View {
public:
    using Driver = std::function<void(forms::Form&)>;
    explicit HeadlessView(Driver driver) : driver_(std::move(driver)) {}
    void Created(forms::Form&) override {}
    void ShowModal(forms::Form& form) override;
    void Changed(forms::Control&, forms::Prop) override {}
    void FormChanged(forms::Form&, forms::Prop) override {}
    std::int64_t WindowHandle(const forms::Form&) override { return kFormWindow; }
    std::int64_t WindowHandle(const forms::Control& control) override;

    static constexpr std::int64_t kFormWindow = 0x20020;

private:
    Driver driver_;
};

}  // namespace session
