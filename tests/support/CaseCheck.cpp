/*
 * Checks what a run left behind against the files of its test case, and can rewrite those files
 * from a run. LoadCase reads the case folder; Compare collects a text for each difference rather
 * than stopping at the first, and an empty result means the case passed; Update stores an outcome
 * as the new expectation. Which files exist in the case folder decides what is checked. Compare
 * and Update must treat the work folder and the host call count alike, or a freshly updated case
 * would fail.
 */
#include "tests/support/CaseCheck.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cctype>
#include <fstream>
#include <regex>
#include <sstream>
#include <stdexcept>

namespace fs = std::filesystem;

namespace casecheck {
namespace {

// A line that does not parse is reported and left out, so the entries after it move up one place.
// The number reported here counts blank lines too and is the line's place in the text.
std::vector<nlohmann::json> JsonLines(const std::string& text, const std::string& what,
                                      std::vector<std::string>& problems) {
    std::vector<nlohmann::json> lines;
    std::istringstream in(text);
    int number = 0;
    for (std::string line; std::getline(in, line);) {
        ++number;
        // getline leaves the CR of a CR LF end, so a blank line may arrive as a lone CR.
        if (line.empty() || line == "\r") continue;
        try {
            lines.push_back(nlohmann::json::parse(line));
        } catch (const nlohmann::json::exception& e) {
            problems.push_back(what + " line " + std::to_string(number) + " is not JSON: " + e.what());
        }
    }
    return lines;
}

// The registry is an object of roots, each holding key paths with their values. Only the paths are
// lowered: "Software\Foo" becomes "software\foo", while root and value names keep their case. Of
// two paths that differ only in case, the later one visited replaces the other.
nlohmann::json FoldKeys(const nlohmann::json& registry) {
    nlohmann::json folded = nlohmann::json::object();
    for (const auto& [root, keys] : registry.items()) {
        nlohmann::json& out = folded[root] = nlohmann::json::object();
        for (const auto& [path, values] : keys.items()) {
            std::string lower = path;
            std::transform(lower.begin(), lower.end(), lower.begin(),
                           [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
            out[lower] = values;
        }
    }
    return folded;
}

// The folder the case ran in as WORK, in its native and its Wine spelling;
// lines end in LF whatever the runner wrote.
std::string WithWorkFolder(std::string text, const fs::path& work) {
    // The Z: spelling must go first; replacing the plain path first would turn it into "Z:WORK",
    // which no longer matches.
    for (const std::string& folder : {"Z:" + work.string(), work.string()})
        for (std::size_t at; (at = text.find(folder)) != std::string::npos;) text.replace(at, folder.size(), "WORK");
    for (std::size_t at; (at = text.find("\r\n")) != std::string::npos;) text.erase(at, 1);
    return text;
}

// Every file as it was, and nothing added.
void FolderUnchanged(const fs::path& original, const fs::path& copy, std::vector<std::string>& problems) {
    std::vector<std::string> before, after;
    for (const auto& entry : fs::directory_iterator(original)) before.push_back(entry.path().filename().string());
    for (const auto& entry : fs::directory_iterator(copy)) after.push_back(entry.path().filename().string());
    // A directory is listed in no set order, so the names are sorted before they are compared.
    std::sort(before.begin(), before.end());
    std::sort(after.begin(), after.end());
    if (before != after) {
        std::string names;
        for (const std::string& name : after) names += " " + name;
        problems.push_back("the folder's files are not those it had:" + names);
    }
    // A file missing from the copy is skipped here because the comparison of names has already
    // reported it.
    for (const std::string& name : before)
        if (fs::exists(copy / name) && ReadFile(copy / name) != ReadFile(original / name))
            problems.push_back(name + " was written although nothing should change");
}

// The summary without its count of host calls, for a case not about calls.
void DropHostCalls(const Case& c, std::vector<nlohmann::json>& lines) {
    if (c.countsHostCalls) return;
    // The lines are changed in place, so Compare has to call this for both logs. The is_object
    // test comes first because value() throws on anything but an object.
    for (nlohmann::json& line : lines)
        if (line.is_object() && line.value("event", "") == "summary") line.erase("hostCalls");
}

// Works on the text rather than on parsed JSON, so the rest of the line is kept as the run wrote
// it. The comma after the count goes with it: {"event":"summary","hostCalls":12,"x":1} becomes
// {"event":"summary","x":1}.
std::string LogToKeep(const Case& c, const std::string& log) {
    if (c.countsHostCalls) return log;
    static const std::regex count(R"("hostCalls":[0-9]+,?)");
    std::string kept;
    std::istringstream in(log);
    for (std::string line; std::getline(in, line);) {
        if (line.find(R"("event":"summary")") != std::string::npos) line = std::regex_replace(line, count, "");
        kept += line + '\n';
    }
    return kept;
}

// A case without a status file expects 0. stoi ignores the line end after the number.
int ExpectedStatus(const Case& c) {
    const fs::path file = c.dir / "status";
    return fs::exists(file) ? std::stoi(ReadFile(file)) : 0;
}

// With neither a starting nor an expected registry, the run must leave no registry file. With an
// expected one, the file must exist and be equal as JSON, whatever the order of its members.
void RegistryProblems(const Case& c, const Outcome& outcome, KeyCase keys, std::vector<std::string>& problems) {
    if (!fs::exists(c.dir / "expected-registry.json") && !fs::exists(c.dir / "registry.json") &&
        fs::exists(outcome.registry))
        problems.push_back("a registry file was written: " + ReadFile(outcome.registry).substr(0, 1000));
    if (fs::exists(c.dir / "expected-registry.json")) {
        if (!fs::exists(outcome.registry)) {
            problems.push_back("no registry file was written");
        } else {
            nlohmann::json got = nlohmann::json::parse(ReadFile(outcome.registry));
            nlohmann::json want = nlohmann::json::parse(ReadFile(c.dir / "expected-registry.json"));
            // Both sides are folded, so the expected file may keep any spelling of its keys.
            if (keys == KeyCase::Folded) {
                got = FoldKeys(got);
                want = FoldKeys(want);
            }
            if (got != want) problems.push_back("the registry differs: " + got.dump().substr(0, 1000));
        }
    }
}

}  // namespace

// Binary mode keeps line ends as they are, which the byte comparisons need. A file that cannot be
// opened reads as empty text.
std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

Case LoadCase(const fs::path& dir) {
    Case c{dir, {}, {}};
    for (const auto& entry : fs::directory_iterator(dir))
        if (entry.path().stem() == "document") c.input = entry.path();
    // Checked after the single document, so a documents folder wins if both are there.
    if (fs::is_directory(dir / "documents")) {
        c.input = dir / "documents";
        c.batch = true;
    }
    if (c.input.empty()) throw std::runtime_error("no document.* in " + dir.string());
    if (fs::exists(dir / "args")) {
        // Arguments are split at white space and quotes have no meaning, so none can hold a blank.
        std::istringstream words(ReadFile(dir / "args"));
        for (std::string word; words >> word;) c.extraArguments.push_back(word);
    }
    // Only the presence of this file matters; its content is not read.
    c.countsHostCalls = fs::exists(dir / "counts-host-calls");
    return c;
}

std::vector<std::string> Compare(const Case& c, const Outcome& outcome, KeyCase keys) {
    std::vector<std::string> problems;
    const int expectedStatus = ExpectedStatus(c);
    if (outcome.status != expectedStatus)
        problems.push_back("exit status " + std::to_string(outcome.status) + ", expected " +
                           std::to_string(expectedStatus) + ": " + outcome.errorText);
    if (fs::exists(c.dir / "expected-error")) {
        // Trailing line ends are cut so that the wanted text can be found in the middle of a line.
        std::string wanted = ReadFile(c.dir / "expected-error");
        while (!wanted.empty() && (wanted.back() == '\n' || wanted.back() == '\r')) wanted.pop_back();
        if (outcome.errorText.find(wanted) == std::string::npos)
            problems.push_back("the error output lacks \"" + wanted + "\": " + outcome.errorText);
    }

    if (fs::exists(c.dir / "expected-stdout")) {
        const std::string wanted = ReadFile(c.dir / "expected-stdout");
        const std::string got = WithWorkFolder(outcome.out, outcome.document.parent_path());
        if (got != wanted) problems.push_back("the standard output differs:\n" + got + "expected:\n" + wanted);
    }
    if (c.batch) {
        // For a batch, outcome.document is the folder of copies. Its files must all be unchanged,
        // and no log or single document is compared.
        FolderUnchanged(c.input, outcome.document, problems);
        RegistryProblems(c, outcome, keys, problems);
        return problems;
    }

    auto actual = JsonLines(outcome.log, "log", problems);
    auto expected = JsonLines(ReadFile(c.dir / "expected.log"), "expected.log", problems);
    DropHostCalls(c, actual);
    DropHostCalls(c, expected);
    // Runs to the longer of the two logs, so that missing and surplus entries are both reported.
    for (std::size_t i = 0; i < std::max(actual.size(), expected.size()); ++i) {
        const std::string line = "log line " + std::to_string(i + 1);
        if (i < actual.size() && i < expected.size()) {
            // A JSON patch names just the members that differ, not a whole dump.
            const nlohmann::json patch = nlohmann::json::diff(expected[i], actual[i]);
            // The patch leads from expected to actual, so its values are what the run wrote: style
            // 0 expected and 16 logged gives a replace of /style with 16.
            if (!patch.empty()) problems.push_back(line + " differs: " + patch.dump());
        } else {
            problems.push_back(line + ": expected " + (i < expected.size() ? expected[i].dump() : "(none)") +
                               ", got " + (i < actual.size() ? actual[i].dump() : "(none)"));
        }
    }

    const std::string document = ReadFile(outcome.document);
    // An expected.sym is compared as JSON, so spacing and member order do not count. Without one
    // the document must equal the input byte for byte.
    if (fs::exists(c.dir / "expected.sym")) {
        try {
            if (nlohmann::json::parse(document) != nlohmann::json::parse(ReadFile(c.dir / "expected.sym")))
                problems.push_back("the document is not expected.sym: " + document.substr(0, 2000));
        } catch (const nlohmann::json::exception& e) {
            problems.push_back(std::string("the document is not JSON: ") + e.what());
        }
    } else if (document != ReadFile(c.input)) {
        problems.push_back("the document was written although nothing should change");
    }

    RegistryProblems(c, outcome, keys, problems);
    return problems;
}

void Update(const Case& c, const Outcome& outcome) {
    // An existing expected-stdout is rewritten even when the output is empty, or its old text
    // would go on being demanded.
    if (!outcome.out.empty() || fs::exists(c.dir / "expected-stdout"))
        std::ofstream(c.dir / "expected-stdout", std::ios::binary) << WithWorkFolder(outcome.out, outcome.document.parent_path());
    if (c.batch) return;
    std::ofstream(c.dir / "expected.log", std::ios::binary) << LogToKeep(c, outcome.log);
    const std::string document = ReadFile(outcome.document);
    // A leftover expected.sym would make Compare look for a change that the run no longer makes,
    // so it is removed when the document is unchanged.
    if (document != ReadFile(c.input)) std::ofstream(c.dir / "expected.sym", std::ios::binary) << document;
    else fs::remove(c.dir / "expected.sym");
    // The same holds for the registry: a stale expectation would demand a file that is no longer
    // written.
    if (fs::exists(outcome.registry))
        std::ofstream(c.dir / "expected-registry.json", std::ios::binary) << ReadFile(outcome.registry);
    else fs::remove(c.dir / "expected-registry.json");
}

}  // namespace casecheck
