// Out of memory: operator new is replaced here (a program of its own, so no
// other test shares it) to fail where the test says, as a full machine would.
// A document that runs out is refused by name, nothing crashes, and a batch
// goes on with the others.
#include "runner/Arguments.h"
#include "runner/Batch.h"
#include "host/Document.h"
#include "tests/support/CaseCheck.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <new>
#include <sstream>
#include <unistd.h>

namespace {

enum class Fail { Never, Once, FromThenOn, Large };
std::atomic<Fail> mode{Fail::Never};
std::atomic<long> countdown{0};        // allocations before the one that fails
std::atomic<std::size_t> largest{0};   // Large: requests of at least this many bytes fail
std::atomic<long> allocations{0};

bool Refused(std::size_t n) {
    allocations.fetch_add(1, std::memory_order_relaxed);
    switch (mode.load(std::memory_order_relaxed)) {
        case Fail::Never: return false;
        case Fail::Large: return n >= largest.load();
        case Fail::Once: return countdown.fetch_sub(1) == 0;
        case Fail::FromThenOn: return countdown.fetch_sub(1) <= 0;
    }
    return false;
}

}  // namespace

// As the standard one does: a failure calls the new-handler, which may free
// memory and return (try again) or throw. From-then-on failures model a
// machine with nothing left at all, where even the handler cannot help.
void* operator new(std::size_t n) {
    for (;;) {
        if (!Refused(n)) {
            if (void* p = std::malloc(n ? n : 1)) return p;
        }
        const std::new_handler handler = std::get_new_handler();
        if (!handler || mode == Fail::FromThenOn) throw std::bad_alloc();
        handler();
        if (mode == Fail::Once) continue;  // the handler made room
    }
}
// The compiler cannot see that the operator new above takes its memory from
// malloc, and takes free here for a mismatch.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
#pragma GCC diagnostic pop

namespace {

namespace fs = std::filesystem;
const fs::path kExamples = fs::path(SYMPROPS_SOURCE_DIR) / "examples";

struct Armed {
    Armed(Fail how, long after) {
        countdown = after;
        mode = how;
    }
    ~Armed() { mode = Fail::Never; }
};

class OutOfMemory : public testing::Test {
protected:
    void SetUp() override {
        fs::remove_all(work_);
        fs::create_directories(work_);
    }
    void TearDown() override { fs::remove_all(work_); }
    const fs::path work_ = fs::temp_directory_path() / ("symprops-memory-" + std::to_string(::getpid()));
};

// A tree cut short anywhere is taken apart without allocating: its own
// destructor would allocate in the unwinding and end the process.
TEST_F(OutOfMemory, ADocumentCutShortWhileParsedIsRefusedWithoutEndingTheProcess) {
    std::string nested;
    for (int i = 0; i < 45; ++i) nested += "[1, \"x\", {\"k\": ";
    nested += "0";
    for (int i = 0; i < 45; ++i) nested += "}]";
    std::string text = "{\"attributes\": [";
    for (int i = 0; i < 40; ++i) text += std::string(i ? ", " : "") + "{\"name\": \"A" + std::to_string(i) + "\", \"type\": 9, \"value\": " + nested + "}";
    text += "]}";
    const long before = allocations;
    ASSERT_EQ(host::ParseDocument(text, "deep.sym").attributes.size(), 40u);
    const long needed = allocations - before;
    int cut = 0, tried = 0;
    for (long at = 0; at < needed; at += needed / 97 + 1, ++tried) {
        bool threw = false;
        {
            Armed armed(Fail::FromThenOn, at);
            try {
                host::ParseDocument(text, "deep.sym");
            } catch (const std::bad_alloc&) {
                threw = true;
            }
        }
        cut += threw;
    }
    EXPECT_GT(tried, 80);
    EXPECT_EQ(cut, tried);
}

// Out of memory at any moment of a session: the process goes on, and a
// document refused for it is named and keeps its content.
TEST_F(OutOfMemory, ASessionThatRunsOutIsRefusedByNameOrRecovers) {
    const fs::path document = work_ / "a.sym";
    const std::string original = casecheck::ReadFile(kExamples / "Door.sym");
    std::vector<std::string> args = {"run", document.string(), "--script", (kExamples / "Door.script").string()};
    int status = 0;
    std::ostringstream unused;
    const auto options = host::ParseRunArguments(args, unused, status);
    ASSERT_TRUE(options);
    std::ostringstream log, problems;
    const auto run = [&](Fail how, long at) {
        fs::copy_file(kExamples / "Door.sym", document, fs::copy_options::overwrite_existing);
        log.str("");
        problems.str("");
        Armed armed(how, at);
        return host::RunSession(*options, log, problems);
    };
    const long before = allocations;
    ASSERT_EQ(run(Fail::Never, 0), 0) << problems.str();
    const long needed = allocations - before;
    const std::string whole = casecheck::ReadFile(document);
    int refused = 0;
    for (long at = 0; at < needed; at += needed / 150 + 1) {
        const int result = run(Fail::Once, at);
        const std::string err = problems.str();
        const std::string after = casecheck::ReadFile(document);
        if (result == 2) {
            ++refused;
            EXPECT_NE(err.find(document.string() + ": out of memory"), std::string::npos) << at << ": " << err;
            EXPECT_TRUE(after == original || after == whole) << at;
        } else {
            EXPECT_EQ(result, 0) << at << ": " << err;
        }
    }
    EXPECT_GT(refused, 0);
}

TEST_F(OutOfMemory, ABatchRefusesTheDocumentThatRunsOutAndGoesOn) {
    const fs::path library = work_ / "library";
    fs::create_directories(library);
    for (const char* name : {"a.sym", "b.sym", "c.sym"}) fs::copy_file(kExamples / "Door.sym", library / name);
    // A document far larger than the others: the one whose memory runs out.
    std::string big = "{\"attributes\": [";
    for (int i = 0; i < 40000; ++i) big += std::string(i ? ", " : "") + "{\"name\": \"A" + std::to_string(i) + "\", \"type\": 8, \"value\": \"v\"}";
    big += "]}\n";
    std::ofstream(library / "big.sym") << big;
    std::vector<std::string> args = {"run", library.string(), "--script", (kExamples / "Door.script").string()};
    int status = 0;
    std::ostringstream out, err;
    const auto options = host::ParseRunArguments(args, err, status);
    ASSERT_TRUE(options);
    {
        largest = big.size();
        Armed armed(Fail::Large, 0);
        status = host::RunBatch(*options, out, err, {2, false});
    }
    EXPECT_EQ(status, 2);
    EXPECT_EQ(out.str(), (library / "big.sym").string() +
                             ": out of memory (the session needed more than the process could have); nothing was saved\n"
                             "4 documents: 3 ran (3 written, 0 with reports), 1 refused\n")
        << err.str();
    EXPECT_EQ(casecheck::ReadFile(library / "big.sym"), big);
}

}  // namespace
