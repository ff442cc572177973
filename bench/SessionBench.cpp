// Whole sessions (start-up, a visit to every tab, one edit on each, OK) on
// machine-made documents of three sizes, each beside the plain load and
// indented save of the same file; the growth of the command's own time over
// a run of sizes (the complexity estimate); and a batch of 10 000 small
// symbols on every core against one after another. Prints one table.
// Guards the host calls of an Apply of the unchanged parameters grid: it
// fails when they are not the three that reach the collection.
#include "bench/Documents.h"
#include "command/DefSymbolBehavior.h"
#include "runner/Arguments.h"
#include "runner/Batch.h"
#include "host/Document.h"
#include "platform/portable/FileRegistry.h"
#include "host/StandIn.h"
#include "platform/portable/PeModules.h"
#include "platform/portable/PortableLocale.h"
#include "base/Files.h"

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <thread>

namespace fs = std::filesystem;

namespace {

// Every tab visited, one edit on each, then OK.
constexpr const char* kScript = R"(tab 1
click chkSplitOnDrop
tab 2
set txtAttrName BenchAttr
select cboType #0
set txtValue "bench value"
click cmdAttrAdd
tab 3
cell mfgSymParameters 1 1
click cmdRemoveParameter
tab 4
set txtOnDrop Bench.Drop
tab 5
set txtCustomActionName BenchAction
set txtCustomAction Bench.Action
click cmdAdd
tab 6
click optIconFromSheet
tab 7
set txtHelpFile bench.chm
click cmdOK
)";

constexpr int kBatchDocuments = 10000;
constexpr int kScalingSizes[] = {4000, 8000, 16000, 32000, 64000};

fs::path work;  // the generated documents, removed at the end

struct Generated {
    fs::path path;
    long leastHostCalls = 0;
};

Generated Write(const bench::DocumentSize& size, const fs::path& path) {
    const auto document = bench::MakeDocument(size);
    std::ofstream(path) << document.dump(2) << '\n';
    return {path, bench::LeastHostCalls(document)};
}

const Generated& DocumentOf(const bench::DocumentSize& size) {
    static std::map<std::string, Generated> made;
    const std::string key = std::string(size.name) + "-" + std::to_string(size.attributes);
    auto found = made.find(key);
    if (found == made.end()) found = made.emplace(key, Write(size, work / (key + ".sym"))).first;
    return found->second;
}

host::SessionOptions Options(const std::vector<std::string>& args) {
    std::ostringstream err;
    int status = 0;
    std::vector<std::string> all = {"run"};
    all.insert(all.end(), args.begin(), args.end());
    auto options = host::ParseRunArguments(all, err, status);
    if (!options) throw std::runtime_error(err.str());
    return *options;
}

// One session; fails the benchmark when the session does not run.
host::SessionOutcome Session(benchmark::State& state, const host::SessionOptions& options) {
    std::ostringstream log, err;
    host::SessionOutcome outcome;
    if (host::RunSession(options, log, err, &outcome) != 0) state.SkipWithError(err.str().c_str());
    return outcome;
}

void WholeSession(benchmark::State& state, bench::DocumentSize size) {
    const Generated& document = DocumentOf(size);
    const auto options = Options({document.path.string(), "--script", (work / "bench.script").string(), "--out",
                                  (work / (std::string(size.name) + ".out.sym")).string()});
    double own = 0;
    long calls = 0;
    for (auto _ : state) {
        const host::SessionOutcome outcome = Session(state, options);
        own += outcome.commandSeconds;
        calls = outcome.hostCalls;
    }
    state.counters["own"] = benchmark::Counter(own, benchmark::Counter::kAvgIterations);
    state.counters["calls"] = static_cast<double>(calls);
    state.counters["least"] = static_cast<double>(document.leastHostCalls);
}

