// The parameters tab on a large document: start-up fills the grid and an
// Apply of the unchanged grid writes it back, with as many stored
// parameters as half the rows. Neither may compare every row with every
// parameter: the time and the host calls per row stay flat as it grows.
#include "command/DefSymbolBehavior.h"
#include "runner/Arguments.h"
#include "platform/portable/FileRegistry.h"
#include "host/StandIn.h"
#include "platform/portable/PeModules.h"
#include "platform/portable/PortableLocale.h"

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// Three dimensions in five, one in five of them driven, then the variables;
// every other row is bound.
host::DocumentData MakeDocument(int rows) {
    host::DocumentData doc;
    doc.fileName = "parameters.sym";
    doc.symbolDefinition.emplace();
    auto& parameters = doc.symbolDefinition->symbolParameters.emplace();
    auto& dimensions = doc.dimensions.emplace();
    auto& variables = doc.variables.emplace();
    const int dimensionCount = rows * 3 / 5;
    for (int i = 0; i < rows; ++i) {
        const std::string n = std::to_string(i);
        if (i < dimensionCount)
            dimensions.push_back({"d" + n, "Dim" + n, i % 5 != 0, 1 + i % 10, i * 0.5, ""});
        else
            variables.push_back({"v" + n, "x" + n, 1 + i % 3, i * 0.25, "Dim" + std::to_string(i - dimensionCount) + "*2"});
        if (i % 2 == 0) parameters.push_back({"P" + n, (i < dimensionCount ? "d" : "v") + n});
    }
    return doc;
}

// Start-up and Apply in the process, without the file: the command's own
// time and the stand-in host's.
void StartUpAndApply(benchmark::State& state) {
    const int rows = static_cast<int>(state.range(0));
    const host::DocumentData document = MakeDocument(rows);
    host::FileRegistry registry;
    platform::portable::PeModules modules;
    platform::portable::PortableLocale locale{1033};
    platform::Current() = {&registry, &modules, &locale, nullptr, nullptr};
    long hostCalls = 0;
    for (auto _ : state) {
        state.PauseTiming();
        std::ostringstream logText;
        session::SessionLog log(&logText);
        host::CallCounter counter;
        auto standIn = std::make_unique<host::StandIn>(document, counter, log, host::StandInOptions{});
        command::SetHostFamily(standIn.get());
        auto instance = std::make_unique<command::DefSymbolBehavior>();
        command::Ref<command::BasicCommand> basic = standIn->NewBasicCommand();
        instance->Command_Initialize(basic);
        auto* raise = static_cast<host::StandInBasicCommand*>(basic.get());
        state.ResumeTiming();

        raise->RaiseInitialize();
        instance->Dialog()->cmdApply_Click();

        state.PauseTiming();
        hostCalls = counter.Count();
        raise->RaiseTerminate();
        instance.reset();
        command::SetHostFamily(nullptr);
        state.ResumeTiming();
    }
    platform::Current() = {};
    state.counters["hostCalls"] = static_cast<double>(hostCalls);
    state.counters["callsPerRow"] = static_cast<double>(hostCalls) / rows;
}

// The whole scripted session: load, open the tab, OK, save.
void Session(benchmark::State& state) {
    const int rows = static_cast<int>(state.range(0));
    const fs::path document =
        fs::temp_directory_path() / ("symprops-parameters-bench-" + std::to_string(rows) + "-" + std::to_string(::getpid()) + ".sym");
    std::ofstream(document) << host::SerializeDocument(MakeDocument(rows));
    const fs::path script = document.string() + ".script";
    std::ofstream(script) << "tab 3\nclick cmdOK\n";
    const fs::path out = document.string() + ".out";
    int status = 0;
    std::ostringstream err;
    auto options = host::ParseRunArguments({"run", document.string(), "--script", script.string(), "--out", out.string()}, err, status);
    for (auto _ : state) {
        std::ostringstream log;
        host::RunSession(*options, log, err);
    }
    fs::remove(document);
    fs::remove(script);
    fs::remove(out);
}

BENCHMARK(StartUpAndApply)->Arg(2000)->Arg(20000)->Unit(benchmark::kMillisecond);
BENCHMARK(Session)->Arg(2000)->Arg(20000)->Unit(benchmark::kMillisecond);

}  // namespace
