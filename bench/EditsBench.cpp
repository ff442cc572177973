// Edits at scale, each a whole scripted session (the gestures of every
// edit, then OK) at doubling sizes: naming every parameters-grid row,
// renaming every bound row, removing every binding where the document
// stores them in the reverse of the rows' order, and a "SymbolAttr" set of
// attributes that all share one name. Prints the host calls and the time of
// each, and how they grow when the size doubles: 2 is linear, 4 quadratic.
#include "runner/Arguments.h"
#include "runner/Session.h"

#include <nlohmann/json.hpp>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <unistd.h>

namespace fs = std::filesystem;
using Json = nlohmann::ordered_json;

namespace {

// n variables (rows 1 to n), each bound to "P<row>" when `bound`, the
// bindings stored from the last row to the first.
Json VariablesDocument(int n, bool bound) {
    Json variables = Json::array(), parameters = Json::array();
    for (int i = 1; i <= n; ++i)
        variables.push_back({{"id", "v" + std::to_string(i)}, {"name", "x" + std::to_string(i)}, {"unitsType", 1},
                             {"value", 0.5 * i}, {"formula", ""}});
    // With n = 3 the stored order is P3, P2, P1, so edits going down the rows from 1 meet their
    // binding at the end of what is left, the worst place for a search from the front. Unbound
    // documents still get an empty list.
    if (bound)
        for (int i = n; i >= 1; --i) parameters.push_back({{"name", "P" + std::to_string(i)}, {"target", "v" + std::to_string(i)}});
    return {{"attributes", Json::array()},
            {"symbolDefinition", {{"symbolParameters", parameters}}},
            {"variables", variables}};
}

// The entries differ only in value, 0 to n - 1, so the name alone cannot tell one from another.
Json SameNamedSetDocument(int n) {
    Json set = Json::array();
    for (int i = 0; i < n; ++i) set.push_back({{"name", "Same"}, {"type", 3}, {"value", i}});
    return {{"attributes", Json::array()}, {"symbolDefinition", {{"attributeSets", {{"SymbolAttr", set}}}}}};
}

// Selects column 4 of each row in turn and appends that row's edit. The edit's text must end in a
// newline, because the next "cell" line follows it directly: for n = 2 the script is tab, cell 1,
// edit, cell 2, edit, OK.
std::string RowEdits(int n, const std::function<std::string(int)>& edit) {
    std::string script = "tab 3\n";
    for (int r = 1; r <= n; ++r) script += "cell mfgSymParameters " + std::to_string(r) + " 4\n" + edit(r);
    return script + "click cmdOK\n";
}

// Each size must be twice the one before it, or the printed growth can no longer be read as 2 for
// linear and 4 for quadratic.
struct Case {
    const char* name;
    int sizes[3];
    std::function<Json(int)> document;
    std::function<std::string(int)> script;
    // What the saved document must hold, so that the case measured the edit.
    std::function<bool(const Json&, int)> done;
};

// A definition without the list counts as zero bindings, so removing them all passes whether the
// save writes an empty list or leaves it out.
std::size_t StoredParameters(const Json& document) {
    const Json& definition = document.at("symbolDefinition");
    return definition.contains("symbolParameters") ? definition.at("symbolParameters").size() : 0;
}

const Case kCases[] = {
    {"name every row", {2500, 5000, 10000}, [](int n) { return VariablesDocument(n, false); },
     [](int n) { return RowEdits(n, [](int r) { return "set cboSymParameter N" + std::to_string(r) + "\n"; }); },
     [](const Json& d, int n) { return StoredParameters(d) == static_cast<std::size_t>(n); }},
    {"rename every bound row", {2500, 5000, 10000}, [](int n) { return VariablesDocument(n, true); },
     [](int n) { return RowEdits(n, [](int r) { return "set cboSymParameter Q" + std::to_string(r) + "\n"; }); },
     [](const Json& d, int n) {
         // The count alone would also hold for an untouched document, which starts with n
         // bindings; the first name beginning with Q instead of P shows that renaming took place.
         // Only that first entry is looked at.
         return StoredParameters(d) == static_cast<std::size_t>(n) &&
                d["symbolDefinition"]["symbolParameters"][0]["name"].get<std::string>()[0] == 'Q';
     }},
    {"remove every binding, stored in reverse", {2500, 5000, 10000}, [](int n) { return VariablesDocument(n, true); },
     [](int n) { return RowEdits(n, [](int) { return std::string("click cmdRemoveParameter\n"); }); },
     [](const Json& d, int) { return StoredParameters(d) == 0; }},
    {"same-named \"SymbolAttr\" set", {10000, 20000, 40000}, SameNamedSetDocument,
     [](int) { return std::string("tab 2\nclick cmdOK\n"); },
     [](const Json& d, int) { return d["symbolDefinition"]["attributeSets"]["SymbolAttr"].empty(); }},
};

// Zero calls also means that no smaller size has been measured yet.
struct Measured {
    long calls = 0;
    double seconds = 0;
};

Measured Run(const Case& c, int n, const fs::path& work) {
    const fs::path document = work / "edits.sym", script = work / "edits.script", out = work / "edits.out.sym";
    // The temporary streams close at the end of their statements, so both files are complete on
    // disk before the session reads them.
    std::ofstream(document) << c.document(n).dump(2) << '\n';
    std::ofstream(script) << c.script(n);
    std::ostringstream err, log;
    int status = 0;
    const auto options = host::ParseRunArguments(
        {"run", document.string(), "--script", script.string(), "--out", out.string()}, err, status);
    if (!options) throw std::runtime_error(err.str());
    host::SessionOutcome outcome;
    // The clock covers the whole session but neither the making of the document nor the check of
    // the result.
    const auto start = std::chrono::steady_clock::now();
    if (host::RunSession(*options, log, err, &outcome) != 0) throw std::runtime_error(err.str());
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // The stream is tested first, so a missing output is never parsed. A session that counted
    // reports fails too, even if its document looks right.
    std::ifstream in(out);
    if (!in || !c.done(Json::parse(in), n) || outcome.reports != 0)
        throw std::runtime_error(std::string(c.name) + " at " + std::to_string(n) + " did not make its edit");
    return {outcome.hostCalls, seconds};
}

}  // namespace

