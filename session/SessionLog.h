// The session log: JSON Lines, one object a line, each with "event".
#pragma once

#include "base/Failure.h"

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

    // A failure the error reporter could not take (it was missing, or failed
    // itself), with the reporter's own failure.
    void Unreported(const std::string& procedure, const base::Failure& failure, const base::Failure& reporterFailure) {
        nlohmann::ordered_json reporter;
        reporter["source"] = reporterFailure.source;
        reporter["description"] = reporterFailure.description;
        reporter["number"] = reporterFailure.number;
        nlohmann::ordered_json e;
        e["event"] = "unreported";
        e["procedure"] = procedure;
        e["source"] = failure.source;
        e["description"] = failure.description;
        e["number"] = failure.number;
        e["helpFile"] = failure.helpFile;
        e["helpContext"] = failure.helpContext;
        e["reporter"] = reporter;
        Write(e);
    }

private:
    std::ostream* out_ = nullptr;
    LineSink sink_;
};

}  // namespace session
