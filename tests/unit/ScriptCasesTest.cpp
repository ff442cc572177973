// Each folder of tests/scripts is one session: a document, a script and the
// expected log and document. SYMPROPS_UPDATE=1 writes what the session gave
// into the folder instead of comparing, for a new case to be read by eye.
#include "host/Arguments.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdlib>
#include <unistd.h>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

namespace {

const fs::path kCases = fs::path(SYMPROPS_SOURCE_DIR) / "tests" / "scripts";

std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

std::vector<nlohmann::json> JsonLines(const std::string& text) {
    std::vector<nlohmann::json> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        if (!line.empty()) lines.push_back(nlohmann::json::parse(line));
    return lines;
}

std::vector<std::string> CaseNames() {
    std::vector<std::string> names;
    if (fs::exists(kCases))
        for (const auto& entry : fs::directory_iterator(kCases))
            if (entry.is_directory()) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

class ScriptCase : public testing::TestWithParam<std::string> {};

TEST_P(ScriptCase, GivesTheExpectedLogAndDocument) {
    const fs::path dir = kCases / GetParam();
    const fs::path work = fs::temp_directory_path() / ("symprops-case-" + GetParam() + "-" + std::to_string(::getpid()));
    fs::remove_all(work);
    fs::create_directories(work);

    fs::path input;
    for (const auto& entry : fs::directory_iterator(dir))
        if (entry.path().stem() == "document") input = entry.path();
    ASSERT_FALSE(input.empty()) << "no document.* in " << dir;
    const fs::path document = work / input.filename();
    fs::copy_file(input, document);
    const fs::path registry = work / "registry.json";
    if (fs::exists(dir / "registry.json")) fs::copy_file(dir / "registry.json", registry);

    std::vector<std::string> args = {"run", document.string(), "--registry", registry.string()};
    if (fs::exists(dir / "script")) args.insert(args.end(), {"--script", (dir / "script").string()});
    if (fs::exists(dir / "args")) {
        std::istringstream extra(ReadFile(dir / "args"));
        for (std::string word; extra >> word;) args.push_back(word);
    }

    std::ostringstream err;
    int status = 0;
    auto options = host::ParseRunArguments(args, err, status);
    ASSERT_TRUE(options) << err.str();
    std::ostringstream log;
    status = host::RunSession(*options, log, err);

    const bool update = std::getenv("SYMPROPS_UPDATE") != nullptr;
    const int expectedStatus = fs::exists(dir / "status") ? std::stoi(ReadFile(dir / "status")) : 0;
    EXPECT_EQ(status, expectedStatus) << err.str();
    if (fs::exists(dir / "expected-error")) {
        std::string wanted = ReadFile(dir / "expected-error");
        while (!wanted.empty() && (wanted.back() == '\n' || wanted.back() == '\r')) wanted.pop_back();
        EXPECT_NE(err.str().find(wanted), std::string::npos) << err.str();
    }
    const bool changed = ReadFile(document) != ReadFile(input);
    if (update) {
        std::ofstream(dir / "expected.log", std::ios::binary) << log.str();
        if (changed) std::ofstream(dir / "expected.sym", std::ios::binary) << ReadFile(document);
        else fs::remove(dir / "expected.sym");
        if (fs::exists(registry)) std::ofstream(dir / "expected-registry.json", std::ios::binary) << ReadFile(registry);
        else fs::remove(dir / "expected-registry.json");
    } else {
        const auto actual = JsonLines(log.str());
        const auto expected = JsonLines(ReadFile(dir / "expected.log"));
        for (std::size_t i = 0; i < std::max(actual.size(), expected.size()); ++i) {
            if (i < actual.size() && i < expected.size()) {
                // A JSON patch from the expected line to the actual one names
                // just the members that differ, not a whole dump.
                const nlohmann::json patch = nlohmann::json::diff(expected[i], actual[i]);
                EXPECT_TRUE(patch.empty()) << "log line " << i + 1 << " differs: " << patch.dump();
            } else {
                ADD_FAILURE() << "log line " << i + 1 << ": expected "
                              << (i < expected.size() ? expected[i].dump() : "(none)") << ", got "
                              << (i < actual.size() ? actual[i].dump() : "(none)");
            }
        }
        if (fs::exists(dir / "expected.sym")) {
            EXPECT_EQ(nlohmann::json::parse(ReadFile(document)), nlohmann::json::parse(ReadFile(dir / "expected.sym")));
        } else {
            EXPECT_FALSE(changed) << "the document was written although nothing should change";
        }
        if (fs::exists(dir / "expected-registry.json")) {
            ASSERT_TRUE(fs::exists(registry));
            EXPECT_EQ(nlohmann::json::parse(ReadFile(registry)), nlohmann::json::parse(ReadFile(dir / "expected-registry.json")));
        }
    }
    fs::remove_all(work);
}

INSTANTIATE_TEST_SUITE_P(Sessions, ScriptCase, testing::ValuesIn(CaseNames()),
                         [](const testing::TestParamInfo<std::string>& info) {
                             std::string name = info.param;
                             for (char& c : name)
                                 if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                             return name;
                         });

}  // namespace
