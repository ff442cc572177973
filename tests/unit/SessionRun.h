// One scripted session on a document given as JSON, for tests that run a
// table of sessions: the document as the session left it and the log lines.
#pragma once

#include "runner/Arguments.h"
#include "runner/Session.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace testing_session {

using Json = nlohmann::json;

// A symbol document with nothing stored: no attributes, no actions, no help.
inline Json EmptyDocument() {
    return Json::parse(R"({
      "attributes": [],
      "symbolDefinition": {"allowRotationByRelationships": false, "honorLayerDisplay": false, "helpFile": "",
                           "helpContext": 0, "automaticIcon": true, "iconBitmaps": null, "iconFromSheet": false,
                           "standardActions": {}, "customActions": [], "symbolParameters": [], "attributeSets": {}},
      "dimensions": [], "variables": []})");
}

struct SessionResult {
    Json document;           // as saved, or as given when the session wrote nothing
    std::vector<Json> log;

    // The identifying texts of the reports, in order.
    std::vector<std::string> Reports() const {
        std::vector<std::string> procedures;
        for (const Json& line : log)
            if (line["event"] == "report") procedures.push_back(line["procedure"]);
        return procedures;
    }
    // The controls of the nth dump (from 0).
    Json Dump(std::size_t n = 0) const {
        for (const Json& line : log)
            if (line["event"] == "dump" && n-- == 0) return line["controls"];
        ADD_FAILURE() << "the session has no such dump";
        return Json::object();
    }
    const Json& Definition() const { return document["symbolDefinition"]; }
    // The value of the first attribute of that name; null when there is none.
    Json Attribute(const std::string& name) const {
        for (const Json& a : document["attributes"])
            if (a["name"] == name) return a["value"];
        return nullptr;
    }
};

// Runs one session with the script's lines and the extra runner options.
// A clipboard given is the session's, instead of one of its own.
inline SessionResult RunScripted(const Json& document, const std::string& script,
                                 const std::vector<std::string>& options = {},
                                 platform::ClipboardApi* clipboard = nullptr) {
    namespace fs = std::filesystem;
    static int serial = 0;
    const fs::path work = fs::temp_directory_path() /
                          ("symprops-table-" + std::to_string(::getpid()) + "-" + std::to_string(++serial));
    fs::create_directories(work);
    const fs::path documentPath = work / "document.sym";
    const fs::path scriptPath = work / "script";
    std::ofstream(documentPath) << document.dump();
    std::ofstream(scriptPath) << script;

    std::vector<std::string> args = {"run", documentPath.string(), "--script", scriptPath.string()};
    args.insert(args.end(), options.begin(), options.end());
    std::ostringstream err, log;
    int status = 0;
    SessionResult result;
    const auto parsed = host::ParseRunArguments(args, err, status);
    if (!parsed) {
        ADD_FAILURE() << err.str();
    } else {
        EXPECT_EQ(host::RunSession(*parsed, log, err, nullptr, nullptr, clipboard), 0) << err.str();
        std::ifstream saved(documentPath);
        result.document = Json::parse(saved);
        std::istringstream lines(log.str());
        for (std::string line; std::getline(lines, line);)
            if (!line.empty()) result.log.push_back(Json::parse(line));
    }
    fs::remove_all(work);
    return result;
}

// An HRESULT no procedure passes over, for finding a call by its report.
inline constexpr char kAccessDenied[] = "80070005";

// The number of the session's host call that reaches member for the
// occurrence-th time, found by making each call in turn fail; 0 when none.
inline long HostCallNumber(const Json& document, const std::string& script, const std::string& member,
                           int occurrence = 1) {
    const std::string mark = "(" + member + ")";
    for (long n = 1; n < 2000; ++n) {
        const SessionResult run =
            RunScripted(document, script, {"--fail-at", std::to_string(n) + ":" + kAccessDenied});
        bool reached = false, ran = false;
        for (const Json& line : run.log) {
            if (line["event"] == "report" && line["description"].get<std::string>().find(mark) != std::string::npos &&
                line["description"].get<std::string>().find(" " + std::to_string(n) + " ") != std::string::npos)
                reached = true;
            if (line["event"] == "summary") ran = line["hostCalls"].get<long>() >= n;
        }
        if (reached && --occurrence == 0) return n;
        if (!ran) break;
    }
    return 0;
}

}  // namespace testing_session
