// Batch sessions: one script over a folder of symbol documents, one session
// a document in parallel; a refused document stops none of the others.
#include "runner/Arguments.h"
#include "runner/Batch.h"
#include "host/Document.h"
#include "host/StandIn.h"
#include "session/SessionLog.h"
#include "tests/support/CaseCheck.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

const fs::path kExamples = fs::path(SYMPROPS_SOURCE_DIR) / "examples";
constexpr const char* kMalformed = "{\"attributes\": [\n";

// Each test gets its own folder tree: three good documents, a malformed one and a text file in the
// library, and a fourth good document one level down. The good ones are copies of a single
// example, so one lone session supplies the expected result for all of them.
class Batch : public testing::Test {
protected:
    void SetUp() override {
        // Clears what a run that never reached TearDown may have left under the same process id;
        // copy_file without an overwrite option fails when its target exists.
        fs::remove_all(work_);
        fs::create_directories(library_ / "sub");
        for (const char* name : {"a.sym", "b.sym", "c.sym", "sub/d.sym"}) fs::copy_file(kExamples / "Door.sym", library_ / name);
        std::ofstream(library_ / "broken.sym") << kMalformed;
        // Lacks the .sym ending. The counts expected below leave it out altogether, so it is
        // neither run nor refused.
        std::ofstream(library_ / "notes.txt") << "not a document";
    }
    void TearDown() override { fs::remove_all(work_); }

    // Sessions run in parallel, so the lines are sorted to make comparisons independent of the
    // order in which they were printed.
    struct Result {
        int status = 0;
        std::vector<std::string> lines;  // standard output but its last line, sorted
        std::string count;               // the last line
        std::string err;
    };
    // Goes through the real argument parser and then runs the batch in this process. Arguments the
    // parser turns down fail the test without ending it, and come back as the parser's status and
    // error text with no output lines.
    Result Run(std::vector<std::string> args, unsigned threads = 4, std::uint64_t memoryBudget = 0) {
        args.insert(args.begin(), "run");
        std::ostringstream out, err;
        int status = 0;
        const auto options = host::ParseRunArguments(args, err, status);
        EXPECT_TRUE(options) << err.str();
        if (!options) return {status, {}, {}, err.str()};
        EXPECT_TRUE(host::IsBatch(*options));
        Result result;
        result.status = host::RunBatch(*options, out, err, {threads, false, memoryBudget});
        std::istringstream lines(out.str());
        for (std::string line; std::getline(lines, line);) result.lines.push_back(line);
        // With no output at all, count stays empty, which is how the tests recognise a batch that
        // was refused as a whole; back() may not be called on an empty vector.
        if (!result.lines.empty()) {
            result.count = result.lines.back();
            result.lines.pop_back();
        }
        std::sort(result.lines.begin(), result.lines.end());
        result.err = err.str();
        return result;
    }
    // What one session alone gives on a copy of the example: the document and the log.
    std::pair<std::string, std::string> Alone(const std::vector<std::string>& extra) {
        // The copy sits beside the library, not in it, so a batch over the library folder never
        // picks it up. Overwriting lets a test call this more than once.
        const fs::path copy = work_ / "alone.sym";
        fs::copy_file(kExamples / "Door.sym", copy, fs::copy_options::overwrite_existing);
        std::vector<std::string> args = {"run", copy.string()};
        args.insert(args.end(), extra.begin(), extra.end());
        std::ostringstream log, err;
        int status = 0;
        const auto options = host::ParseRunArguments(args, err, status);
        EXPECT_EQ(host::RunSession(*options, log, err), 0) << err.str();
        // The file is read only after the session has ended, so the first half is the saved
        // document, or the untouched example when the session wrote nothing.
        return {casecheck::ReadFile(copy), log.str()};
    }

    // The process id keeps test processes running at the same time out of each other's folders.
    // Members are initialised in the order they are declared, so work_ has to stay above library_.
    const fs::path work_ = fs::temp_directory_path() / ("symprops-batch-" + std::to_string(::getpid()));
    const fs::path library_ = work_ / "library";
    const std::string script_ = (kExamples / "Door.script").string();
};

