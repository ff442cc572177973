// Reading the symbol document's JSON. Strict: every member is known, typed
// and unique, so that whatever loads is saved back as the same JSON.
#include "host/Document.h"

#include "host/DocumentValues.h"
#include "host/JsonRelease.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <initializer_list>
#include <set>
#include <unordered_set>
#include <vector>

namespace host {
namespace {

using Json = nlohmann::ordered_json;

// Deeper than any document needs (a value of a type the dialog does not know
// keeps its JSON as it is), shallow enough for every recursive walk.
constexpr std::size_t kMaxDepth = 100;

// Builds the JSON tree like the DOM parser, but refuses a member written
// twice (the DOM parser silently keeps the last) and a value nested deeper
// than kMaxDepth. Each open container keeps only its own name in the path;
// the whole path is joined only for a message, so the cost stays linear.
class Builder : public nlohmann::json_sax<Json> {
public:
    Json root;
    std::string error;        // set when the parse stopped
    std::size_t errorAt = 0;  // byte offset of a syntax error
    bool syntaxError = false;

    bool null() override { return Put(nullptr); }
    bool boolean(bool v) override { return Put(v); }
    bool number_integer(number_integer_t v) override { return Put(v); }
    bool number_unsigned(number_unsigned_t v) override { return Put(v); }
    bool number_float(number_float_t v, const string_t&) override { return Put(v); }
    bool string(string_t& v) override { return Put(std::move(v)); }
    bool binary(binary_t&) override { return Put(nullptr); }
    bool start_object(std::size_t) override { return Open(Json::object()); }
    bool start_array(std::size_t) override { return Open(Json::array()); }
    bool end_object() override { return Close(); }
    bool end_array() override { return Close(); }
    bool key(string_t& k) override {
        Frame& f = stack_.back();
        if (!f.keys.insert(k).second) {
            error = Path(k) + ": duplicate member";
            return false;
        }
        key_ = std::move(k);
        return true;
    }
    bool parse_error(std::size_t position, const std::string& token, const nlohmann::detail::exception& e) override {
        syntaxError = true;
        errorAt = position;
        // "[json.exception.parse_error.101] parse error at line 1, column 5: what" -> "what";
        // the library's names for its exceptions are no part of the message.
        std::string what = e.what();
        if (what.rfind("[json.exception.", 0) == 0 && what.find("] ") != std::string::npos)
            what = what.substr(what.find("] ") + 2);
        const std::size_t colon = what.find(": ");
        if (what.rfind("parse error", 0) == 0 && colon != std::string::npos) what = what.substr(colon + 2);
        if (what.rfind("number overflow", 0) == 0) {
            // Pointed at the number's first character.
            errorAt = position >= token.size() ? position - token.size() + 1 : position;
            error = "a number too large to be stored ('" + Shortened(token) + "')";
            return false;
        }
        // A token quoted in full could be the whole file.
        const std::size_t quoted = what.find("'" + token + "'");
        if (quoted != std::string::npos && !token.empty())
            what.replace(quoted + 1, token.size(), Shortened(token));
        error = what;
        return false;
    }

private:
    // A text quoted from the file, cut to a readable length (on a character boundary).
    static std::string Shortened(const std::string& text) {
        constexpr std::size_t kShown = 40;
        if (text.size() <= kShown + 20) return text;
        std::size_t cut = kShown;
        while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
        return text.substr(0, cut) + "... (" + std::to_string(text.size()) + " bytes)";
    }
    struct Frame {
        Json* json;
        std::string name;  // "[3]" in an array, the member's name in an object
        std::unordered_set<std::string> keys = {};  // an object's members so far
    };
    // The path of the open containers, then last.
    std::string Path(const std::string& last) const {
        std::string path;
        auto add = [&](const std::string& part) {
            if (!path.empty() && part.front() != '[') path += '.';
            path += part;
        };
        for (std::size_t i = 1; i < stack_.size(); ++i) add(stack_[i].name);
        if (!last.empty()) add(last);
        return path;
    }
    Json* Place(Json value, std::string* name) {
        if (stack_.empty()) {
            root = std::move(value);
            return &root;
        }
        Frame& f = stack_.back();
        if (f.json->is_array()) {
            if (name) *name = "[" + std::to_string(f.json->size()) + "]";
            f.json->push_back(std::move(value));
            return &f.json->back();
        }
        if (name) *name = key_;
        // Appended to the member list itself: key() has refused a repeat, and
        // the map's own insertion searches every member first.
        auto& members = static_cast<Json::object_t::Container&>(f.json->get_ref<Json::object_t&>());
        members.emplace_back(key_, std::move(value));
        return &members.back().second;
    }
    bool Put(Json value) {
        Place(std::move(value), nullptr);
        return true;
    }
    bool Open(Json container) {
        if (stack_.size() >= kMaxDepth) {
            std::string name;
            if (!stack_.empty()) name = stack_.back().json->is_array() ? "[" + std::to_string(stack_.back().json->size()) + "]" : key_;
            error = (stack_.empty() ? std::string("(top level)") : Path(name)) + ": nested deeper than " +
                    std::to_string(kMaxDepth) + " levels";
            return false;
        }
        std::string name;
        Json* placed = Place(std::move(container), &name);
        stack_.push_back({placed, std::move(name)});
        return true;
    }
    bool Close() {
        stack_.pop_back();
        return true;
    }