// The yardstick: the same file read and parsed, then written indented.
void PlainLoadSave(benchmark::State& state, bench::DocumentSize size) {
    const Generated& document = DocumentOf(size);
    const fs::path out = work / (std::string(size.name) + ".plain.sym");
    for (auto _ : state) {
        std::ifstream in(document.path, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        const auto json = nlohmann::json::parse(text.str());
        std::ofstream(out, std::ios::binary | std::ios::trunc) << json.dump(2) << '\n';
    }
}

// The command's own time at n custom attributes, for the complexity estimate.
void Scaling(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    const Generated& document = DocumentOf(bench::Scaled(n));
    const auto options = Options({document.path.string(), "--script", (work / "bench.script").string(), "--out",
                                  (work / "scaled.out.sym").string()});
    for (auto _ : state) state.SetIterationTime(Session(state, options).commandSeconds);
    state.SetComplexityN(n);
}

// Where the batch's time went, by the threads' share of their wall time.
struct BatchAccount {
    double memoryWait = 0, sessions = 0, flush = 0, logs = 0, reports = 0, threads = 0, wall = 0;
};
std::map<unsigned, BatchAccount> batchAccounts;

void Batch(benchmark::State& state) {
    const unsigned threads = static_cast<unsigned>(state.range(0));
    const auto options = Options({(work / "library").string(), "--script", (work / "bench.script").string(), "--out",
                                  (work / ("library-out-" + std::to_string(threads))).string()});
    for (auto _ : state) {
        std::ostringstream out, err;
        host::BatchTimes times;
        const std::int64_t flushedBefore = base::FlushNanoseconds();
        if (host::RunBatch(options, out, err, {threads, false, 0, &times}) != 0) state.SkipWithError(out.str().c_str());
        BatchAccount& a = batchAccounts[threads];
        a = {times.memoryWait / 1e9, times.sessions / 1e9, (base::FlushNanoseconds() - flushedBefore) / 1e9,
             times.logs / 1e9, times.reports / 1e9, static_cast<double>(times.threads), times.wall / 1e9};
    }
    state.counters["documents"] = benchmark::Counter(kBatchDocuments, benchmark::Counter::kIsRate);
}

// The peak resident memory and the time of whole `symprops run` processes,
// from start to exit. A child's high-water mark starts from the image it was
// forked from, so the runs are started by a small process forked before the
// benchmark grows: it reads a document path a line and answers with the
// peak in kilobytes (-1 when the run failed) and the seconds the run took.
class PeakMeter {
public:
    // plain: the yardstick's load and save as a program of its own.
    PeakMeter(const fs::path& symprops, const fs::path& plain, const fs::path& script, const fs::path& out) {
        int ask[2], answer[2];
        if (::pipe(ask) != 0 || ::pipe(answer) != 0) throw std::runtime_error("no pipe");
        pid_ = ::fork();
        if (pid_ == 0) {
            ::close(ask[1]);
            ::close(answer[0]);
            Serve(ask[0], answer[1], symprops, plain, script, out);
            ::_exit(0);
        }
        ::close(ask[0]);
        ::close(answer[1]);
        ask_ = ::fdopen(ask[1], "w");
        answer_ = ::fdopen(answer[0], "r");
    }
    ~PeakMeter() {
        std::fclose(ask_);
        std::fclose(answer_);
        ::waitpid(pid_, nullptr, 0);
    }
    // seconds from start to exit; user and system, the CPU the kernel counted.
    struct Run {
        long kilobytes = -1;
        double seconds = 0, user = 0, system = 0;
    };
    Run Measure(const fs::path& document, bool plain = false) {
        std::fprintf(ask_, "%c%s\n", plain ? 'P' : 'S', document.c_str());
        std::fflush(ask_);
        Run run;
        if (std::fscanf(answer_, "%ld %lf %lf %lf", &run.kilobytes, &run.seconds, &run.user, &run.system) != 4) return {};
        return run;
    }

private:
    static void Serve(int askFd, int answerFd, const fs::path& symprops, const fs::path& plain, const fs::path& script,
                      const fs::path& out) {
        FILE* ask = ::fdopen(askFd, "r");
        FILE* answer = ::fdopen(answerFd, "w");
        char line[4096];
        while (std::fgets(line, sizeof line, ask)) {
            line[std::strcspn(line, "\n")] = 0;
            const bool plainRun = line[0] == 'P';
            char* const document = line + 1;
            // Spawned, as a shell starts a program: a fork would first copy
            // this process's page tables, which no user waits for.
            posix_spawn_file_actions_t actions;
            ::posix_spawn_file_actions_init(&actions);
            ::posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
            const std::string scriptPath = script.string(), outPath = out.string(), plainOut = outPath + ".plain";
            char* const arguments[] = {const_cast<char*>("symprops"), const_cast<char*>("run"), document,
                                       const_cast<char*>("--script"), const_cast<char*>(scriptPath.c_str()),
                                       const_cast<char*>("--out"), const_cast<char*>(outPath.c_str()), nullptr};
            char* const plainArguments[] = {const_cast<char*>("plain"), document, const_cast<char*>(plainOut.c_str()),
                                            nullptr};
            const auto start = std::chrono::steady_clock::now();
            pid_t child = -1;
            const bool spawned = ::posix_spawn(&child, (plainRun ? plain : symprops).c_str(), &actions, nullptr,
                                               plainRun ? plainArguments : arguments, environ) == 0;
            ::posix_spawn_file_actions_destroy(&actions);
            int status = 0;
            rusage usage{};
            const bool ran = spawned && ::wait4(child, &status, 0, &usage) == child && WIFEXITED(status) &&
                             WEXITSTATUS(status) == 0;
            const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            const auto cpu = [](const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6; };
            std::fprintf(answer, "%ld %.6f %.6f %.6f\n", ran ? static_cast<long>(usage.ru_maxrss) : -1L, seconds,
                         cpu(usage.ru_utime), cpu(usage.ru_stime));
            std::fflush(answer);
        }
    }

    pid_t pid_ = -1;
    FILE* ask_ = nullptr;
    FILE* answer_ = nullptr;
};

class Collector : public benchmark::BenchmarkReporter {
public:
    bool ReportContext(const Context&) override { return true; }
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            if (run.error_occurred) std::cerr << run.benchmark_name() << ": " << run.error_message << '\n';
            std::cerr << "  measured " << run.benchmark_name() << " after "
                      << std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - start_).count()
                      << " s: " << run.GetAdjustedRealTime() << " " << benchmark::GetTimeUnitString(run.time_unit);
            for (const auto& [name, counter] : run.counters) std::cerr << ", " << name << " " << counter.value;
            std::cerr << '\n';
            runs_[run.benchmark_name()] = run;
        }
    }
    // By the name without the options Google Benchmark adds ("/min_time:0.500");
    // of a repeated case, the median of its repetitions.
    const Run& Get(const std::string& name) const {
        const Run* found = nullptr;
        for (const auto& [full, run] : runs_)
            if (full == name || full.rfind(name + "/", 0) == 0) {
                if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median") return run;
                if (run.run_type == Run::RT_Iteration && !found) found = &run;
            }
        if (!found) throw std::runtime_error("no run " + name);
        return *found;
    }
    // The complexity estimate of a family (bigO), or the spread of its fit.
    const Run& Fit(const std::string& family, bool bigO) const {
        for (const auto& [full, run] : runs_)
            if (full.rfind(family + "/", 0) == 0 && (bigO ? run.report_big_o : run.report_rms)) return run;
        throw std::runtime_error("no complexity estimate of " + family);
    }
    const std::map<std::string, Run>& All() const { return runs_; }

