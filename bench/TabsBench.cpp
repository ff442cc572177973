// Each tab's read and write on the machine-made documents of three sizes:
// a session that shows one tab and cancels (its read), one that shows it,
// makes one edit and clicks OK (its read and write), and the baselines
// (start-up and Cancel, start-up and OK) to subtract. The time is the
// command's own (SessionOutcome::commandSeconds). Prints one table of
// medians after Google Benchmark's own lines (which give the means).
#include "bench/Documents.h"
#include "runner/Arguments.h"
#include "runner/Session.h"

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <vector>

namespace fs = std::filesystem;

namespace {

struct Tab {
    const char* name;
    const char* show;  // empty: no tab shown (the baseline)
    const char* edit;  // one edit, each a change to the document
};

// Behaviours are read at start-up; the other pages when first shown.
constexpr Tab kTabs[] = {
    {"baseline", "", ""},
    {"behaviours", "tab 1\n", "click chkSplitOnDrop\n"},
    {"attributes", "tab 2\n",
     "set txtAttrName BenchAttr\nselect cboType #0\nset txtValue \"bench value\"\nclick cmdAttrAdd\n"},
    // Row 1 holds "Left" and every other name is taken at the larger sizes,
    // where a pick would change nothing: the edit lets row 1's go.
    {"parameters", "tab 3\n", "cell mfgSymParameters 1 1\nclick cmdRemoveParameter\n"},
    {"standard-actions", "tab 4\n", "set txtOnDrop Bench.Drop\n"},
    {"custom-actions", "tab 5\n", "set txtCustomActionName BenchAction\nset txtCustomAction Bench.Action\nclick cmdAdd\n"},
    {"icons", "tab 6\n", "click optIconFromSheet\n"},
    {"general", "tab 7\n", "set txtHelpFile bench.chm\n"},
};

const bench::DocumentSize kSizes[] = {bench::kSmall, bench::kLarge, bench::kHuge};

fs::path work;  // documents, scripts and outputs, removed at the end

fs::path DocumentOf(const bench::DocumentSize& size) {
    const fs::path path = work / (std::string(size.name) + ".sym");
    if (!fs::exists(path)) std::ofstream(path) << bench::MakeDocument(size).dump(2) << '\n';
    return path;
}

std::string Contents(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Read: the tab shown, then the script ends with the dialog open, which cancels.
// Write: the tab shown, one edit, OK.
void TabSession(benchmark::State& state, const Tab& tab, bench::DocumentSize size, bool write) {
    auto file = [&](const char* name, bool asWrite, const char* ext) {
        return work / (std::string(size.name) + "-" + name + (asWrite ? ".write" : ".read") + ext);
    };
    const fs::path script = file(tab.name, write, ".script"), out = file(tab.name, write, ".out.sym");
    std::ofstream(script) << tab.show << (write ? tab.edit : "") << (write ? "click cmdOK\n" : "");
    std::ostringstream err;
    int status = 0;
    const auto options = host::ParseRunArguments(
        {"run", DocumentOf(size).string(), "--script", script.string(), "--out", out.string()}, err, status);
    if (!options) {
        state.SkipWithError(err.str().c_str());
        return;
    }
    long calls = 0;
    std::vector<double> seconds;
    for (auto _ : state) {
        std::ostringstream log, sessionErr;
        host::SessionOutcome outcome;
        if (host::RunSession(*options, log, sessionErr, &outcome) != 0) {
            state.SkipWithError(sessionErr.str().c_str());
            break;
        }
        // A gesture that did not take, a report, or a save on Cancel (or none
        // on OK, whose behaviours always add what the document lacks) would
        // measure some other session.
        if (outcome.reports != 0 || outcome.written != write || log.str().find("\"ignored\"") != std::string::npos) {
            state.SkipWithError(("not the session meant:\n" + log.str()).c_str());
            break;
        }
        state.SetIterationTime(outcome.commandSeconds);
        seconds.push_back(outcome.commandSeconds);
        calls = outcome.hostCalls;
    }
    state.counters["calls"] = static_cast<double>(calls);
    // The table takes the median: on a shared machine one slow run moves the mean.
    if (!seconds.empty()) {
        std::nth_element(seconds.begin(), seconds.begin() + seconds.size() / 2, seconds.end());
        state.counters["median_ms"] = seconds[seconds.size() / 2] * 1e3;
    }
    // The edit must show in the document beside what a plain OK saves.
    const fs::path plainOk = file("baseline", true, ".out.sym");
    if (write && *tab.edit && fs::exists(plainOk) && Contents(out) == Contents(plainOk))
        state.SkipWithError("the edit changed nothing in the document");
    if (*tab.edit) fs::remove(out);
}

std::string Name(const Tab& tab, const bench::DocumentSize& size, bool write) {
    return std::string(write ? "ReadWrite/" : "Read/") + tab.name + "/" + size.name;
}

class Collector : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs)
            if (run.run_type == Run::RT_Iteration) {
                runs_[run.run_name.function_name] = run;
                failed_ = failed_ || run.error_occurred;
            }
    }
    bool Failed() const { return failed_; }
    const Run* Get(const std::string& name) const {
        const auto found = runs_.find(name);
        return found == runs_.end() || found->second.error_occurred ? nullptr : &found->second;
    }

private:
    std::map<std::string, Run> runs_;
    bool failed_ = false;
};

}  // namespace

int main(int argc, char** argv) {
    work = fs::temp_directory_path() / ("symprops-tabs-bench-" + std::to_string(::getpid()));
    fs::create_directories(work);

    for (const auto& size : kSizes)
        for (const Tab& tab : kTabs)
            for (bool write : {false, true}) {
                auto* b = benchmark::RegisterBenchmark(Name(tab, size, write).c_str(), TabSession, tab, size, write)
                              ->UseManualTime()
                              ->Unit(benchmark::kMillisecond);
                // Each session loads and saves the document besides the command's
                // own part: a fixed number keeps the whole run near a minute.
                b->Iterations(size.attributes > 50000 ? 5 : size.attributes > 1000 ? 10 : 200);
            }

    benchmark::Initialize(&argc, argv);
    Collector collector;
    benchmark::RunSpecifiedBenchmarks(&collector);

    std::printf("\n%-16s | %-5s | %10s | %10s | %10s | %10s\n", "tab", "size", "read ms", "r+w ms", "calls read",
                "calls r+w");
    std::printf("-----------------|-------|------------|------------|------------|-----------\n");
    for (const Tab& tab : kTabs)
        for (const auto& size : kSizes) {
            const auto* read = collector.Get(Name(tab, size, false));
            const auto* write = collector.Get(Name(tab, size, true));
            if (!read && !write) continue;  // filtered out, or failed (its error is above)
            auto cell = [](const benchmark::BenchmarkReporter::Run* run, bool calls) {
                char text[32] = "-";
                if (run && calls) std::snprintf(text, sizeof text, "%.0f", run->counters.at("calls").value);
                else if (run) std::snprintf(text, sizeof text, "%.3f", run->counters.at("median_ms").value);
                return std::string(text);
            };
            std::printf("%-16s | %-5s | %10s | %10s | %10s | %10s\n", tab.name, size.name, cell(read, false).c_str(),
                        cell(write, false).c_str(), cell(read, true).c_str(), cell(write, true).c_str());
        }
    fs::remove_all(work);
    return collector.Failed() ? 1 : 0;
}
