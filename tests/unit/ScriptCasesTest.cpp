// Each folder of tests/scripts is one session: a document, a script and the
// expected log and document. SYMPROPS_UPDATE=1 writes what the session gave
// into the folder instead of comparing, for a new case to be read by eye.
#include "host/Arguments.h"
#include "tests/support/CaseCheck.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <unistd.h>
#include <filesystem>
#include <sstream>

namespace fs = std::filesystem;

namespace {

const fs::path kCases = fs::path(SYMPROPS_SOURCE_DIR) / "tests" / "scripts";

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
    const casecheck::Case c = casecheck::LoadCase(kCases / GetParam());
    const fs::path work = fs::temp_directory_path() / ("symprops-case-" + GetParam() + "-" + std::to_string(::getpid()));
    fs::remove_all(work);
    fs::create_directories(work);

    casecheck::Outcome outcome;
    outcome.document = work / c.input.filename();
    fs::copy_file(c.input, outcome.document);
    outcome.registry = work / "registry.json";
    if (fs::exists(c.dir / "registry.json")) fs::copy_file(c.dir / "registry.json", outcome.registry);

    std::vector<std::string> args = {"run", outcome.document.string(), "--registry", outcome.registry.string()};
    if (fs::exists(c.dir / "script")) args.insert(args.end(), {"--script", (c.dir / "script").string()});
    args.insert(args.end(), c.extraArguments.begin(), c.extraArguments.end());

    std::ostringstream err;
    int status = 0;
    auto options = host::ParseRunArguments(args, err, status);
    ASSERT_TRUE(options) << err.str();
    std::ostringstream log;
    outcome.status = host::RunSession(*options, log, err);
    outcome.log = log.str();
    outcome.errorText = err.str();

    if (std::getenv("SYMPROPS_UPDATE")) casecheck::Update(c, outcome);
    else
        for (const std::string& problem : casecheck::Compare(c, outcome)) ADD_FAILURE() << problem;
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