    std::vector<Frame> stack_;
    std::string key_;
};

// Line and column (1-based, columns in characters) of a byte offset.
std::string Place(const std::string& text, std::size_t offset) {
    // The parser reports the offset just past the character at fault.
    const std::size_t end = std::min(offset > 0 ? offset - 1 : 0, text.size());
    int line = 1, column = 1;
    for (std::size_t i = 0; i < end; ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c == '\n') {
            ++line;
            column = 1;
        } else if ((c & 0xC0) != 0x80) {
            ++column;
        }
    }
    return std::to_string(line) + ":" + std::to_string(column);
}

// Reads the tree into DocumentData; every refusal names the member at fault.
class Reader {
public:
    explicit Reader(std::string file) : file_(std::move(file)) {}

    DocumentData Document(const Json& j) {
        DocumentData d;
        Object(j, "(top level)", {"attributes", "symbolDefinition", "dimensions", "variables"});
        if (const Json* a = Optional(j, "attributes")) d.attributes = Attributes(*a, "attributes");
        if (const Json* s = Present(j, "symbolDefinition")) d.symbolDefinition = Definition(*s, "symbolDefinition");
        std::set<std::string> ids;
        if (const Json* a = Present(j, "dimensions")) {
            Array(*a, "dimensions");
            d.dimensions.emplace();
            for (std::size_t i = 0; i < a->size(); ++i)
                d.dimensions->push_back(Dimension((*a)[i], Index("dimensions", i), ids));
        }
        if (const Json* a = Present(j, "variables")) {
            Array(*a, "variables");
            d.variables.emplace();
            for (std::size_t i = 0; i < a->size(); ++i)
                d.variables->push_back(Variable((*a)[i], Index("variables", i), ids));
        }
        return d;
    }

private:
    [[noreturn]] void Fail(const std::string& path, const std::string& message) const {
        throw LoadError(file_ + ": " + path + ": " + message);
    }
    static std::string Index(const std::string& path, std::size_t i) { return path + "[" + std::to_string(i) + "]"; }
    static std::string Member(const std::string& path, const char* name) {
        return path == "(top level)" ? name : path + "." + name;
    }

    void Object(const Json& j, const std::string& path, std::initializer_list<const char*> known) const {
        if (!j.is_object()) Fail(path, "expected an object");
        for (const auto& [name, value] : j.items()) {
            bool ok = false;
            for (const char* k : known) ok = ok || name == k;
            if (!ok) Fail(Member(path, name.c_str()), "unknown member");
        }
    }
    void Array(const Json& j, const std::string& path) const {
        if (!j.is_array()) Fail(path, "expected an array");
    }
    const Json* Optional(const Json& obj, const char* name) const {
        auto it = obj.find(name);
        return it == obj.end() ? nullptr : &*it;
    }
    // Missing and null alike mean "no such object".
    const Json* Present(const Json& obj, const char* name) const {
        const Json* j = Optional(obj, name);
        return j && !j->is_null() ? j : nullptr;
    }
    const Json& Required(const Json& obj, const std::string& path, const char* name) const {
        const Json* j = Optional(obj, name);
        if (!j) Fail(Member(path, name), "missing member");
        return *j;
    }
    std::string String(const Json& j, const std::string& path) const {
        if (!j.is_string()) Fail(path, "expected a string");
        return j.get<std::string>();
    }
    bool Bool(const Json& j, const std::string& path) const {
        if (!j.is_boolean()) Fail(path, "expected true or false");
        return j.get<bool>();
    }
    double Number(const Json& j, const std::string& path) const {
        if (!j.is_number()) Fail(path, "expected a number");
        return j.get<double>();
    }
    std::int64_t Whole(const Json& j, const std::string& path, std::int64_t low, std::int64_t high) const {
        const std::string message =
            "expected a whole number from " + std::to_string(low) + " to " + std::to_string(high);
        if (j.is_number_unsigned()) {
            if (j.get<std::uint64_t>() > static_cast<std::uint64_t>(high)) Fail(path, message);
            return static_cast<std::int64_t>(j.get<std::uint64_t>());
        }
        if (j.is_number_integer()) {
            const std::int64_t v = j.get<std::int64_t>();
            if (v < low || v > high) Fail(path, message);
            return v;
        }
        if (j.is_number_float()) {
            const double v = j.get<double>();
            if (v == std::floor(v) && v >= static_cast<double>(low) && v <= static_cast<double>(high))
                return static_cast<std::int64_t>(v);
        }
        Fail(path, message);
    }
    std::int32_t Int32(const Json& j, const std::string& path) const {
        return static_cast<std::int32_t>(Whole(j, path, INT32_MIN, INT32_MAX));
    }

