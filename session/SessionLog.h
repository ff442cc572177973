// The session log: JSON Lines, one object a line, each with "event".
#pragma once

#include "base/Failure.h"

#include <nlohmann/json.hpp>

#include <cstdint>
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
    void Write(const nlohmann::ordered_json& entry) { WriteLine(Dump(entry)); }
    // The commonest line, put together by hand: a host call with a few
    // plain members is written many times a session, and a JSON object built
    // and dumped for each costs more than the call it records.
    void Host(const std::string& member) { Host(member, nullptr); }
    void Host(const std::string& member, const nlohmann::ordered_json& args) {
        std::string line = "{\"event\":\"host\",\"member\":";
        AppendValue(line, member);
        if (args.is_object())
            for (const auto& [key, value] : args.items()) {
                line += ',';
                AppendValue(line, key);
                line += ':';
                AppendValue(line, value);
            }
        line += '}';
        WriteLine(line);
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
    static std::string Dump(const nlohmann::ordered_json& value) {
        return value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    }
    // Text as Dump writes it: plain printable ASCII goes in as it stands,
    // anything else through the serializer.
    static void AppendValue(std::string& line, const std::string& text) {
        for (const char c : text)
            if (c < 0x20 || c > 0x7E || c == '"' || c == '\\') return void(line += Dump(text));
        line += '"';
        line += text;
        line += '"';
    }
    static void AppendValue(std::string& line, const nlohmann::ordered_json& value) {
        if (value.is_string()) return AppendValue(line, value.get_ref<const std::string&>());
        if (value.is_boolean()) return void(line += value.get<bool>() ? "true" : "false");
        if (value.is_null()) return void(line += "null");
        if (value.is_number_unsigned()) return void(line += std::to_string(value.get<std::uint64_t>()));
        if (value.is_number_integer()) return void(line += std::to_string(value.get<std::int64_t>()));
        line += Dump(value);
    }
    void WriteLine(const std::string& line) {
        if (sink_) sink_(line);
        if (out_) out_->write(line.data(), static_cast<std::streamsize>(line.size())).put('\n');
    }

    std::ostream* out_ = nullptr;
    LineSink sink_;
};

}  // namespace session