private:
    std::map<std::string, Run> runs_;
    const std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
};

// The host calls of Applies of the parameters grid on the document of that
// size: two of the grid unchanged since start-up, then one of the grid
// unchanged since an Apply that wrote an edit. Every bound name is known from
// the reading or the write, so each reaches the document, the definition and
// the collection, and reads nothing more.
constexpr long kUnchangedParametersApplyCalls = 3;

std::vector<long> UnchangedParametersApplyCalls(const bench::DocumentSize& size) {
    host::FileRegistry registry;
    platform::portable::PeModules modules;
    platform::portable::PortableLocale locale{1033};
    platform::Current() = {&registry, &modules, &locale, nullptr, nullptr};
    std::ostringstream logText;
    session::SessionLog log(&logText);
    host::CallCounter counter;
    host::DocumentData data = host::ParseDocument(bench::MakeDocument(size).dump(), "parameters.sym");
    data.fileName = "parameters.sym";
    std::vector<long> calls;
    {
        host::StandIn standIn(std::move(data), counter, log, host::StandInOptions{});
        command::SetHostFamily(&standIn);
        auto instance = std::make_unique<command::DefSymbolBehavior>();
        command::Ref<command::BasicCommand> basic = standIn.NewBasicCommand();
        instance->Command_Initialize(basic);
        auto* raise = static_cast<host::StandInBasicCommand*>(basic.get());
        raise->RaiseInitialize();
        command::ParameterPage& page = instance->Dialog()->parameters;
        const auto apply = [&] {
            const long before = counter.Count();
            page.ApplySymbolParameters();
            calls.push_back(counter.Count() - before);
        };
        apply();
        apply();
        page.mfgSymParameters.SetTextMatrix(1, 4, "Renamed");
        page.ApplySymbolParameters();
        apply();
        raise->RaiseTerminate();
        instance.reset();
        command::SetHostFamily(nullptr);
    }
    platform::Current() = {};
    return calls;
}