    StoredAttribute Attribute(const Json& j, const std::string& path) const {
        Object(j, path, {"name", "type", "value"});
        StoredAttribute a;
        a.name = String(Required(j, path, "name"), Member(path, "name"));
        const int vt = static_cast<int>(Whole(Required(j, path, "type"), Member(path, "type"), 0, 0xFFFF));
        const Json& v = Required(j, path, "value");
        const std::string at = Member(path, "value");
        using namespace command;
        switch (vt) {
            case vtEmpty:
            case vtNull:
                if (!v.is_null()) Fail(at, "expected null");
                a.value = vt == vtNull ? Variant::Null() : Variant::Empty();
                break;
            case vtI2: a.value = Variant::I2(static_cast<std::int16_t>(Whole(v, at, INT16_MIN, INT16_MAX))); break;
            case vtI4: a.value = Variant::I4(Int32(v, at)); break;
            case vtR4: {
                const double d = Number(v, at);
                if (std::fabs(d) > FLT_MAX) Fail(at, "expected a number within the single-precision range");
                a.value = {vtR4, 0, d, {}};  // kept as written: saving gives the same number back
                break;
            }
            case vtR8: a.value = Variant::R8(Number(v, at)); break;
            case vtCy: {
                std::int64_t scaled = 0;
                if (!v.is_string() || !ParseCurrency(v.get<std::string>(), scaled))
                    Fail(at, "expected a currency amount as text with at most four decimals, such as \"12.5\"");
                a.value = Variant::Cy(scaled);
                a.text = v.get<std::string>();
                break;
            }
            case vtDate: {
                double days = 0;
                if (!v.is_string() || !ParseDate(v.get<std::string>(), days))
                    Fail(at, "expected a date as \"YYYY-MM-DD\" or \"YYYY-MM-DDTHH:MM:SS\"");
                a.value = Variant::Date(days);
                a.text = v.get<std::string>();
                break;
            }
            case vtBstr: a.value = Variant::Str(String(v, at)); break;
            case vtBool: a.value = Variant::Bool(Bool(v, at)); break;
            default: a.value = Variant::Other(vt, v.dump()); break;
        }
        return a;
    }
    std::vector<StoredAttribute> Attributes(const Json& j, const std::string& path) const {
        Array(j, path);
        std::vector<StoredAttribute> list;
        for (std::size_t i = 0; i < j.size(); ++i) list.push_back(Attribute(j[i], Index(path, i)));
        return list;
    }

