// Batch sessions. Each document's session runs on a worker thread whose
// platform services, host family and view are its own (thread-local wiring),
// so sessions share nothing but the script text and, when one is named, the
// registry file, whose every call is made under one lock. Each session saves
// only its own document, atomically, exactly as a single run does.
//
// Threads rather than worker processes: the wiring and the loaded resource
// library were a session's only process-wide state, so a thread of its own
// is enough; threads start in microseconds, share the one registry without
// a protocol, report through plain memory, and are the same code on Windows.
#include "runner/Batch.h"

#include "base/Files.h"
#include "platform/portable/FileRegistry.h"
#include "runner/MemoryReserve.h"
#include "session/Script.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <sstream>
#include <system_error>
#include <thread>

#ifdef __linux__
#include <sched.h>
#endif
#ifdef _WIN32
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#endif

namespace host {
namespace {

namespace fs = std::filesystem;

fs::path PathOf(const std::string& utf8) { return fs::path(std::u8string(utf8.begin(), utf8.end())); }
std::string Utf8Of(const fs::path& path) {
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

bool IsFolder(const std::string& path) {
    std::error_code ec;
    return fs::is_directory(PathOf(path), ec);
}

struct BadArgument : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Every document of the command line in its order; a folder gives its own
// .sym entries (not those of its subfolders), by name. An entry that is not
// a regular file (a dangling link, a loop of links, a pipe, a folder) is
// kept too: its session refuses it by name, rather than it going unsaid.
std::vector<std::string> Documents(const std::vector<std::string>& arguments) {
    std::vector<std::string> documents;
    for (const std::string& argument : arguments) {
        if (!IsFolder(argument)) {
            documents.push_back(argument);
            continue;
        }
        std::vector<std::string> names;
        std::error_code ec;
        for (fs::directory_iterator it(PathOf(argument), ec), end; !ec && it != end; it.increment(ec)) {
            if (it->path().extension() == ".sym") names.push_back(Utf8Of(it->path().filename()));
        }
        if (ec) throw BadArgument(argument + ": the folder cannot be read (" + ec.message() + ")");
        std::sort(names.begin(), names.end());
        const bool separated = argument.back() == '/' || argument.back() == '\\';
        for (const std::string& name : names) documents.push_back(argument + (separated ? "" : "/") + name);
    }
    // Only folders give no documents: the first is named, as a single run names it.
    if (documents.empty())
        throw BadArgument(arguments.front() + ": cannot be read (a folder), and it holds no symbol documents (.sym files)");
    return documents;
}

// The folder --out or --log names, made when it does not exist.
fs::path OutputFolder(const std::string& option, const std::string& path, bool make) {
    const fs::path folder = PathOf(path);
    std::error_code ec;
    if (fs::exists(folder, ec) ? !fs::is_directory(folder, ec) : make && (!fs::create_directories(folder, ec) || ec))
        throw BadArgument(option + " " + path + ": not a folder, and cannot be made one");
    return folder;
}

fs::path Resolved(const fs::path& path) {
    std::error_code ec;
    fs::path resolved = fs::weakly_canonical(path, ec);
    return ec ? fs::absolute(path, ec).lexically_normal() : resolved;
}

// Resolved, with each folder resolved once: a library of thousands of files
// in one folder costs one look at each file (is it a link?) instead of a walk
// along its whole path before anything runs.
class Resolver {
public:
    fs::path operator()(const fs::path& path) {
        const fs::path name = path.filename();
        std::error_code ec;
        if (name.empty() || name == "." || name == ".." || fs::is_symlink(fs::symlink_status(path, ec)))
            return Resolved(path);
        const fs::path parent = path.parent_path();
        auto [place, fresh] = folders_.try_emplace(Utf8Of(parent));
        if (fresh) place->second = Resolved(parent.empty() ? fs::path(".") : parent);
        return place->second / name;
    }

private:
    std::map<std::string, fs::path> folders_;
};

// Where each document's saved copy or log goes: <folder>/<file name><suffix>.
// Two documents of one name, or a place that is an input itself, are refused
// before anything runs.
std::vector<std::string> OutputsIn(const std::string& option, const std::string& path, const std::string& suffix,
                                   const std::vector<std::string>& documents, const std::set<std::string>& inputs,
                                   const std::set<base::FileIdentity>& inputFolders, Resolver& resolved, bool make) {
    const fs::path folder = OutputFolder(option, path, make);
    // Whatever is written into a folder of the batch's documents is written
    // among its inputs.
    if (const auto identity = base::IdentityOf(Utf8Of(folder)); identity && inputFolders.count(*identity))
        throw BadArgument(option + " " + path +
                          ": the folder is an input of the batch (its .sym files are the documents); outputs go to a folder of their own");
    std::map<std::string, std::string> taken;  // file names: compared as text, the folder is one
    std::vector<std::string> outputs;
    for (const std::string& document : documents) {
        fs::path name = PathOf(document).filename();
        name += suffix;
        const fs::path output = folder / name;
        const auto [place, fresh] = taken.emplace(Utf8Of(name), document);
        if (!fresh)
            throw BadArgument(place->second + " and " + document + " would both be written to " + Utf8Of(output));
        if (inputs.count(Utf8Of(resolved(output))))
            throw BadArgument(option + " " + path + ": " + Utf8Of(output) + " is an input of the batch");
        outputs.push_back(Utf8Of(output));
    }
    return outputs;
}

// One registry file for every session of the batch: each call is atomic,
// and every write still replaces the file through a temporary one.
class LockedRegistry : public platform::RegistryApi {
public:
    LockedRegistry(std::string path, bool dryRun) : file_(std::move(path)) {
        if (dryRun) file_.KeepWritesInMemory();
    }
    long OpenKey(std::uint32_t root, const std::string& subKey, std::uint32_t access, Handle& key) override {
        std::lock_guard lock(mutex_);
        return file_.OpenKey(root, subKey, access, key);
    }
    long CreateKey(std::uint32_t root, const std::string& subKey, std::uint32_t access, Handle& key) override {
        std::lock_guard lock(mutex_);
        return file_.CreateKey(root, subKey, access, key);
    }
    long QueryValueSize(Handle key, const std::string& name, std::uint32_t& type, std::uint32_t& byteSize) override {
        std::lock_guard lock(mutex_);
        return file_.QueryValueSize(key, name, type, byteSize);
    }
    long QueryValue(Handle key, const std::string& name, std::uint32_t& type, std::vector<std::uint8_t>& data,
                    std::uint32_t& byteSize) override {
        std::lock_guard lock(mutex_);
        return file_.QueryValue(key, name, type, data, byteSize);
    }
    long SetValue(Handle key, const std::string& name, std::uint32_t type, const std::vector<std::uint8_t>& data) override {
        std::lock_guard lock(mutex_);
        return file_.SetValue(key, name, type, data);
    }
    long CloseKey(Handle key) override {
        std::lock_guard lock(mutex_);
        return file_.CloseKey(key);
    }
    std::optional<std::string> WriteFailure() {
        std::lock_guard lock(mutex_);
        return file_.WriteFailure();
    }

private:
    std::mutex mutex_;
    FileRegistry file_;
};

// "12/40 [#####.........]" on one line of a terminal, redrawn in place.
class Progress {
public:
    Progress(std::ostream& err, bool shown, std::size_t total) : err_(err), shown_(shown), total_(total) {}
    void Draw(std::size_t done) {
        if (!shown_) return;
        constexpr std::size_t kWidth = 40;
        const std::size_t filled = total_ ? done * kWidth / total_ : kWidth;
        err_ << '\r' << done << '/' << total_ << " [" << std::string(filled, '#') << std::string(kWidth - filled, '.')
             << ']' << std::flush;
    }
    void Clear() {
        if (shown_) err_ << "\r\033[K" << std::flush;
    }

private:
    std::ostream& err_;
    bool shown_;
    std::size_t total_;
};

// What the session wrote to standard error, as one line naming the document
// (a newline within it is escaped with the other control characters).
std::string RefusalLine(const std::string& document, std::string message) {
    while (!message.empty() && message.back() == '\n') message.pop_back();
    if (message.empty()) message = "refused";
    return message.compare(0, document.size(), document) == 0 ? message : document + ": " + message;
}

// What a document of this size may need in memory while its session runs:
// the text, its tree, the host's copy and the saved text, generously.
std::uint64_t MemoryNeed(const std::string& document) {
    std::error_code ec;
    const std::uintmax_t size = fs::file_size(PathOf(document), ec);
    return (ec ? 0 : std::uint64_t{size} * 12) + (std::uint64_t{8} << 20);
}

// The memory the batch may fill: three quarters of what is free now (within
// the process's own limit where one is set); 0 when unknown.
std::uint64_t FreeMemory() {
#ifdef _WIN32
    MEMORYSTATUSEX status{};
    status.dwLength = sizeof status;
    if (!GlobalMemoryStatusEx(&status)) return 0;
    return std::min<std::uint64_t>(status.ullAvailPhys, status.ullAvailVirtual) / 4 * 3;
#else
    std::uint64_t available = 0;
    std::ifstream info("/proc/meminfo");
    for (std::string name; info >> name;) {
        std::uint64_t kib = 0;
        info >> kib;
        if (name == "MemAvailable:") available = kib * 1024;
        info.ignore(64, '\n');
    }
    // A container's limit (cgroup v2), less what it holds already.
    std::uint64_t limit = 0, used = 0;
    if (std::ifstream max("/sys/fs/cgroup/memory.max"); max >> limit) {
        std::ifstream("/sys/fs/cgroup/memory.current") >> used;
        if (limit > used && (available == 0 || limit - used < available)) available = limit - used;
    }
    return available / 4 * 3;
#endif
}

std::string Count(std::size_t n, const char* one, const char* many) {
    return std::to_string(n) + " " + (n == 1 ? one : many);
}

}  // namespace

unsigned UsableCores() {
#ifdef __linux__
    cpu_set_t set;
    if (sched_getaffinity(0, sizeof set, &set) == 0 && CPU_COUNT(&set) > 0) return static_cast<unsigned>(CPU_COUNT(&set));
#endif
    return std::max(1u, std::thread::hardware_concurrency());
}

bool IsBatch(const SessionOptions& options) {
    return options.documents.size() > 1 || (options.documents.size() == 1 && IsFolder(options.documents.front()));
}

std::vector<SessionOptions> PlanBatch(const SessionOptions& options) {
    const std::vector<std::string> documents = Documents(options.documents);
    // One file named twice, by another spelling, a link or a hard link, would
    // run two sessions on it, the second undoing the first.
    std::map<base::FileIdentity, std::string> files;
    for (const std::string& document : documents) {
        const auto identity = base::IdentityOf(document);
        if (!identity) continue;  // refused by its own session
        const auto [place, fresh] = files.emplace(*identity, document);
        if (!fresh)
            throw BadArgument(place->second + " and " + document + " are one file: a batch names each document once");
    }
    if (options.registry)
        if (const auto identity = base::IdentityOf(*options.registry); identity && files.count(*identity))
            throw BadArgument("--registry " + *options.registry + " is " + files[*identity] +
                              ": an output may not be one of the inputs");
    std::set<base::FileIdentity> inputFolders;
    for (const std::string& argument : options.documents)
        if (IsFolder(argument))
            if (const auto identity = base::IdentityOf(argument)) inputFolders.insert(*identity);
    Resolver resolved;
    std::set<std::string> inputs;  // resolved paths, compared as text
    for (const std::string& document : documents) inputs.insert(Utf8Of(resolved(PathOf(document))));
    if (options.script) inputs.insert(Utf8Of(resolved(PathOf(*options.script))));
    if (options.registry) inputs.insert(Utf8Of(resolved(PathOf(*options.registry))));
    std::vector<std::string> saved, logs;
    // A dry run writes no document, so makes no folder for them.
    if (options.out) saved = OutputsIn("--out", *options.out, "", documents, inputs, inputFolders, resolved, !options.dryRun);
    if (options.log) logs = OutputsIn("--log", *options.log, ".log", documents, inputs, inputFolders, resolved, true);
    // A script that does not parse fails every session alike: said once.
    if (options.script) session::LoadScript(*options.script);

    std::vector<SessionOptions> sessions;
    sessions.reserve(documents.size());
    for (std::size_t i = 0; i < documents.size(); ++i) {
        SessionOptions& one = sessions.emplace_back(options);
        one.document = documents[i];
        one.documents = {documents[i]};
        one.out = saved.empty() ? std::nullopt : std::optional(saved[i]);
        one.log = logs.empty() ? std::nullopt : std::optional(logs[i]);
    }
    return sessions;
}

std::optional<std::string> BatchTally::Finished(const std::string& document, int status, const std::string& problems,
                                                const SessionOutcome& outcome) {
    ++done_;
    if (status != 0) ++refused_;
    if (outcome.written || (dryRun_ && status == 0 && !outcome.changes.empty())) ++written_;
    if (outcome.reports > 0) ++reported_;
    if (status != 0) return EscapeControls(RefusalLine(document, problems));
    std::string lines;
    if (dryRun_) {
        changes_ += outcome.changes.size();
        lines = DryRunLines(document, outcome.changes);
    }
    if (outcome.reports > 0)
        return lines + EscapeControls(document + ": " + Count(static_cast<std::size_t>(outcome.reports), "report", "reports"));
    if (!lines.empty()) {
        lines.pop_back();
        return lines;
    }
    return std::nullopt;
}

std::string EscapeControls(const std::string& text) {
    std::string escaped;
    escaped.reserve(text.size());
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte >= 0x20 && byte != 0x7F) {
            escaped += c;
        } else if (c == '\n') {
            escaped += "\\n";
        } else if (c == '\t') {
            escaped += "\\t";
        } else if (c == '\r') {
            escaped += "\\r";
        } else {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02X", byte);
            escaped += hex;
        }
    }
    return escaped;
}

