// One whole scripted session (open, change a behaviour, OK) on documents of
// growing size: the time, and the host calls per stored attribute, which
// must stay flat as the document grows.
#include "host/Arguments.h"

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

fs::path MakeDocument(int attributes) {
    nlohmann::json doc;
    doc["attributes"] = nlohmann::json::array();
    for (int i = 0; i < attributes; ++i)
        doc["attributes"].push_back({{"name", "Attr" + std::to_string(i)}, {"type", 3}, {"value", i}});
    doc["attributes"].push_back({{"name", "_GlueToTarget"}, {"type", 11}, {"value", true}});
    doc["symbolDefinition"] = nlohmann::json::object();
    const fs::path path = fs::temp_directory_path() / ("symprops-bench-" + std::to_string(attributes) + "-" +
                                                       std::to_string(::getpid()) + ".sym");
    std::ofstream(path) << doc.dump();
    return path;
}

void Session(benchmark::State& state) {
    const int attributes = static_cast<int>(state.range(0));
    const fs::path document = MakeDocument(attributes);
    const fs::path script = document.string() + ".script";
    std::ofstream(script) << "click chkSplitOnDrop\nclick cmdOK\n";
    const fs::path out = document.string() + ".out";
    int status = 0;
    std::ostringstream err;
    auto options = host::ParseRunArguments(
        {"run", document.string(), "--script", script.string(), "--out", out.string()}, err, status);
    long hostCalls = 0;
    for (auto _ : state) {
        std::ostringstream log;
        host::RunSession(*options, log, err);
        const std::string text = log.str();
        const auto last = text.rfind("{\"event\":\"summary\"");
        hostCalls = nlohmann::json::parse(text.substr(last))["hostCalls"];
    }
    state.counters["hostCalls"] = static_cast<double>(hostCalls);
    state.counters["callsPerAttribute"] = static_cast<double>(hostCalls) / (attributes + 1);
    fs::remove(document);
    fs::remove(script);
    fs::remove(out);
}

BENCHMARK(Session)->Arg(10)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace
