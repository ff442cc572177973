// A clipboard of one session's own: nothing outside the session sees it,
// and it starts empty. Like the real one, setting it replaces all it held.
#pragma once

#include "platform/Platform.h"

#include <optional>
#include <string>
#include <vector>

namespace platform::portable {

class SessionClipboard : public ClipboardApi {
public:
    std::optional<std::string> Text() override { return text_; }
    std::optional<std::string> Data(const std::string& format) override {
        for (const Item& item : items_)
            if (item.format == format) return item.data;
        return std::nullopt;
    }
    bool Set(const std::string& text, const std::vector<Item>& items) override {
        // An empty text is no text, as on the system's clipboard.
        text_ = text.empty() ? std::nullopt : std::optional<std::string>(text);
        items_ = items;
        return true;
    }

private:
    std::optional<std::string> text_;
    std::vector<Item> items_;
};

}  // namespace platform::portable