std::string BatchTally::Closing() const {
    std::string closing = Count(done_, "document", "documents") + ": " + std::to_string(done_ - refused_) + " ran (" +
                          std::to_string(written_) + (dryRun_ ? " would be written, " : " written, ") +
                          std::to_string(reported_) + " with reports), " + std::to_string(refused_) + " refused";
    if (dryRun_) closing += "\n" + DryRunCount(changes_, written_, done_);
    return closing;
}

int RunBatch(const SessionOptions& options, std::ostream& out, std::ostream& err, BatchSettings settings) {
    std::vector<SessionOptions> sessions;
    std::unique_ptr<LockedRegistry> registry;
    try {
        sessions = PlanBatch(options);
        if (options.registry) registry = std::make_unique<LockedRegistry>(*options.registry, options.dryRun);
    } catch (const std::exception& e) {
        err << EscapeControls(e.what()) << '\n';
        return 2;
    }

    std::mutex mutex;
    std::condition_variable finished;
    BatchTally tally(options.dryRun);
    Progress progress(err, settings.progress, sessions.size());
    // Lines come out in the documents' order, whichever session ends first,
    // so that two runs of one batch print the same.
    std::vector<std::optional<std::string>> lines(sessions.size());
    std::vector<bool> ended(sessions.size(), false);
    std::size_t printed = 0;
    auto report = [&](std::size_t i, int status, const std::string& problems, const SessionOutcome& outcome) {
        std::lock_guard lock(mutex);
        lines[i] = tally.Finished(sessions[i].document, status, problems, outcome);
        ended[i] = true;
        for (; printed < sessions.size() && ended[printed]; ++printed) {
            if (!lines[printed]) continue;
            progress.Clear();
            out << *lines[printed] << '\n' << std::flush;
            progress.Draw(tally.Done());
            lines[printed].reset();
        }
        if (tally.Done() == sessions.size()) finished.notify_one();
    };

    // Documents in flight are bounded by memory as well as by threads: each
    // waits until its need fits beside those running (one always runs).
    const std::uint64_t budget = settings.memoryBudget ? settings.memoryBudget : FreeMemory();
    std::mutex memoryMutex;
    std::condition_variable memoryFreed;
    std::uint64_t inFlight = 0;

    using Clock = std::chrono::steady_clock;
    const auto since = [](Clock::time_point start) {
        return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now() - start).count();
    };
    BatchTimes unused;
    BatchTimes& times = settings.times ? *settings.times : unused;
    std::atomic<std::size_t> next{0};
    auto work = [&] {
        DiscardBuffer nowhere;
        std::ostream discard(&nowhere);
        for (std::size_t i; (i = next++) < sessions.size();) {
            const SessionOptions& one = sessions[i];
            const std::uint64_t need = budget ? MemoryNeed(one.document) : 0;
            auto start = Clock::now();
            {
                std::unique_lock lock(memoryMutex);
                memoryFreed.wait(lock, [&] { return inFlight == 0 || inFlight + need <= budget; });
                inFlight += need;
            }
            times.memoryWait += since(start);
            SessionOutcome outcome;
            std::ostringstream problems;
            int status = 2;
            try {
                // The log is made whole under its name, or not at all.
                std::optional<base::NewFile> logFile;
                if (one.log) logFile.emplace(*one.log);
                start = Clock::now();
                status = RunSession(one, logFile ? logFile->Stream() : discard, problems, &outcome, registry.get());
                times.sessions += since(start);
                start = Clock::now();
                if (logFile) logFile->Commit();
                times.logs += since(start);
            } catch (const std::bad_alloc&) {
                problems << OutOfMemory(one.document) << '\n';
                status = 2;
            } catch (const std::exception& e) {
                problems << e.what() << '\n';
                status = 2;
            }
            {
                std::lock_guard lock(memoryMutex);
                inFlight -= need;
            }
            memoryFreed.notify_all();
            start = Clock::now();
            report(i, status, problems.str(), outcome);
            times.reports += since(start);
        }
    };

    unsigned threads = settings.threads ? settings.threads : UsableCores();
    threads = static_cast<unsigned>(std::min<std::size_t>(threads, sessions.size()));
    std::vector<std::thread> workers;
    const auto began = Clock::now();
    for (unsigned t = 0; t < threads; ++t) {
        try {
            workers.emplace_back(work);
        } catch (const std::system_error&) {
            break;  // fewer threads than cores still run every document
        }
    }
    if (workers.empty()) work();
    {
        std::unique_lock lock(mutex);
        // Redrawn ten times a second at most, however fast documents go.
        progress.Draw(tally.Done());
        while (!finished.wait_for(lock, std::chrono::milliseconds(100), [&] { return tally.Done() == sessions.size(); }))
            progress.Draw(tally.Done());
        progress.Clear();
    }
    for (std::thread& worker : workers) worker.join();
    times.wall += since(began);
    times.threads = std::max<unsigned>(1, static_cast<unsigned>(workers.size()));

    out << tally.Closing() << '\n' << std::flush;
    // The dialog ignores a failed write of its position; the person running the batch is told.
    if (registry && registry->WriteFailure()) {
        err << *registry->WriteFailure() << '\n';
        return 2;
    }
    return tally.Refused() ? 2 : 0;
}

}  // namespace host
