// Writing the symbol document's JSON, and its files.
#include "host/Document.h"

#include "host/DocumentJson.h"
#include "host/DocumentValues.h"
#include "base/Files.h"


namespace host {
namespace {

// The type code stands beside the value because the JSON form alone does not tell the types apart:
// R4 and R8 are both numbers, a currency, a date and a text are all strings, and Empty and Null
// are both null.
void WriteAttribute(json::Writer& w, const StoredAttribute& a) {
    using namespace command;
    w.BeginObject();
    w.Key("name");
    w.String(a.name);
    w.Key("type");
    w.Integer(a.value.vt);
    w.Key("value");
    const Variant& v = a.value;
    switch (v.vt) {
        case vtEmpty:
        case vtNull: w.Null(); break;
        case vtI2:
        case vtI4: w.Integer(v.i); break;
        case vtR4:
        case vtR8: w.Number(v.d); break;
        case vtCy: {
            std::int64_t kept = 0;
            // The file's own spelling is used only while it still parses to the current value.
            // With the text 12.50 and v.i = 125000 it is written back as it was; once v.i is
            // 130000, CurrencyText spells the new value.
            w.String(!a.text.empty() && ParseCurrency(a.text, kept) && kept == v.i ? a.text : CurrencyText(v.i));
            break;
        }
        case vtDate: {
            double kept = 0;
            // The comparison is exact, so even the smallest change of the day number gives up the
            // old text.
            w.String(!a.text.empty() && ParseDate(a.text, kept) && kept == v.d ? a.text : DateText(v.d));
            break;
        }
        case vtBstr: w.String(v.s); break;
        case vtBool: w.Bool(v.i != 0); break;
        default: {
            // Kept as it was read; a text that is not JSON is written as a string.
            std::string buffer;
            // Parsing is done in place, so strings in the tree can point into buffer, which must
            // stay alive and unchanged until the tree is written.
            json::Tree kept;
            json::ParseFailure failure;
            if (json::Parse(v.s, buffer, kept, failure)) w.Tree(kept);
            else w.String(v.s);
            break;
        }
    }
    w.EndObject();
}

void WriteAttributes(json::Writer& w, const std::vector<StoredAttribute>& list) {
    w.BeginArray();
    for (const auto& a : list) WriteAttribute(w, a);
    w.EndArray();
}

// Each Key must be followed by exactly one value, because the writer leaves out the next comma and
// indent after a key. That is why a missing optional still writes null, which also keeps it
// distinct from an empty list.
void WriteDefinition(json::Writer& w, const SymbolDefinitionData& s) {
    w.BeginObject();
    w.Key("allowRotationByRelationships");
    w.Bool(s.allowRotationByRelationships);
    w.Key("honorLayerDisplay");
    w.Bool(s.honorLayerDisplay);
    w.Key("helpFile");
    w.String(s.helpFile);
    w.Key("helpContext");
    w.Integer(s.helpContext);
    w.Key("automaticIcon");
    w.Bool(s.automaticIcon);
    w.Key("iconBitmaps");
    if (s.iconBitmaps) {
        w.BeginObject();
        w.Key("small");
        w.String(s.iconBitmaps->small);
        w.Key("large");
        w.String(s.iconBitmaps->large);
        w.EndObject();
    } else {
        w.Null();
    }
    w.Key("iconFromSheet");
    w.Bool(s.iconFromSheet);
    w.Key("standardActions");
    w.BeginObject();
    // The map gives the kinds in text order, whatever order they were inserted in.
    for (const auto& [kind, progId] : s.standardActions) {
        w.Key(kind);
        w.String(progId);
    }
    w.EndObject();
    w.Key("customActions");
    if (s.customActions) {
        w.BeginArray();
        for (const auto& a : *s.customActions) {
            w.BeginObject();
            w.Key("name");
            w.String(a.name);
            w.Key("progId");
            w.String(a.progId);
            w.EndObject();
        }
        w.EndArray();
    } else {
        w.Null();
    }
    w.Key("symbolParameters");
    if (s.symbolParameters) {
        w.BeginArray();
        for (const auto& p : *s.symbolParameters) {
            w.BeginObject();
            w.Key("name");
            w.String(p.name);
            w.Key("target");
            if (p.target) w.String(*p.target);
            else w.Null();
            w.EndObject();
        }
        w.EndArray();
    } else {
        w.Null();
    }
    // Two sets of one name are one member, where the first set stands, holding the last.
    w.Key("attributeSets");
    w.BeginObject();
    // For sets named A, B, A the first pass finds last = 2 and writes A with the third set's
    // attributes, the second writes B, and the third is skipped because A stood earlier. Writing
    // both would give a repeated member, which json::Parse refuses.
    for (std::size_t i = 0; i < s.attributeSets.size(); ++i) {
        const std::string& name = s.attributeSets[i].first;
        bool first = true;
        for (std::size_t k = 0; k < i && first; ++k) first = s.attributeSets[k].first != name;
        if (!first) continue;
        std::size_t last = i;
        for (std::size_t k = i + 1; k < s.attributeSets.size(); ++k)
            if (s.attributeSets[k].first == name) last = k;
        w.Key(name);
        WriteAttributes(w, s.attributeSets[last].second);
    }
    w.EndObject();
    w.EndObject();
}

// About what the text of each item takes, so that the text grows once.
std::size_t Estimate(const DocumentData& d) {
    std::size_t items = d.attributes.size() + (d.dimensions ? d.dimensions->size() : 0) + (d.variables ? d.variables->size() : 0);
    if (d.symbolDefinition) {
        const auto& s = *d.symbolDefinition;
        items += s.customActions ? s.customActions->size() : 0;
        items += s.symbolParameters ? s.symbolParameters->size() : 0;
        for (const auto& set : s.attributeSets) items += set.second.size();
    }
    // Only a reservation: ten items give 2304 bytes, and the writer grows when the text turns out
    // longer.
    return 1024 + items * 128;
}

}  // namespace

// The stamp comes from the same call that reads the text. A file error is rethrown as LoadError,
// so callers meet one type for both reading and parsing; ParseDocument stands outside the try, and
// what it throws passes through unchanged.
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

// The four top-level members are written even when they have no content, the optional ones as
// null. The file name and stamp belong to the session and are not part of the text.
std::string SerializeDocument(const DocumentData& d) {
    json::Writer w(true, Estimate(d));
    w.BeginObject();
    w.Key("attributes");
    WriteAttributes(w, d.attributes);
    w.Key("symbolDefinition");
    if (d.symbolDefinition) WriteDefinition(w, *d.symbolDefinition);
    else w.Null();
    w.Key("dimensions");
    if (d.dimensions) {
        w.BeginArray();
        for (const auto& x : *d.dimensions) {
            w.BeginObject();
            w.Key("id");
            w.String(x.id);
            w.Key("name");
            w.String(x.name);
            w.Key("constraint");
            w.Bool(x.constraint);
            w.Key("dimensionType");
            w.Integer(x.dimensionType);
            w.Key("value");
            // An infinite value or a NaN is written as null, since JSON has no number for it.
            w.Number(x.value);
            w.Key("formula");
            w.String(x.formula);
            w.EndObject();
        }
        w.EndArray();
    } else {
        w.Null();
    }
    w.Key("variables");
    if (d.variables) {
        w.BeginArray();
        for (const auto& x : *d.variables) {
            w.BeginObject();
            w.Key("id");
            w.String(x.id);
            w.Key("name");
            w.String(x.name);
            w.Key("unitsType");
            w.Integer(x.unitsType);
            w.Key("value");
            w.Number(x.value);
            w.Key("formula");
            w.String(x.formula);
            w.EndObject();
        }
        w.EndArray();
    } else {
        w.Null();
    }
    w.EndObject();
    // Texts the dialog made from lone surrogates are not valid UTF-8; they
    // were replaced by the writer rather than failing the save.
    std::string text = w.Take();
    // Take has moved the buffer out, so nothing more may be written through w; the final newline
    // is added to the string itself.
    text += '\n';
    return text;
}

// The text is complete before the file is touched, so a failure while serializing leaves the file
// as it was. No stamp is passed here; a caller that wants a file changed meanwhile to be refused
// gives document.stamp to SaveDocumentText.
void SaveDocument(const DocumentData& document, const std::string& path) { SaveDocumentText(SerializeDocument(document), path); }

void SaveDocumentText(const std::string& text, const std::string& path, const std::optional<base::FileStamp>& read) {
    base::ReplaceFileContent(path, text, read);
}

void SaveDocumentCopy(const std::string& text, const std::string& path) { base::WriteNewFile(path, text); }

}  // namespace host
