// Each folder of tests/scripts is one session: a document, a script and the
// expected log and document. SYMPROPS_UPDATE=1 writes what the session gave
// into the folder instead of comparing, for a new case to be read by eye.
#include "runner/Arguments.h"
#include "runner/Batch.h"
#include "tests/support/CaseCheck.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <unistd.h>
#include <filesystem>
#include <sstream>
#include <stdexcept>
#include <thread>

namespace fs = std::filesystem;

namespace {

const fs::path kCases = fs::path(SYMPROPS_SOURCE_DIR) / "tests" / "scripts";

std::vector<std::string> CaseNames() {
    std::vector<std::string> names;
    // directory_iterator throws on a folder that does not exist; this gives an empty list instead.
    if (fs::exists(kCases))
        for (const auto& entry : fs::directory_iterator(kCases))
            if (entry.is_directory()) names.push_back(entry.path().filename().string());
    // The order of directory entries is unspecified, so sorting keeps the test order the same from
    // run to run.
    std::sort(names.begin(), names.end());
    return names;
}

// Runs the case on a copy of its document and registry in work.
casecheck::Outcome RunCase(const casecheck::Case& c, const fs::path& work) {
    // Leftovers must go first, because copy_file fails when its target exists.
    fs::remove_all(work);
    fs::create_directories(work);

    // Document and registry are paths inside work, not contents, so the caller must compare before
    // it removes the folder.
    casecheck::Outcome outcome;
    outcome.document = work / c.input.filename();
    // Without options fs::copy takes the files directly in a folder but not its subfolders.
    if (c.batch) fs::copy(c.input, outcome.document);
    else fs::copy_file(c.input, outcome.document);
    outcome.registry = work / "registry.json";
    // The path is passed on even when the case has no registry file; the session then starts
    // without one.
    if (fs::exists(c.dir / "registry.json")) fs::copy_file(c.dir / "registry.json", outcome.registry);

    std::vector<std::string> args = {"run", outcome.document.string(), "--registry", outcome.registry.string()};
    if (fs::exists(c.dir / "script")) args.insert(args.end(), {"--script", (c.dir / "script").string()});
    args.insert(args.end(), c.extraArguments.begin(), c.extraArguments.end());

    std::ostringstream err;
    int status = 0;
    auto options = host::ParseRunArguments(args, err, status);
    // The parser's own message becomes the failure text.
    if (!options) throw std::runtime_error(err.str());
    std::ostringstream log, out;
    if (c.batch)
        outcome.status = host::RunBatch(*options, out, err);
    else
        outcome.status = host::RunWithLog(*options, out, err, [&](std::ostream&, host::SessionOutcome& session) {
            // The stream offered by RunWithLog is ignored and the log goes to its own buffer,
            // apart from out. A batch does not come this way, so its log stays empty.
            return host::RunSession(*options, log, err, &session);
        });
    outcome.log = log.str();
    outcome.out = out.str();
    outcome.errorText = err.str();
    return outcome;
}

// The process id separates parallel test processes; within one process the names must differ,
// hence the "parallel-" prefix below.
fs::path WorkFolder(const std::string& name) {
    return fs::temp_directory_path() / ("symprops-case-" + name + "-" + std::to_string(::getpid()));
}

class ScriptCase : public testing::TestWithParam<std::string> {};

TEST_P(ScriptCase, GivesTheExpectedLogAndDocument) {
    const casecheck::Case c = casecheck::LoadCase(kCases / GetParam());
    const fs::path work = WorkFolder(GetParam());
    const casecheck::Outcome outcome = RunCase(c, work);
    // The presence of the variable decides, so even an empty value or 0 updates.
    if (std::getenv("SYMPROPS_UPDATE")) casecheck::Update(c, outcome);
    else
        for (const std::string& problem : casecheck::Compare(c, outcome)) ADD_FAILURE() << problem;
    fs::remove_all(work);
}

// A batch runs sessions side by side on threads: every case, all at once,
// must still give exactly what it gives alone.
TEST(ScriptCases, GiveTheSameOutcomesAllAtOnce) {
    const std::vector<std::string> names = CaseNames();
    // Sized before the threads start: each writes its own element, so no lock is needed and
    // nothing moves.
    std::vector<casecheck::Outcome> outcomes(names.size());
    std::vector<std::string> failures(names.size());
    std::vector<std::thread> threads;
    for (std::size_t i = 0; i < names.size(); ++i)
        threads.emplace_back([&, i] {
            // An exception that left the thread function would end the whole program, so it is
            // kept as text for the main thread.
            try {
                outcomes[i] = RunCase(casecheck::LoadCase(kCases / names[i]), WorkFolder("parallel-" + names[i]));
            } catch (const std::exception& e) {
                failures[i] = e.what();
            }
        });
    // No outcome may be read before its thread has finished.
    for (std::thread& t : threads) t.join();
    for (std::size_t i = 0; i < names.size(); ++i) {
        EXPECT_EQ(failures[i], "") << names[i];
        for (const std::string& problem : casecheck::Compare(casecheck::LoadCase(kCases / names[i]), outcomes[i]))
            ADD_FAILURE() << names[i] << ": " << problem;
        fs::remove_all(WorkFolder("parallel-" + names[i]));
    }
}

INSTANTIATE_TEST_SUITE_P(Sessions, ScriptCase, testing::ValuesIn(CaseNames()),
                         [](const testing::TestParamInfo<std::string>& info) {
                             // Test names may hold letters, digits and underscores, so "tab-2"
                             // becomes "tab_2". Folders differing only in replaced characters
                             // would clash, as names must be unique.
                             std::string name = info.param;
                             for (char& c : name)
                                 if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                             return name;
                         });

}  // namespace