// The median of whole processes on one document (the machine is shared),
// each run right after a plain load and save of the same file, so that
// both meet the same machine; and the largest peak.
struct ProcessRuns {
    double seconds = 0;
    double plainSeconds = 0;
    long kilobytes = -1;
    // Medians of symprops' user and system CPU, and of the plain load and
    // save run as a process of its own (bench/PlainProcess.cpp) with its CPU.
    double user = 0, system = 0;
    double plainProcess = 0, plainUser = 0, plainSystem = 0;
};
double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}
ProcessRuns MeasureProcesses(PeakMeter& peaks, const fs::path& document, int runs) {
    std::vector<double> times, plain, user, system, plainProcess, plainUser, plainSystem;
    ProcessRuns result;
    for (int i = 0; i < runs; ++i) {
        const auto start = std::chrono::steady_clock::now();
        {
            std::ifstream in(document, std::ios::binary);
            std::ostringstream text;
            text << in.rdbuf();
            const auto json = nlohmann::json::parse(text.str());
            std::ofstream(work / "process.plain.sym", std::ios::binary | std::ios::trunc) << json.dump(2) << '\n';
        }
        plain.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        const PeakMeter::Run run = peaks.Measure(document);
        const PeakMeter::Run plainRun = peaks.Measure(document, true);
        if (run.kilobytes < 0 || plainRun.kilobytes < 0) return {};
        times.push_back(run.seconds);
        user.push_back(run.user);
        system.push_back(run.system);
        plainProcess.push_back(plainRun.seconds);
        plainUser.push_back(plainRun.user);
        plainSystem.push_back(plainRun.system);
        result.kilobytes = std::max(result.kilobytes, run.kilobytes);
    }
    result.seconds = Median(times);
    result.plainSeconds = Median(plain);
    result.user = Median(user);
    result.system = Median(system);
    result.plainProcess = Median(plainProcess);
    result.plainUser = Median(plainUser);
    result.plainSystem = Median(plainSystem);
    return result;
}

std::string Milliseconds(double seconds) {
    char text[32];
    std::snprintf(text, sizeof text, seconds < 0.01 ? "%.3f ms" : "%.1f ms", seconds * 1e3);
    return text;
}

}  // namespace

