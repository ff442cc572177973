// Reading the symbol document's JSON. Strict: every member is known, typed
// and unique, so that whatever loads is saved back as the same JSON.
#include "host/Document.h"

#include "host/DocumentJson.h"
#include "host/DocumentValues.h"

#include <cfloat>
#include <cmath>
#include <cstring>
#include <initializer_list>
#include <set>
#include <string_view>
#include <vector>

namespace host {
namespace {

using json::Value;

// Where a value stands in the document; made text only for a message.
class Path {
public:
    // The root is the one path without a parent, and Text uses that to recognise it. Its name
    // appears only when the top level itself is at fault, for example when the document is an
    // array instead of an object.
    static Path Top() { return Path(nullptr, "(top level)", 0, false); }
    Path Member(std::string_view name) const { return Path(this, name, 0, false); }
    Path Index(std::size_t i) const { return Path(this, {}, i, true); }
    // Works from the leaf up by recursion. For attributes[0].name the leaf asks its parent, an
    // index path, which asks "attributes"; that one has the root as parent and so starts from an
    // empty string. The results are "attributes", then "attributes[0]", then "attributes[0].name".
    std::string Text() const {
        if (!parent_) return std::string(name_);
        // The top level's members stand alone: "attributes[0].name".
        const std::string parent = parent_->parent_ ? parent_->Text() : std::string();
        if (indexed_) return parent + "[" + std::to_string(index_) + "]";
        return parent.empty() ? std::string(name_) : parent + "." + std::string(name_);
    }

private:
    Path(const Path* parent, std::string_view name, std::size_t index, bool indexed)
        : parent_(parent), name_(name), index_(index), indexed_(indexed) {}
    // Not owned: a path is a link in a chain on the stack, so the parent must outlive the child.
    // Binding the result of Member(...).Index(...) to a variable would leave it pointing at a
    // destroyed temporary.
    const Path* parent_;
    // A view, not a copy: the characters must live as long as the path. Here they are literals,
    // names inside the tree, or local strings declared before the path.
    std::string_view name_;
    std::size_t index_;
    // Tells element 0 of an array from a member, whose index_ is 0 as well.
    bool indexed_;
};

// Reads the tree into DocumentData; every refusal names the member at fault.
class Reader {
public:
    explicit Reader(std::string file) : file_(std::move(file)) {}

    // Checks that the value is an object before any lookup, since the lookups walk its members.
    // The sections are read in a fixed order whatever their order in the text, so with several
    // faults the first in this order is the one reported.
    DocumentData Document(const Value& j) {
        DocumentData d;
        const Path top = Path::Top();
        Object(j, top, {"attributes", "symbolDefinition", "dimensions", "variables"});
        // Looked up with Optional, so a null here reaches Array and is refused, unlike the three
        // sections below, where null counts as absent.
        if (const Value* a = Optional(j, "attributes")) d.attributes = Attributes(*a, top.Member("attributes"));
        if (const Value* s = Present(j, "symbolDefinition")) d.symbolDefinition = Definition(*s, top.Member("symbolDefinition"));
        // One set for dimensions and variables together: a variable may not reuse the id of a
        // dimension.
        std::set<std::string> ids;
        if (const Value* a = Present(j, "dimensions")) {
            Array(*a, top.Member("dimensions"));
            // Engaged before the loop, so that an empty array gives an empty list while null or a
            // missing member gives no list at all.
            d.dimensions.emplace();
            d.dimensions->reserve(a->Size());
            // The temporary paths in the call live until the full expression ends, which covers
            // the whole of Dimension.
            for (rapidjson::SizeType i = 0; i < a->Size(); ++i)
                d.dimensions->push_back(Dimension((*a)[i], top.Member("dimensions").Index(i), ids));
        }
        if (const Value* a = Present(j, "variables")) {
            Array(*a, top.Member("variables"));
            d.variables.emplace();
            d.variables->reserve(a->Size());
            for (rapidjson::SizeType i = 0; i < a->Size(); ++i)
                d.variables->push_back(Variable((*a)[i], top.Member("variables").Index(i), ids));
        }
        return d;
    }

private:
    // Throws in every case; being [[noreturn]] lets Whole end with a call to it and no return
    // value. A message reads like "file: attributes[0].name: expected a string".
    [[noreturn]] void Fail(const Path& path, const std::string& message) const {
        throw LoadError(file_ + ": " + path.Text() + ": " + message);
    }
    // The length is passed along, so a string with an escaped NUL inside is not cut short. The
    // view points into the tree; the value must already be known to be a string.
    static std::string_view Text(const Value& j) { return {j.GetString(), j.GetStringLength()}; }