int main() {
    const fs::path work = fs::temp_directory_path() / ("symprops-edits-bench-" + std::to_string(::getpid()));
    fs::create_directories(work);
    int status = 0;
    try {
        std::printf("%-40s | %6s | %10s | %9s | %6s | %6s\n", "edit", "rows", "host calls", "time", "calls", "time");
        std::printf("%-40s | %6s | %10s | %9s | %6s | %6s\n", "", "", "", "", "grow", "grow");
        std::printf("-----------------------------------------|--------|------------|-----------|--------|-------\n");
        for (const Case& c : kCases) {
            // Starts afresh for each case, so growth is never taken across two different edits.
            Measured last;
            for (int n : c.sizes) {
                const Measured m = Run(c, n, work);
                // Going from 10000 calls to 20000 prints 2.00, to 40000 prints 4.00.
                if (last.calls)
                    std::printf("%-40s | %6d | %10ld | %7.0f ms | %6.2f | %6.2f\n", c.name, n, m.calls, m.seconds * 1e3,
                                static_cast<double>(m.calls) / last.calls, m.seconds / last.seconds);
                else
                    std::printf("%-40s | %6d | %10ld | %7.0f ms | %6s | %6s\n", c.name, n, m.calls, m.seconds * 1e3, "", "");
                // Shows each row as soon as it is measured, even when the output is piped and
                // buffered.
                std::fflush(stdout);
                last = m;
            }
        }
    } catch (const std::exception& e) {
        // The first failure ends the whole run; rows already printed stand, and the exit status
        // becomes 1.
        std::fprintf(stderr, "%s\n", e.what());
        status = 1;
    }
    // Placed after the handler so that the work directory goes away after a failed case as well.
    fs::remove_all(work);
    return status;
}