TEST_F(Batch, RunsEveryDocumentOfAFolderAndRefusesTheMalformedOneAlone) {
    const fs::path out = work_ / "out", logs = work_ / "logs";
    const Result r = Run({library_.string(), "--script", script_, "--out", out.string(), "--log", logs.string()});
    // One refusal is enough for status 2, even though the other three documents ran and were
    // written.
    EXPECT_EQ(r.status, 2);
    // The four are a.sym, b.sym, c.sym and broken.sym; notes.txt and sub/d.sym are not counted.
    EXPECT_EQ(r.count, "4 documents: 3 ran (3 written, 0 with reports), 1 refused");
    ASSERT_EQ(r.lines.size(), 1u) << r.err;
    // rfind with start position 0 can match only at the beginning, so this is a prefix test. The
    // assertion before it stops the test if there is no line to index.
    EXPECT_EQ(r.lines[0].rfind((library_ / "broken.sym").string() + ":2:1: ", 0), 0u) << r.lines[0];

    const auto [document, log] = Alone({"--script", script_});
    for (const char* name : {"a.sym", "b.sym", "c.sym"}) {
        EXPECT_EQ(casecheck::ReadFile(out / name), document) << name;
        EXPECT_EQ(casecheck::ReadFile(logs / (std::string(name) + ".log")), log) << name;
        // With --out the results go to the other folder and the inputs must keep their bytes.
        EXPECT_EQ(casecheck::ReadFile(library_ / name), casecheck::ReadFile(kExamples / "Door.sym")) << name;
    }
    EXPECT_FALSE(fs::exists(out / "broken.sym"));
    EXPECT_FALSE(fs::exists(out / "d.sym"));  // subfolders are not taken
    EXPECT_EQ(casecheck::ReadFile(library_ / "broken.sym"), kMalformed);
}

// A dry run writes no document and makes no --out folder; each log holds
// the change events a lone dry run logs, each change is a line.
TEST_F(Batch, ADryRunWritesNoDocumentAndLogsWhatEachWouldChange) {
    const fs::path out = work_ / "out", logs = work_ / "logs";
    const Result r = Run({library_.string(), "--script", script_, "--out", out.string(), "--log", logs.string(), "--dry-run"});
    // The status comes from broken.sym, which is refused in a dry run too.
    EXPECT_EQ(r.status, 2);
    EXPECT_FALSE(fs::exists(out));
    const auto [document, log] = Alone({"--script", script_, "--dry-run"});
    // A lone dry run leaves its copy as it was, so from here on document also stands for the
    // unchanged example.
    EXPECT_EQ(document, casecheck::ReadFile(kExamples / "Door.sym"));
    std::size_t changes = 0;
    // Each round starts one character after the last match; otherwise find would return the same
    // event for ever.
    for (std::size_t at = 0; (at = log.find("{\"event\":\"change\"", at)) != std::string::npos; ++at) ++changes;
    // With no changes the per-document counts below would agree trivially and prove nothing.
    ASSERT_GT(changes, 0u);
    for (const char* name : {"a.sym", "b.sym", "c.sym"}) {
        EXPECT_EQ(casecheck::ReadFile(logs / (std::string(name) + ".log")), log) << name;
        EXPECT_EQ(casecheck::ReadFile(library_ / name), document) << name;
        const std::string prefix = (library_ / name).string() + ": ";
        EXPECT_EQ(std::count_if(r.lines.begin(), r.lines.end(), [&](const std::string& line) { return line.rfind(prefix, 0) == 0; }),
                  static_cast<long>(changes))
            << name;
    }
    // With 5 changes a document, for example, this is 3 * 5 + 2 = 17. Run has already taken the
    // final count line off.
    EXPECT_EQ(r.lines.size(), 3 * changes + 2);  // and the refusal, and the tally before the count
    EXPECT_EQ(r.count, host::DryRunCount(3 * changes, 3, 4));
    EXPECT_EQ(casecheck::ReadFile(library_ / "broken.sym"), kMalformed);
}