    // Refuses a non-object and any member outside the known list, compared exactly and with case.
    // It does not look for missing members; that is left to Required. Call it before Optional,
    // Present or Required on the same value.
    void Object(const Value& j, const Path& path, std::initializer_list<const char*> known) const {
        if (!j.IsObject()) Fail(path, "expected an object");
        for (auto m = j.MemberBegin(); m != j.MemberEnd(); ++m) {
            const std::string_view name = Text(m->name);
            bool ok = false;
            for (const char* k : known) ok = ok || name == k;
            if (!ok) Fail(path.Member(name), "unknown member");
        }
    }
    void Array(const Value& j, const Path& path) const {
        if (!j.IsArray()) Fail(path, "expected an array");
    }
    // Returns a pointer into the tree, or nullptr when the member is missing. A member written as
    // null is found and returned, so the typed readers then refuse it; use Present where null
    // should pass as absent.
    const Value* Optional(const Value& obj, const char* name) const {
        const std::string_view wanted = name;
        for (auto m = obj.MemberBegin(); m != obj.MemberEnd(); ++m)
            if (Text(m->name) == wanted) return &m->value;
        return nullptr;
    }
    // Missing and null alike mean "no such object".
    const Value* Present(const Value& obj, const char* name) const {
        const Value* j = Optional(obj, name);
        return j && !j->IsNull() ? j : nullptr;
    }
    const Value& Required(const Value& obj, const Path& path, const char* name) const {
        const Value* j = Optional(obj, name);
        if (!j) Fail(path.Member(name), "missing member");
        return *j;
    }
    std::string String(const Value& j, const Path& path) const {
        if (!j.IsString()) Fail(path, "expected a string");
        return std::string(Text(j));
    }
    bool Bool(const Value& j, const Path& path) const {
        if (!j.IsBool()) Fail(path, "expected true or false");
        return j.GetBool();
    }
    double Number(const Value& j, const Path& path) const {
        if (!j.IsNumber()) Fail(path, "expected a number");
        return j.GetDouble();
    }
    // Accepts an integer, or a double without a fraction: 3.0 gives 3, while 3.5 is refused. Each
    // accepted form returns at once; everything else, a wrong type included, falls through to the
    // one message at the end. low must not be above zero nor high below it, as the first branch
    // relies on both.
    std::int64_t Whole(const Value& j, const Path& path, std::int64_t low, std::int64_t high) const {
        if (j.IsUint64()) {
            // Non-negative integers all come here, so low needs no test. Comparing as unsigned
            // keeps values beyond the signed 64-bit range from wrapping: 65536 against a high of
            // 65535 is refused, and so is 18446744073709551615.
            if (j.GetUint64() <= static_cast<std::uint64_t>(high)) return static_cast<std::int64_t>(j.GetUint64());
        } else if (j.IsInt64()) {
            const std::int64_t v = j.GetInt64();
            if (v >= low && v <= high) return v;
        } else if (j.IsDouble()) {
            const double v = j.GetDouble();
            // The range is tested before the cast, because converting a double that does not fit
            // the integer type is undefined.
            if (v == std::floor(v) && v >= static_cast<double>(low) && v <= static_cast<double>(high))
                return static_cast<std::int64_t>(v);
        }
        Fail(path, "expected a whole number from " + std::to_string(low) + " to " + std::to_string(high));
    }
    std::int32_t Int32(const Value& j, const Path& path) const {
        return static_cast<std::int32_t>(Whole(j, path, INT32_MIN, INT32_MAX));
    }