int main(int argc, char** argv) {
    // `--write-documents DIR`: the script and the three sizes' documents
    // written there, for a profiler to run symprops on; nothing measured.
    if (argc == 3 && std::string(argv[1]) == "--write-documents") {
        const fs::path into = argv[2];
        fs::create_directories(into);
        std::ofstream(into / "bench.script") << kScript;
        for (const auto& size : {bench::kSmall, bench::kLarge, bench::kHuge})
            std::ofstream(into / (std::string(size.name) + ".sym")) << bench::MakeDocument(size).dump(2) << '\n';
        return 0;
    }
    // The count is exact and cheap: checked first, before the timings.
    for (const auto& size : {bench::kSmall, bench::kLarge}) {
        const std::vector<long> calls = UnchangedParametersApplyCalls(size);
        std::printf("Applies of the unchanged parameters grid (%s document): %ld, %ld and after an edit %ld host calls\n",
                    size.name, calls[0], calls[1], calls[2]);
        for (long n : calls)
            if (n != kUnchangedParametersApplyCalls) {
                std::fprintf(stderr, "an Apply of the unchanged parameters grid made %ld host calls, not %ld\n", n,
                             kUnchangedParametersApplyCalls);
                return 1;
            }
    }
    work = fs::temp_directory_path() / ("symprops-bench-" + std::to_string(::getpid()));
    const fs::path symprops = fs::read_symlink("/proc/self/exe").parent_path() / "symprops";
    PeakMeter peaks(symprops, symprops.parent_path() / "bench_PlainProcess", work / "bench.script",
                    work / "peak.out.sym");
    fs::create_directories(work / "library");
    std::ofstream(work / "bench.script") << kScript;
    std::cerr << "generating " << kBatchDocuments << " small documents in " << work << '\n';
    {
        const std::string small = bench::MakeDocument(bench::kSmall).dump(2) + "\n";
        for (int i = 0; i < kBatchDocuments; ++i) {
            char name[32];
            std::snprintf(name, sizeof name, "symbol%05d.sym", i);
            std::ofstream(work / "library" / name) << small;
        }
    }

    const bench::DocumentSize sizes[] = {bench::kSmall, bench::kLarge, bench::kHuge};
    for (const auto& size : sizes) {
        // The huge document's runs take a second or more: three of them, averaged.
        // Each case three times over, the table taking the median: the
        // machine is shared, and one slow repetition does not make the row.
        auto* session = benchmark::RegisterBenchmark((std::string("Session/") + size.name).c_str(), WholeSession, size)
                            ->Unit(benchmark::kMillisecond)
                            ->Repetitions(3)
                            ->ReportAggregatesOnly(true);
        if (size.attributes > 50000)
            session->Iterations(3);
        else
            session->MinTime(0.5);
        benchmark::RegisterBenchmark((std::string("PlainLoadSave/") + size.name).c_str(), PlainLoadSave, size)
            ->Unit(benchmark::kMillisecond)
            ->Repetitions(3)
            ->ReportAggregatesOnly(true)
            ->MinTime(size.attributes > 50000 ? 0.1 : 0.5);
    }
    benchmark::RegisterBenchmark("Scaling", Scaling)
        ->Apply([](benchmark::internal::Benchmark* b) {
            for (int n : kScalingSizes) b->Arg(n);
        })
        ->Iterations(3)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond)
        ->Complexity(benchmark::oN);
    const unsigned cores = host::UsableCores();
    benchmark::RegisterBenchmark("Batch", Batch)->Arg(1)->Arg(cores)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);

    benchmark::Initialize(&argc, argv);
    Collector collector;
    benchmark::RunSpecifiedBenchmarks(&collector);

    try {
        std::printf("\n%-6s | %12s | %10s | %10s | %12s | %8s | %14s | %9s | %10s | %10s | %13s\n", "size", "command own",
                    "host calls", "least", "calls/least", "peak MB", "plain load+save", "own/plain", "process",
                    "its plain", "process/plain");
        std::printf("-------|--------------|------------|------------|--------------|----------|-----------------|-----------"
                    "|------------|------------|--------------\n");
        std::map<std::string, ProcessRuns> processes;
        for (const auto& size : sizes) {
            const auto& session = collector.Get(std::string("Session/") + size.name);
            const auto& plain = collector.Get(std::string("PlainLoadSave/") + size.name);
            const double own = session.counters.at("own").value;
            const double calls = session.counters.at("calls").value, least = session.counters.at("least").value;
            const double plainSeconds = plain.GetAdjustedRealTime() / 1e3;
            const ProcessRuns& process = processes[size.name] =
                MeasureProcesses(peaks, DocumentOf(size).path, size.attributes > 50000 ? 5 : 11);
            std::printf("%-6s | %12s | %10.0f | %10.0f | %12.2f | %8.1f | %15s | %9.2f | %10s | %10s | %13.2f\n", size.name,
                        Milliseconds(own).c_str(), calls, least, calls / least, process.kilobytes / 1024.0,
                        Milliseconds(plainSeconds).c_str(), own / plainSeconds, Milliseconds(process.seconds).c_str(),
                        Milliseconds(process.plainSeconds).c_str(), process.seconds / process.plainSeconds);
        }
        // Where a whole process's time goes beside the yardstick's, which
        // runs in this process on memory it has used before: the CPU the
        // kernel counted for each, and the plain load and save as a whole
        // process too.
        std::printf("\nwhole processes, medians: user and system CPU, and the plain load and save as a process of its own\n");
        std::printf("%-6s | %10s | %10s | %10s | %10s | %10s | %10s | %10s | %21s\n", "size", "process", "user",
                    "system", "its plain", "plain proc", "user", "system", "process/plain process");
        std::printf("-------|------------|------------|------------|------------|------------|------------|------------|"
                    "----------------------\n");
        for (const auto& size : sizes) {
            const ProcessRuns& p = processes.at(size.name);
            std::printf("%-6s | %10s | %10s | %10s | %10s | %10s | %10s | %10s | %21.2f\n", size.name,
                        Milliseconds(p.seconds).c_str(), Milliseconds(p.user).c_str(), Milliseconds(p.system).c_str(),
                        Milliseconds(p.plainSeconds).c_str(), Milliseconds(p.plainProcess).c_str(),
                        Milliseconds(p.plainUser).c_str(), Milliseconds(p.plainSystem).c_str(),
                        p.seconds / p.plainProcess);
        }
        // Linear when the time per attribute stays flat and a straight line fits.
        std::printf("\ncommand's own time per 1000 custom attributes (other items in proportion):");
        for (int n : kScalingSizes)
            std::printf(" %d: %.2f ms;", n, collector.Get("Scaling/" + std::to_string(n)).GetAdjustedRealTime() * 1000.0 / n);
        std::printf("\nfit to O(N) from %d to %d: rms %.0f%%\n", kScalingSizes[0], kScalingSizes[std::size(kScalingSizes) - 1],
                    collector.Fit("Scaling", false).GetAdjustedRealTime() * 100);
        const auto& one = collector.Get("Batch/1");
        const auto& all = collector.Get("Batch/" + std::to_string(cores));
        const double oneRate = one.counters.at("documents").value, allRate = all.counters.at("documents").value;
        std::printf("batch of %d small symbols: %.0f documents/s on %u cores, %.0f one after another: %.1fx (%.2f x cores)\n",
                    kBatchDocuments, allRate, cores, oneRate, allRate / oneRate, allRate / oneRate / cores);
        // What the threads did with their time: the rest is starting and
        // planning, and waiting for a core.
        for (const unsigned n : {1u, cores}) {
            const BatchAccount& a = batchAccounts.at(n);
            const double total = a.threads * a.wall;
            const auto share = [&](double seconds) { return 100.0 * seconds / total; };
            std::printf("  %2u thread%s, %.2f s: sessions %.0f%% (of which flushing saves %.0f%%), logs %.0f%%, "
                        "waiting for memory %.0f%%, tally %.0f%%, other %.0f%%\n",
                        static_cast<unsigned>(a.threads), a.threads == 1 ? " " : "s", a.wall, share(a.sessions),
                        share(a.flush), share(a.logs), share(a.memoryWait), share(a.reports),
                        share(total - a.sessions - a.logs - a.memoryWait - a.reports));
        }
    } catch (const std::exception& e) {
        std::cerr << e.what() << '\n';
        for (const auto& [name, run] : collector.All()) std::cerr << "  ran " << name << '\n';
        fs::remove_all(work);
        return 1;
    }
    fs::remove_all(work);
    return 0;
}