TEST_F(Batch, WritesEachDocumentInPlaceWithoutOutAndCountsReportsAsRun) {
    const Result r = Run({(library_ / "a.sym").string(), (library_ / "sub").string(), "--script", script_,
                          "--fail-at", "40"});
    // Reports alone do not make the batch fail; the status is 0 as long as no document is refused.
    EXPECT_EQ(r.status, 0) << r.err;
    const auto [document, log] = Alone({"--script", script_, "--fail-at", "40"});
    std::size_t reports = 0;
    for (std::size_t at = 0; (at = log.find("{\"event\":\"report\"", at)) != std::string::npos; ++at) ++reports;
    ASSERT_GT(reports, 0u);
    const std::string reported = ": " + std::to_string(reports) + (reports == 1 ? " report" : " reports");
    // A session whose Apply failed may keep the document as it was: the batch says what a lone run does.
    const int written = document == casecheck::ReadFile(kExamples / "Door.sym") ? 0 : 2;
    EXPECT_EQ(r.count, "2 documents: 2 ran (" + std::to_string(written) + " written, 2 with reports), 0 refused");
    // Listed in sorted order, as Run returns them: "a.sym" comes before "sub/d.sym".
    const std::vector<std::string> expected = {
        (library_ / "a.sym").string() + reported,
        (library_ / "sub").string() + "/d.sym" + reported,
    };
    EXPECT_EQ(r.lines, expected);
    EXPECT_EQ(casecheck::ReadFile(library_ / "a.sym"), document);
    EXPECT_EQ(casecheck::ReadFile(library_ / "sub" / "d.sym"), document);
}

TEST_F(Batch, SessionsShareOneRegistryFile) {
    const fs::path registry = work_ / "registry.json";
    const fs::path script = work_ / "cancel.script";
    std::ofstream(script) << "click cmdCancel\n";
    // Two sessions are given the same registry path in one parallel batch. The test asks that both
    // succeed and that the file holds the section afterwards.
    const Result r = Run({(library_ / "a.sym").string(), (library_ / "b.sym").string(), "--script", script.string(),
                          "--registry", registry.string()});
    EXPECT_EQ(r.status, 0) << r.err;
    const std::string text = casecheck::ReadFile(registry);
    EXPECT_NE(text.find("SymbolBehaviors"), std::string::npos) << text;
}

// Nothing runs, and nothing is written, when the batch cannot be laid out.
TEST_F(Batch, RefusesABatchThatWouldOverwriteAnInputOrWriteOneFileTwice) {
    std::ofstream(work_ / "file") << "";
    fs::create_directories(work_ / "empty");
    const std::string a = (library_ / "a.sym").string(), d = (library_ / "sub" / "d.sym").string();
    // This document has the same file name as the library's a.sym, so with one --out folder both
    // results would land on o/a.sym.
    const fs::path twin = work_ / "twin";
    fs::create_directories(twin);
    fs::copy_file(kExamples / "Door.sym", twin / "a.sym");
    // Reached through links: a folder that is the library, an output that is a document.
    fs::create_directory_symlink(library_, work_ / "shelf");
    fs::create_directories(work_ / "linked");
    // The output for a.sym would go through this link and replace c.sym, which is itself an input
    // in that case. Comparing path names alone would not reveal it.
    fs::create_symlink(library_ / "c.sym", work_ / "linked" / "a.sym");
    const struct {
        std::vector<std::string> args;
        std::string message;
    } cases[] = {
        {{a, d, "--out", library_.string()}, "is an input of the batch"},
        {{a, d, "--out", (work_ / "shelf").string()}, "is an input of the batch"},
        {{(work_ / "shelf").string(), "--out", library_.string()}, "is an input of the batch"},
        {{a, (library_ / "c.sym").string(), "--out", (work_ / "linked").string()}, "is an input of the batch"},
        {{a, (twin / "a.sym").string(), "--out", (work_ / "o").string()}, "would both be written to"},
        {{a, d, "--out", (work_ / "file").string()}, "not a folder"},
        {{(work_ / "empty").string()}, "empty: cannot be read (a folder), and it holds no symbol documents"},
        {{a, d, "--script", (work_ / "missing.script").string()}, "missing.script"},
    };
    for (const auto& c : cases) {
        const Result r = Run(c.args);
        EXPECT_EQ(r.status, 2) << c.message;
        // A batch refused as a whole prints nothing to standard output, not even the count line;
        // the reason goes to the error stream.
        EXPECT_TRUE(r.lines.empty() && r.count.empty()) << c.message;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    }
    EXPECT_EQ(casecheck::ReadFile(library_ / "a.sym"), casecheck::ReadFile(kExamples / "Door.sym"));
    EXPECT_FALSE(fs::exists(work_ / "o" / "a.sym"));
}