    // The type decides how the value is read, so it is fetched first; the members may stand in any
    // order in the text.
    StoredAttribute Attribute(const Value& j, const Path& path) const {
        Object(j, path, {"name", "type", "value"});
        StoredAttribute a;
        a.name = String(Required(j, path, "name"), path.Member("name"));
        // Limited to 16 bits, so -1 or 65536 is refused here and does not reach the default case
        // as an unknown type.
        const int vt = static_cast<int>(Whole(Required(j, path, "type"), path.Member("type"), 0, 0xFFFF));
        const Value& v = Required(j, path, "value");
        const Path at = path.Member("value");
        using namespace command;
        switch (vt) {
            case vtEmpty:
            case vtNull:
                if (!v.IsNull()) Fail(at, "expected null");
                a.value = vt == vtNull ? Variant::Null() : Variant::Empty();
                break;
            case vtI2: a.value = Variant::I2(static_cast<std::int16_t>(Whole(v, at, INT16_MIN, INT16_MAX))); break;
            case vtI4: a.value = Variant::I4(Int32(v, at)); break;
            case vtR4: {
                const double d = Number(v, at);
                // Only the range is checked; the number stays a double and is not rounded to
                // float. So 0.1 remains 0.1, while 1e39 or -1e39 is refused.
                if (std::fabs(d) > FLT_MAX) Fail(at, "expected a number within the single-precision range");
                a.value = {vtR4, 0, d, {}};  // kept as written: saving gives the same number back
                break;
            }
            case vtR8: a.value = Variant::R8(Number(v, at)); break;
            case vtCy: {
                std::int64_t scaled = 0;
                // The string test must come first, since Text may only be called on a string.
                if (!v.IsString() || !ParseCurrency(std::string(Text(v)), scaled))
                    Fail(at, "expected a currency amount as text with at most four decimals, such as \"12.5\"");
                a.value = Variant::Cy(scaled);
                // The spelling as read is kept beside the parsed amount, as different texts such
                // as "12.5" and "12.50" can mean the same one.
                a.text = Text(v);
                break;
            }
            case vtDate: {
                double days = 0;
                if (!v.IsString() || !ParseDate(std::string(Text(v)), days))
                    Fail(at, "expected a date as \"YYYY-MM-DD\" or \"YYYY-MM-DDTHH:MM:SS\"");
                a.value = Variant::Date(days);
                // As with currency, the original text stays next to the parsed value.
                a.text = Text(v);
                break;
            }
            case vtBstr: a.value = Variant::Str(String(v, at)); break;
            case vtBool: a.value = Variant::Bool(Bool(v, at)); break;
            // A type without a case of its own accepts any JSON, objects and arrays included, and
            // carries it as compact text together with its type number.
            default: a.value = Variant::Other(vt, json::Compact(v)); break;
        }
        return a;
    }
    std::vector<StoredAttribute> Attributes(const Value& j, const Path& path) const {
        Array(j, path);
        std::vector<StoredAttribute> list;
        list.reserve(j.Size());
        for (rapidjson::SizeType i = 0; i < j.Size(); ++i) list.push_back(Attribute(j[i], path.Index(i)));
        return list;
    }

    // Plain settings go through Optional: missing keeps the default of SymbolDefinitionData, null
    // is an error. iconBitmaps, customActions and symbolParameters go through Present, where null
    // means missing.
    SymbolDefinitionData Definition(const Value& j, const Path& path) const {
        Object(j, path,
               {"allowRotationByRelationships", "honorLayerDisplay", "helpFile", "helpContext", "automaticIcon",
                "iconBitmaps", "iconFromSheet", "standardActions", "customActions", "symbolParameters",
                "attributeSets"});
        SymbolDefinitionData s;
        // Builds the path for a member of this object. The result points at the path parameter, so
        // it may be kept in a local variable here.
        auto at = [&](const char* name) { return path.Member(name); };
        if (const Value* v = Optional(j, "allowRotationByRelationships"))
            s.allowRotationByRelationships = Bool(*v, at("allowRotationByRelationships"));
        if (const Value* v = Optional(j, "honorLayerDisplay")) s.honorLayerDisplay = Bool(*v, at("honorLayerDisplay"));
        if (const Value* v = Optional(j, "helpFile")) s.helpFile = String(*v, at("helpFile"));
        if (const Value* v = Optional(j, "helpContext")) s.helpContext = Int32(*v, at("helpContext"));
        if (const Value* v = Optional(j, "automaticIcon")) s.automaticIcon = Bool(*v, at("automaticIcon"));
        if (const Value* v = Present(j, "iconBitmaps")) {
            const Path p = at("iconBitmaps");
            Object(*v, p, {"small", "large"});
            // Both names are required once the object is there; having just one of them is an
            // error.
            s.iconBitmaps = IconBitmaps{String(Required(*v, p, "small"), p.Member("small")),
                                        String(Required(*v, p, "large"), p.Member("large"))};
        }
        if (const Value* v = Optional(j, "iconFromSheet")) s.iconFromSheet = Bool(*v, at("iconFromSheet"));
        if (const Value* v = Optional(j, "standardActions")) {
            const Path p = at("standardActions");
            if (!v->IsObject()) Fail(p, "expected an object");
            // The member names are data here, not a fixed list, so Object is not used and IsKind
            // checks each name instead.
            for (auto m = v->MemberBegin(); m != v->MemberEnd(); ++m) {
                const std::string kind(Text(m->name));
                const Path k = p.Member(kind);
                if (!IsKind(kind)) Fail(k, "expected an action kind (a whole number) as the member name");
                s.standardActions[kind] = String(m->value, k);
            }
        }
        if (const Value* v = Present(j, "customActions")) {
            const Path p = at("customActions");
            Array(*v, p);
            // As with the dimensions, an empty array gives an engaged, empty list.
            s.customActions.emplace();
            for (rapidjson::SizeType i = 0; i < v->Size(); ++i) {
                const Path e = p.Index(i);
                Object((*v)[i], e, {"name", "progId"});
                s.customActions->push_back({String(Required((*v)[i], e, "name"), e.Member("name")),
                                            String(Required((*v)[i], e, "progId"), e.Member("progId"))});
            }
        }
        if (const Value* v = Present(j, "symbolParameters")) {
            const Path p = at("symbolParameters");
            Array(*v, p);
            s.symbolParameters.emplace();
            for (rapidjson::SizeType i = 0; i < v->Size(); ++i) {
                const Path e = p.Index(i);
                const Value& item = (*v)[i];
                Object(item, e, {"name", "target"});
                // The target starts out unset and stays so when it is missing or null; an empty
                // string still counts as a target that is set.
                StoredParameter parameter{String(Required(item, e, "name"), e.Member("name")), std::nullopt};
                if (const Value* t = Present(item, "target")) parameter.target = String(*t, e.Member("target"));
                s.symbolParameters->push_back(std::move(parameter));
            }
        }
        if (const Value* v = Optional(j, "attributeSets")) {
            const Path p = at("attributeSets");
            if (!v->IsObject()) Fail(p, "expected an object");
            for (auto m = v->MemberBegin(); m != v->MemberEnd(); ++m) {
                std::string name(Text(m->name));
                // The path views name, so the set has to be read before name is moved into the
                // list below.
                std::vector<StoredAttribute> set = Attributes(m->value, p.Member(name));
                // Appended to a sequence, so the sets keep the order they have in the document.
                s.attributeSets.emplace_back(std::move(name), std::move(set));
            }
        }
        return s;
    }
    // Accepts a 32-bit whole number in its canonical spelling, so one kind cannot appear under two
    // names. "7" and "-7" pass; "007", "+7" and " 7" parse but differ from "7" when written back;
    // "7x" leaves a character unused; 3000000000 is beyond INT32_MAX. An empty or non-numeric
    // name, or one too long for long long, makes stoll throw and gives false.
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

