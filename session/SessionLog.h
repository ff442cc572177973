// The session log: JSON Lines, one object a line, each with "event".
#pragma once

#include <nlohmann/json.hpp>

#include <functional>
#include <ostream>
#include <string>

namespace session {

class SessionLog {
public:
    using LineSink = std::function<void(const std::string& line)>;
    SessionLog() = default;
    explicit SessionLog(std::ostream* out) : out_(out) {}
    // Lines handed to another writer, e.g. across the library boundary.
    explicit SessionLog(LineSink sink) : sink_(std::move(sink)) {}
    void SetStream(std::ostream* out) { out_ = out; }
    // Objects keep the order their members were written in.
    void Write(const nlohmann::ordered_json& entry) {
        const std::string line = entry.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
        if (sink_) sink_(line);
        if (out_) (*out_) << line << '\n';
    }
    void Host(const std::string& member, nlohmann::ordered_json args = nlohmann::ordered_json::object()) {
        nlohmann::ordered_json e;
        e["event"] = "host";
        e["member"] = member;
        for (auto& [k, v] : args.items()) e[k] = v;
        Write(e);
    }

private:
    std::ostream* out_ = nullptr;
    LineSink sink_;
};

}  // namespace session