    SymbolDefinitionData Definition(const Json& j, const std::string& path) const {
        Object(j, path,
               {"allowRotationByRelationships", "honorLayerDisplay", "helpFile", "helpContext", "automaticIcon",
                "iconBitmaps", "iconFromSheet", "standardActions", "customActions", "symbolParameters",
                "attributeSets"});
        SymbolDefinitionData s;
        auto at = [&](const char* name) { return Member(path, name); };
        if (const Json* v = Optional(j, "allowRotationByRelationships"))
            s.allowRotationByRelationships = Bool(*v, at("allowRotationByRelationships"));
        if (const Json* v = Optional(j, "honorLayerDisplay")) s.honorLayerDisplay = Bool(*v, at("honorLayerDisplay"));
        if (const Json* v = Optional(j, "helpFile")) s.helpFile = String(*v, at("helpFile"));
        if (const Json* v = Optional(j, "helpContext")) s.helpContext = Int32(*v, at("helpContext"));
        if (const Json* v = Optional(j, "automaticIcon")) s.automaticIcon = Bool(*v, at("automaticIcon"));
        if (const Json* v = Present(j, "iconBitmaps")) {
            const std::string p = at("iconBitmaps");
            Object(*v, p, {"small", "large"});
            s.iconBitmaps = IconBitmaps{String(Required(*v, p, "small"), Member(p, "small")),
                                        String(Required(*v, p, "large"), Member(p, "large"))};
        }
        if (const Json* v = Optional(j, "iconFromSheet")) s.iconFromSheet = Bool(*v, at("iconFromSheet"));
        if (const Json* v = Optional(j, "standardActions")) {
            const std::string p = at("standardActions");
            if (!v->is_object()) Fail(p, "expected an object");
            for (const auto& [kind, progId] : v->items()) {
                const std::string k = Member(p, kind.c_str());
                if (!IsKind(kind)) Fail(k, "expected an action kind (a whole number) as the member name");
                s.standardActions[kind] = String(progId, k);
            }
        }
        if (const Json* v = Present(j, "customActions")) {
            const std::string p = at("customActions");
            Array(*v, p);
            s.customActions.emplace();
            for (std::size_t i = 0; i < v->size(); ++i) {
                const std::string e = Index(p, i);
                Object((*v)[i], e, {"name", "progId"});
                s.customActions->push_back({String(Required((*v)[i], e, "name"), Member(e, "name")),
                                            String(Required((*v)[i], e, "progId"), Member(e, "progId"))});
            }
        }
        if (const Json* v = Present(j, "symbolParameters")) {
            const std::string p = at("symbolParameters");
            Array(*v, p);
            s.symbolParameters.emplace();
            for (std::size_t i = 0; i < v->size(); ++i) {
                const std::string e = Index(p, i);
                const Json& item = (*v)[i];
                Object(item, e, {"name", "target"});
                StoredParameter parameter{String(Required(item, e, "name"), Member(e, "name")), std::nullopt};
                if (const Json* t = Present(item, "target")) parameter.target = String(*t, Member(e, "target"));
                s.symbolParameters->push_back(std::move(parameter));
            }
        }
        if (const Json* v = Optional(j, "attributeSets")) {
            const std::string p = at("attributeSets");
            if (!v->is_object()) Fail(p, "expected an object");
            for (const auto& [name, set] : v->items())
                s.attributeSets.emplace_back(name, Attributes(set, Member(p, name.c_str())));
        }
        return s;
    }
    static bool IsKind(const std::string& k) {
        // The form GetStandardAction looks up: std::to_string of the kind.
        try {
            std::size_t used = 0;
            const long long v = std::stoll(k, &used);
            return used == k.size() && std::to_string(v) == k && v >= INT32_MIN && v <= INT32_MAX;
        } catch (const std::exception&) {
            return false;
        }
    }

    std::string Id(const Json& j, const std::string& path, std::set<std::string>& ids) const {
        std::string id = String(Required(j, path, "id"), Member(path, "id"));
        // Parameters name their target by id, so it must name one object.
        if (!ids.insert(id).second) Fail(Member(path, "id"), "duplicate id \"" + id + "\"");
        return id;
    }
    DimensionData Dimension(const Json& j, const std::string& path, std::set<std::string>& ids) const {
        Object(j, path, {"id", "name", "constraint", "dimensionType", "value", "formula"});
        DimensionData d;
        d.id = Id(j, path, ids);
        d.name = String(Required(j, path, "name"), Member(path, "name"));
        if (const Json* v = Optional(j, "constraint")) d.constraint = Bool(*v, Member(path, "constraint"));
        if (const Json* v = Optional(j, "dimensionType")) d.dimensionType = Int32(*v, Member(path, "dimensionType"));
        if (const Json* v = Optional(j, "value")) d.value = Number(*v, Member(path, "value"));
        if (const Json* v = Optional(j, "formula")) d.formula = String(*v, Member(path, "formula"));
        return d;
    }
    VariableData Variable(const Json& j, const std::string& path, std::set<std::string>& ids) const {
        Object(j, path, {"id", "name", "unitsType", "value", "formula"});
        VariableData d;
        d.id = Id(j, path, ids);
        d.name = String(Required(j, path, "name"), Member(path, "name"));
        if (const Json* v = Optional(j, "unitsType")) d.unitsType = Int32(*v, Member(path, "unitsType"));
        if (const Json* v = Optional(j, "value")) d.value = Number(*v, Member(path, "value"));
        if (const Json* v = Optional(j, "formula")) d.formula = String(*v, Member(path, "formula"));
        return d;
    }

    std::string file_;
};

}  // namespace

DocumentData ParseDocument(const std::string& text, const std::string& nameForMessages) {
    Builder builder;
    try {
        Json::sax_parse(text, &builder, nlohmann::json::input_format_t::json, true, false);
        if (!builder.error.empty()) {
            if (builder.syntaxError)
                throw LoadError(nameForMessages + ":" + Place(text, builder.errorAt) + ": " + builder.error);
            throw LoadError(nameForMessages + ": " + builder.error);
        }
        DocumentData document = Reader(nameForMessages).Document(builder.root);
        document.fileName = nameForMessages;
        return document;
    } catch (const std::bad_alloc&) {
        // The tree is taken apart here, not by its destructor in the unwinding.
        ReleaseWithoutAllocating(builder.root);
        throw;
    }
}

}  // namespace host
