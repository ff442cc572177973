// A symbol with many custom attributes (N in the store, N / 2 more in
// "SymbolAttr"): the command's own time to open the attributes tab and
// apply (the command's time in a session that does so, less its time in one
// that is cancelled at once), beside the document's own load and save. It
// must grow in step with N and stay a small share of the load and save.
//
// The command's times are the sessions' own measure of it, without their
// load and save: a difference of whole sessions is mostly the noise of two
// loads, and can come out below zero, which a benchmark that runs until its
// time adds up never finishes.
#include "runner/Arguments.h"
#include "host/Document.h"
#include "runner/Session.h"

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

struct Files {
    fs::path document, apply, cancel, out;
    ~Files() {
        for (const fs::path& path : {document, apply, cancel, out}) fs::remove(path);
    }
};

void Write(Files& files, int attributes) {
    const std::string stem = "symprops-attributes-" + std::to_string(attributes) + "-" + std::to_string(::getpid());
    files.document = fs::temp_directory_path() / (stem + ".sym");
    files.apply = fs::temp_directory_path() / (stem + ".apply");
    files.cancel = fs::temp_directory_path() / (stem + ".cancel");
    files.out = fs::temp_directory_path() / (stem + ".out.sym");
    nlohmann::json doc;
    auto& store = doc["attributes"] = nlohmann::json::array();
    store.push_back({{"name", "_GlueToTarget"}, {"type", 11}, {"value", true}});
    for (int i = 0; i < attributes; ++i) {
        const std::string name = "Attr" + std::to_string(i);
        switch (i % 4) {
            case 0: store.push_back({{"name", name}, {"type", 3}, {"value", i}}); break;
            case 1: store.push_back({{"name", name}, {"type", 5}, {"value", i + 0.25}}); break;
            case 2: store.push_back({{"name", name}, {"type", 8}, {"value", "text " + name}}); break;
            default: store.push_back({{"name", name}, {"type", 11}, {"value", i % 8 == 3}}); break;
        }
    }
    auto& set = doc["symbolDefinition"]["attributeSets"]["SymbolAttr"] = nlohmann::json::array();
    for (int i = 0; i < attributes / 2; ++i) {
        // Every tenth is hidden by the store's attribute of the same name.
        const std::string name = i % 10 == 0 ? "Attr" + std::to_string(i) : "Set" + std::to_string(i);
        set.push_back({{"name", i % 100 == 1 ? "_" + name : name}, {"type", 8}, {"value", "from the set"}});
    }
    std::ofstream(files.document) << doc.dump();
    std::ofstream(files.apply) << "tab 2\nclick cmdOK\n";
    std::ofstream(files.cancel) << "";
}

using Clock = std::chrono::steady_clock;

double MsSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// The command's own time in a session with the script.
double CommandMs(const Files& files, const fs::path& script) {
    int status = 0;
    std::ostringstream err, log;
    auto options = host::ParseRunArguments(
        {"run", files.document.string(), "--script", script.string(), "--out", files.out.string()}, err, status);
    if (!options) throw std::runtime_error(err.str());
    host::SessionOutcome outcome;
    host::RunSession(*options, log, err, &outcome);
    return outcome.commandSeconds * 1000;
}

void OpenTabAndApply(benchmark::State& state) {
    Files files;
    Write(files, static_cast<int>(state.range(0)));
    double loadSave = 0, command = 0;
    for (auto _ : state) {
        auto start = Clock::now();
        const host::DocumentData data = host::LoadDocument(files.document.string());
        const double load = MsSince(start);
        start = Clock::now();
        host::SaveDocument(data, files.out.string());
        const double save = MsSince(start);
        const double own = CommandMs(files, files.apply) - CommandMs(files, files.cancel);
        state.SetIterationTime(own / 1000);
        loadSave += load + save;
        command += own;
    }
    state.counters["loadSaveMs"] = loadSave / static_cast<double>(state.iterations());
    state.counters["commandShare"] = command / loadSave;
}

BENCHMARK(OpenTabAndApply)->Arg(1000)->Arg(10000)->Iterations(20)->UseManualTime()->Unit(benchmark::kMillisecond);
// A few runs at the largest size, where one is at the mercy of the machine's load.
BENCHMARK(OpenTabAndApply)->Arg(100000)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
