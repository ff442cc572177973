// Writing the symbol document's JSON, and its files.
#include "host/Document.h"

#include "host/DocumentValues.h"
#include "host/JsonRelease.h"
#include "base/Files.h"

#include <nlohmann/json.hpp>


namespace host {
namespace {

using Json = nlohmann::ordered_json;
Json AttributeJson(const StoredAttribute& a) {
    using namespace command;
    Json j = Json::object();
    j["name"] = a.name;
    j["type"] = a.value.vt;
    const Variant& v = a.value;
    switch (v.vt) {
        case vtEmpty:
        case vtNull: j["value"] = nullptr; break;
        case vtI2:
        case vtI4: j["value"] = v.i; break;
        case vtR4:
        case vtR8: j["value"] = v.d; break;
        case vtCy: {
            std::int64_t kept = 0;
            j["value"] = !a.text.empty() && ParseCurrency(a.text, kept) && kept == v.i ? a.text : CurrencyText(v.i);
            break;
        }
        case vtDate: {
            double kept = 0;
            j["value"] = !a.text.empty() && ParseDate(a.text, kept) && kept == v.d ? a.text : DateText(v.d);
            break;
        }
        case vtBstr: j["value"] = v.s; break;
        case vtBool: j["value"] = v.i != 0; break;
        default: {
            // Kept as it was read; a text that is not JSON is written as a string.
            Json kept = Json::parse(v.s, nullptr, false);
            j["value"] = kept.is_discarded() ? Json(v.s) : kept;
            break;
        }
    }
    return j;
}

// Containers made with room for what they will hold: an ordered object keeps
// its members in a vector whose growth copies every member already placed
// (its key is const), whole attribute lists included.
Json ObjectFor(std::size_t members) {
    Json j = Json::object();
    j.get_ref<Json::object_t&>().reserve(members);
    return j;
}
Json ArrayFor(std::size_t items) {
    Json j = Json::array();
    j.get_ref<Json::array_t&>().reserve(items);
    return j;
}

Json AttributesJson(const std::vector<StoredAttribute>& list) {
    Json j = ArrayFor(list.size());
    for (const auto& a : list) j.push_back(AttributeJson(a));
    return j;
}

Json DefinitionJson(const SymbolDefinitionData& s) {
    Json j = ObjectFor(11);
    j["allowRotationByRelationships"] = s.allowRotationByRelationships;
    j["honorLayerDisplay"] = s.honorLayerDisplay;
    j["helpFile"] = s.helpFile;
    j["helpContext"] = s.helpContext;
    j["automaticIcon"] = s.automaticIcon;
    j["iconBitmaps"] = s.iconBitmaps ? Json{{"small", s.iconBitmaps->small}, {"large", s.iconBitmaps->large}} : Json();
    j["iconFromSheet"] = s.iconFromSheet;
    Json actions = ObjectFor(s.standardActions.size());
    for (const auto& [kind, progId] : s.standardActions) actions[kind] = progId;
    j["standardActions"] = actions;
    if (s.customActions) {
        Json list = ArrayFor(s.customActions->size());
        for (const auto& a : *s.customActions) list.push_back({{"name", a.name}, {"progId", a.progId}});
        j["customActions"] = list;
    } else {
        j["customActions"] = nullptr;
    }
    if (s.symbolParameters) {
        Json list = ArrayFor(s.symbolParameters->size());
        for (const auto& p : *s.symbolParameters)
            list.push_back({{"name", p.name}, {"target", p.target ? Json(*p.target) : Json()}});
        j["symbolParameters"] = list;
    } else {
        j["symbolParameters"] = nullptr;
    }
    Json sets = ObjectFor(s.attributeSets.size());
    for (const auto& [name, list] : s.attributeSets) sets[name] = AttributesJson(list);
    j["attributeSets"] = sets;
    return j;
}

}  // namespace

DocumentData LoadDocument(const std::string& path) {
    std::string text;
    std::optional<base::FileStamp> stamp;
    try {
        text = base::ReadRegularFile(path, kMaxDocumentBytes, &stamp);
    } catch (const base::FileError& e) {
        throw LoadError(e.what());
    }
    DocumentData document = ParseDocument(text, path);
    document.stamp = stamp;
    return document;
}

std::string SerializeDocument(const DocumentData& d) {
    Json j = ObjectFor(4);
    try {
    j["attributes"] = AttributesJson(d.attributes);
    j["symbolDefinition"] = d.symbolDefinition ? DefinitionJson(*d.symbolDefinition) : Json();
    if (d.dimensions) {
        Json list = ArrayFor(d.dimensions->size());
        for (const auto& x : *d.dimensions)
            list.push_back({{"id", x.id},
                            {"name", x.name},
                            {"constraint", x.constraint},
                            {"dimensionType", x.dimensionType},
                            {"value", x.value},
                            {"formula", x.formula}});
        j["dimensions"] = list;
    } else {
        j["dimensions"] = nullptr;
    }
    if (d.variables) {
        Json list = ArrayFor(d.variables->size());
        for (const auto& x : *d.variables)
            list.push_back({{"id", x.id},
                            {"name", x.name},
                            {"unitsType", x.unitsType},
                            {"value", x.value},
                            {"formula", x.formula}});
        j["variables"] = list;
    } else {
        j["variables"] = nullptr;
    }
    // Texts the dialog made from lone surrogates are not valid UTF-8; they
    // are replaced rather than failing the save.
    return j.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
    } catch (const std::bad_alloc&) {
        ReleaseWithoutAllocating(j);
        throw;
    }
}

void SaveDocument(const DocumentData& document, const std::string& path) { SaveDocumentText(SerializeDocument(document), path); }

void SaveDocumentText(const std::string& text, const std::string& path, const std::optional<base::FileStamp>& read) {
    base::ReplaceFileContent(path, text, read);
}

void SaveDocumentCopy(const std::string& text, const std::string& path) { base::WriteNewFile(path, text); }

}  // namespace host