// Entries of a folder that are not documents are each a refused line, and a
// name with control characters stays on its line.
TEST_F(Batch, EveryEntryOfAFolderIsRunOrRefusedByNameOnOneLine) {
    // Leaves only the refusals set up below, so the expected list is complete.
    fs::remove(library_ / "broken.sym");
    // The target is never created, so the link points at nothing; the next two links point at each
    // other.
    fs::create_symlink(library_ / "missing.sym.txt", library_ / "dangling.sym");
    fs::create_symlink(library_ / "loop2.sym", library_ / "loop1.sym");
    fs::create_symlink(library_ / "loop1.sym", library_ / "loop2.sym");
    ::mkfifo((library_ / "fifo.sym").c_str(), 0600);
    fs::create_directory(library_ / "folder.sym");
    // The name holds a real newline, and the malformed content makes sure the name gets printed.
    std::ofstream(library_ / "new\nline.sym") << kMalformed;
    // As many documents in flight as memory allows: here never more than one.
    const Result r = Run({library_.string(), "--script", script_}, 4, 1);
    EXPECT_EQ(r.status, 2);
    // Three good documents plus six entries made above: the dangling link, the fifo, the folder,
    // two looping links and the malformed file.
    EXPECT_EQ(r.count, "9 documents: 3 ran (3 written, 0 with reports), 6 refused");
    const std::string at = library_.string() + "/";
    // The fifo has to be recognised by its type, since opening one for reading normally blocks
    // until a writer appears. In the last entry the newline of the name is printed as a backslash
    // and an n.
    const std::vector<std::string> expected = {
        at + "dangling.sym: cannot be read (a link to no file)",
        at + "fifo.sym: cannot be read (not a regular file)",
        at + "folder.sym: cannot be read (a folder)",
        at + "loop1.sym: cannot be read (a loop of links)",
        at + "loop2.sym: cannot be read (a loop of links)",
        at + "new\\nline.sym:2:1: syntax error: expected a value, found the end of the file",
    };
    EXPECT_EQ(r.lines, expected);
    const auto [document, log] = Alone({"--script", script_});
    for (const char* name : {"a.sym", "b.sym", "c.sym"}) EXPECT_EQ(casecheck::ReadFile(library_ / name), document) << name;
}

// A save made by another program while the session ran is not lost: that
// session's save is refused, and the file keeps the other save.
TEST_F(Batch, ASaveMadeMeanwhileIsKeptAndTheSessionsSaveRefused) {
    const fs::path path = library_ / "a.sym";
    // The steps of a session are taken by hand here, because the other save must fall exactly
    // between the load and the final save.
    host::DocumentData read = host::LoadDocument(path.string());
    ASSERT_TRUE(read.stamp);
    std::ostringstream logText, err;
    session::SessionLog log(&logText);
    host::CallCounter counter;
    host::StandIn standIn(read, counter, log, {});
    std::ofstream(path, std::ios::trunc) << "{\"attributes\": []}\n";  // the other program's save
    host::SessionOptions options;
    options.document = path.string();
    host::SessionOutcome outcome;
    // Any earlier text: the session changed the document.
    EXPECT_EQ(host::FinishSession(options, "{}", standIn, counter, host::SaveState{host::SaveChoice::Current, {}}, log, err, &outcome), 2);
    EXPECT_EQ(err.str(), path.string() + ": cannot be written (it changed after it was read, so another save would be "
                                          "lost; it keeps the other save)\n");
    EXPECT_FALSE(outcome.written);
    EXPECT_NE(logText.str().find("\"written\":false"), std::string::npos) << logText.str();
    EXPECT_EQ(casecheck::ReadFile(path), "{\"attributes\": []}\n");
}

}  // namespace
