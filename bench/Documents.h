// Machine-made symbol documents for the benchmarks, and the least number of
// host calls a session on one needs.
#pragma once

#include <nlohmann/json.hpp>

#include <string>

namespace bench {

struct DocumentSize {
    const char* name;
    int attributes;    // custom ones; about a third of them in the "SymbolAttr" set
    int dimsAndVars;   // half dimensions, half variables
    int parameters;    // each aimed at a dimension or variable
    int actions;       // custom actions
};

constexpr DocumentSize kSmall{"small", 50, 20, 6, 5};
constexpr DocumentSize kLarge{"large", 10000, 2000, 1000, 500};
constexpr DocumentSize kHuge{"huge", 100000, 20000, 10000, 5000};

// The same shape at n custom attributes: the other counts keep the proportions of the large document.
inline DocumentSize Scaled(int n) { return {"scaled", n, n / 5, n / 10, n / 20}; }

inline nlohmann::ordered_json MakeDocument(const DocumentSize& size) {
    using Json = nlohmann::ordered_json;
    auto attribute = [](int i) {
        const std::string name = "Attr" + std::to_string(i);
        switch (i % 6) {
            case 0: return Json{{"name", name}, {"type", 3}, {"value", i}};
            case 1: return Json{{"name", name}, {"type", 5}, {"value", i * 0.25}};
            case 2: return Json{{"name", name}, {"type", 8}, {"value", "Text " + std::to_string(i)}};
            case 3: return Json{{"name", name}, {"type", 11}, {"value", i % 4 == 1}};
            case 4: return Json{{"name", name}, {"type", 7}, {"value", "2024-01-15"}};
            default: return Json{{"name", name}, {"type", 6}, {"value", "12.5"}};
        }
    };
    Json attributes = Json::array({{{"name", "_GlueToTarget"}, {"type", 11}, {"value", true}},
                                   {{"name", "_RotateStep"}, {"type", 5}, {"value", 90}},
                                   {{"name", "_ScaleHandles"}, {"type", 11}, {"value", true}}});
    Json symbolAttr = Json::array();
    for (int i = 0; i < size.attributes; ++i) (i % 3 == 2 ? symbolAttr : attributes).push_back(attribute(i));

    Json dimensions = Json::array(), variables = Json::array();
    for (int i = 0; i < size.dimsAndVars; ++i) {
        const std::string n = std::to_string(i / 2);
        if (i % 2 == 0)
            dimensions.push_back({{"id", "d" + n}, {"name", "Dim" + n}, {"constraint", true}, {"dimensionType", 1},
                                  {"value", 0.01 * (i + 1)}, {"formula", ""}});
        else
            variables.push_back({{"id", "v" + n}, {"name", "x" + n}, {"unitsType", 1}, {"value", 0.5 * i},
                                 {"formula", i % 4 == 1 ? "Dim" + n + "*2" : ""}});
    }
    static const char* const kParameterNames[] = {"Left", "Right", "Top", "Bottom", "Width", "Height", "Depth", "Length"};
    Json parameters = Json::array();
    for (int i = 0; i < size.parameters; ++i)
        parameters.push_back({{"name", kParameterNames[i % 8]}, {"target", (i % 2 ? "v" : "d") + std::to_string(i / 2)}});
    Json actions = Json::array();
    for (int i = 0; i < size.actions; ++i)
        actions.push_back({{"name", "Action" + std::to_string(i)}, {"progId", "Bench.Action" + std::to_string(i)}});

    Json definition = {{"allowRotationByRelationships", false},
                       {"honorLayerDisplay", true},
                       {"helpFile", "symbols.chm"},
                       {"helpContext", 7},
                       {"automaticIcon", true},
                       {"iconBitmaps", nullptr},
                       {"iconFromSheet", false},
                       {"standardActions", {{"2", "Bench.PropChange"}, {"3", "Bench.DoubleClick"}}},
                       {"customActions", actions},
                       {"symbolParameters", parameters},
                       {"attributeSets", {{"SymbolAttr", symbolAttr}}}};
    return Json{{"attributes", attributes},
                {"symbolDefinition", definition},
                {"dimensions", dimensions},
                {"variables", variables}};
}

// The least a session needs: every stored item read once and written once,
// one host call each. The items: each attribute of the document and of each
// of the definition's attribute sets, each dimension, variable, symbol
// parameter, custom action and standard action, and the definition's seven
// plain properties.
inline long LeastHostCalls(const nlohmann::ordered_json& document) {
    auto count = [](const nlohmann::ordered_json& list) { return list.is_array() ? static_cast<long>(list.size()) : 0L; };
    long items = count(document.value("attributes", nlohmann::ordered_json()));
    items += count(document.value("dimensions", nlohmann::ordered_json()));
    items += count(document.value("variables", nlohmann::ordered_json()));
    const auto& definition = document.value("symbolDefinition", nlohmann::ordered_json());
    if (definition.is_object()) {
        items += 7;
        items += count(definition.value("symbolParameters", nlohmann::ordered_json()));
        items += count(definition.value("customActions", nlohmann::ordered_json()));
        const auto& standard = definition.value("standardActions", nlohmann::ordered_json());
        if (standard.is_object()) items += static_cast<long>(standard.size());
        const auto& sets = definition.value("attributeSets", nlohmann::ordered_json());
        if (sets.is_object())
            for (const auto& [name, list] : sets.items()) items += count(list);
    }
    return 2 * items;
}

}  // namespace bench
