// The stand-in host's symbol document, as stored in its JSON file.
#pragma once

#include "base/Files.h"
#include "ground/Variant.h"

#include <cstddef>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace host {

// A file that cannot be read as a symbol document: the message names the
// file and the place (line and column, or the member at fault).
struct LoadError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

struct StoredAttribute {
    std::string name;
    command::Variant value;  // type codes other than those the dialog knows keep their JSON text in value.s
    // A currency or date value's text as the file wrote it ("12.50"), written
    // back as long as it still denotes value, so an unchanged value keeps its form.
    std::string text = {};
};

struct CustomAction {
    std::string name;
    std::string progId;
};

struct StoredParameter {
    std::string name;
    std::optional<std::string> target;  // id of a dimension or variable; nullopt for null
};

struct IconBitmaps {
    std::string small;
    std::string large;
};

struct SymbolDefinitionData {
    bool allowRotationByRelationships = false;
    bool honorLayerDisplay = false;
    std::string helpFile;
    std::int32_t helpContext = 0;
    bool automaticIcon = true;
    std::optional<IconBitmaps> iconBitmaps;
    bool iconFromSheet = false;
    std::map<std::string, std::string> standardActions;  // kind ("2", "3") to ProgID
    std::optional<std::vector<CustomAction>> customActions;
    std::optional<std::vector<StoredParameter>> symbolParameters;
    // Set name to its attributes, in file order of the sets.
    std::vector<std::pair<std::string, std::vector<StoredAttribute>>> attributeSets;
};

struct DimensionData {
    std::string id;
    std::string name;
    bool constraint = true;
    std::int32_t dimensionType = 1;
    double value = 0;
    std::string formula;
};

struct VariableData {
    std::string id;
    std::string name;
    std::int32_t unitsType = 1;
    double value = 0;
    std::string formula;
};

struct DocumentData {
    std::string fileName;  // the path it was loaded from: DocumentFileName
    std::optional<base::FileStamp> stamp = {};  // the version of the file read, checked again before it is replaced
    std::vector<StoredAttribute> attributes;
    std::optional<SymbolDefinitionData> symbolDefinition;
    std::optional<std::vector<DimensionData>> dimensions;
    std::optional<std::vector<VariableData>> variables;
};

// The largest document file read.
constexpr std::size_t kMaxDocumentBytes = std::size_t{64} << 20;

// Throws LoadError for a file that is missing, not a regular file, larger
// than kMaxDocumentBytes, not JSON, or not of the shape. The document keeps
// the stamp of the version read.
DocumentData LoadDocument(const std::string& path);
DocumentData ParseDocument(const std::string& text, const std::string& nameForMessages);
// The same shape back, as text.
std::string SerializeDocument(const DocumentData& document);
// Replaces the file with base::ReplaceFileContent, so it is never left
// half-written; given the stamp of the version read, a file saved by
// someone else meanwhile is refused. Throws base::FileError naming the file.
void SaveDocument(const DocumentData& document, const std::string& path);
// The same, for a document already made text by SerializeDocument.
void SaveDocumentText(const std::string& text, const std::string& path,
                      const std::optional<base::FileStamp>& read = std::nullopt);
// Writes a copy of the document elsewhere (--out) as a new file, renamed
// into place whole; never through a link, a pipe or a device.
void SaveDocumentCopy(const std::string& text, const std::string& path);

}  // namespace host
