// The session log: JSON Lines, one object a line, each with "event".
#pragma once

#include <nlohmann/json.hpp>

#include <fstream>
#include <ostream>
#include <string>

namespace host {

class SessionLog {
public:
    SessionLog() = default;
    explicit SessionLog(std::ostream* out) : out_(out) {}
    void SetStream(std::ostream* out) { out_ = out; }
    // Objects keep the order their members were written in.
    void Write(const nlohmann::ordered_json& entry) {
        if (out_) (*out_) << entry.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) << '\n';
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
};

}  // namespace host