    // Reads the required id and records it in the set shared by the whole document. If
    // dimensions[0] and variables[2] both have the id "d1", the error names variables[2].id, since
    // the dimensions are read first.
    std::string Id(const Value& j, const Path& path, std::set<std::string>& ids) const {
        std::string id = String(Required(j, path, "id"), path.Member("id"));
        // Parameters name their target by id, so it must name one object.
        if (!ids.insert(id).second) Fail(path.Member("id"), "duplicate id \"" + id + "\"");
        return id;
    }
    // Only id and name are required. The others keep the defaults of DimensionData when missing,
    // but null is refused for them, as it has none of the expected types.
    DimensionData Dimension(const Value& j, const Path& path, std::set<std::string>& ids) const {
        Object(j, path, {"id", "name", "constraint", "dimensionType", "value", "formula"});
        DimensionData d;
        d.id = Id(j, path, ids);
        d.name = String(Required(j, path, "name"), path.Member("name"));
        if (const Value* v = Optional(j, "constraint")) d.constraint = Bool(*v, path.Member("constraint"));
        if (const Value* v = Optional(j, "dimensionType")) d.dimensionType = Int32(*v, path.Member("dimensionType"));
        if (const Value* v = Optional(j, "value")) d.value = Number(*v, path.Member("value"));
        if (const Value* v = Optional(j, "formula")) d.formula = String(*v, path.Member("formula"));
        return d;
    }
    // Follows the same rules as Dimension and adds to the same ids, with unitsType in place of
    // constraint and dimensionType.
    VariableData Variable(const Value& j, const Path& path, std::set<std::string>& ids) const {
        Object(j, path, {"id", "name", "unitsType", "value", "formula"});
        VariableData d;
        d.id = Id(j, path, ids);
        d.name = String(Required(j, path, "name"), path.Member("name"));
        if (const Value* v = Optional(j, "unitsType")) d.unitsType = Int32(*v, path.Member("unitsType"));
        if (const Value* v = Optional(j, "value")) d.value = Number(*v, path.Member("value"));
        if (const Value* v = Optional(j, "formula")) d.formula = String(*v, path.Member("formula"));
        return d;
    }

    std::string file_;
};

}  // namespace

// Parses the text, then converts the tree; both steps report failure as LoadError. The result
// holds its own copies of the strings, so the buffer and the tree can go when this returns.
DocumentData ParseDocument(const std::string& text, const std::string& nameForMessages) {
    // Declared before the tree so that it is destroyed after it: the tree's strings point into
    // this buffer.
    std::string buffer;
    json::Tree tree;
    json::ParseFailure failure;
    if (!json::Parse(text, buffer, tree, failure))
        throw LoadError(nameForMessages + (failure.place ? ":" + *failure.place : std::string()) + ": " + failure.message);
    DocumentData document = Reader(nameForMessages).Document(tree);
    document.fileName = nameForMessages;
    return document;
}

}  // namespace host
