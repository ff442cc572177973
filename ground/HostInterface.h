// The host's automation objects, one member per member the dialog uses.
// "May give no object" is an empty pointer. A failing member throws
// base::Failure with the host's source, description, help and number.
#pragma once

#include "base/ThreadOwn.h"
#include "ground/Variant.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace command {

template <class T>
using Ref = std::shared_ptr<T>;

class HostObject {
public:
    virtual ~HostObject() = default;
    // Object identity, as COM compares IUnknown pointers.
    virtual const void* Identity() const { return this; }
};

inline bool SameObject(const Ref<HostObject>& a, const Ref<HostObject>& b) {
    return a && b && a->Identity() == b->Identity();
}

class HostDocument;
class HostApplication;

class Attribute : public HostObject {
public:
    virtual std::string Name() = 0;
    virtual Variant Value() = 0;
    virtual int ValueType() = 0;
};

// The document's attribute set, bound with AttachDocument.
class AttributeSet : public HostObject {
public:
    virtual int Count() = 0;
    virtual Ref<Attribute> Item(int position) = 0;  // 1-based
    virtual Ref<Attribute> Add(const std::string& name, const Variant& value) = 0;
    // Removing an absent name changes nothing and does not fail.
    virtual void Remove(const std::string& name) = 0;
    virtual void RemoveAt(int position) = 0;
    virtual void AttachDocument(const Ref<HostDocument>& document) = 0;
    virtual std::vector<Ref<Attribute>> Enumerate() = 0;
};

class DefinitionAttribute : public HostObject {
public:
    virtual std::string Name() = 0;
    virtual Variant Value() = 0;
    virtual int ValueType() = 0;
};

class DefinitionAttributeSet : public HostObject {
public:
    virtual int Count() = 0;
    virtual Ref<DefinitionAttribute> Item(int position) = 0;
    virtual void Remove(const std::string& name) = 0;
    virtual std::vector<Ref<DefinitionAttribute>> Enumerate() = 0;
};

class DefinitionAttributeSets : public HostObject {
public:
    virtual Ref<DefinitionAttributeSet> Item(const std::string& name) = 0;
};

// A dimension or a variable: the "Type" property tells which.
class DimensionOrVariable : public HostObject {
public:
    virtual std::int32_t Type() = 0;
    // Dimension members.
    virtual bool Constraint() = 0;
    virtual std::int32_t DimensionType() = 0;
    // Variable members.
    virtual std::string VariableName() = 0;  // "name"
    virtual std::int32_t UnitsType() = 0;
    virtual std::string Formula() = 0;
    // Both.
    virtual double Value() = 0;
};

constexpr std::int32_t kDimensionTypeCode = 488188096;  // 0x1D1928C0

class DimensionCollection : public HostObject {
public:
    virtual int Count() = 0;
    virtual Ref<DimensionOrVariable> Item(int index) = 0;
};

class DimensionContainer : public HostObject {
public:
    virtual Ref<DimensionCollection> Dimensions() = 0;  // member 13
};

class VariableTable : public HostObject {
public:
    virtual int Count() = 0;
    virtual Ref<DimensionOrVariable> Item(int index) = 0;
    virtual std::string NameOf(const Ref<DimensionOrVariable>& object) = 0;
    virtual std::string FormulaOf(const std::string& name) = 0;
};

class SymbolParameter : public HostObject {
public:
    virtual std::string Name() = 0;
    virtual Ref<DimensionOrVariable> Target() = 0;  // empty when its object is gone
};

class SymbolParameterCollection : public HostObject {
public:
    virtual int Count() = 0;
    virtual Ref<SymbolParameter> Item(int position) = 0;
    virtual void Add(const std::string& name, std::int32_t position, const Ref<DimensionOrVariable>& target) = 0;
    virtual void Remove(std::int32_t position) = 0;
};

class ActionCommand : public HostObject {
public:
    virtual std::string Name() = 0;
    virtual std::string ProgId() = 0;
};

class CustomActionCollection : public HostObject {
public:
    virtual int Count() = 0;
    virtual Ref<ActionCommand> Item(int index) = 0;
    virtual void Add(const std::string& name, std::int32_t flag, const std::string& progId) = 0;
    virtual void Remove(const std::string& name) = 0;
};

class SymbolDefinition : public HostObject {
public:
    virtual bool AllowRotationByRelationships() = 0;
    virtual void SetAllowRotationByRelationships(bool value) = 0;
    virtual std::string HelpFile() = 0;
    virtual void SetHelpFile(const std::string& file) = 0;
    virtual Variant HelpContext() = 0;
    virtual void SetHelpContext(std::int32_t context) = 0;
    virtual void SetStandardAction(std::int32_t kind, std::int32_t flag, const std::string& progId) = 0;
    virtual Ref<ActionCommand> GetStandardAction(std::int32_t kind) = 0;
    virtual Ref<CustomActionCollection> CustomActions() = 0;
    virtual Ref<SymbolParameterCollection> SymbolParameters() = 0;
    virtual void SetAutomaticIcon(bool value) = 0;
    virtual void SetIconBitmaps(const std::string& smallFile, const std::string& largeFile) = 0;
    virtual void CreateIconFromSheet(const Ref<HostObject>& sheetSource) = 0;
    virtual Variant HonorLayerDisplay() = 0;
    virtual void SetHonorLayerDisplay(bool value) = 0;
    virtual bool HasAttributeSet(const std::string& name) = 0;
    virtual Ref<DefinitionAttributeSets> AttributeSets() = 0;
};

class HostDocument : public HostObject {
public:
    virtual std::string DocumentFileName() = 0;
    virtual Ref<SymbolDefinition> GetSymbolDefinition() = 0;
    virtual Ref<DimensionContainer> GetDimensionContainer() = 0;
    virtual Ref<VariableTable> GetVariableTable() = 0;
    virtual std::string FormatValue(std::int32_t unitsType, double value) = 0;
};

class ToolbarButton : public HostObject {
public:
    virtual std::int32_t CommandId() = 0;
};

class ToolbarButtons : public HostObject {
public:
    virtual Ref<ToolbarButton> Item(int index) = 0;
};

class Toolbar : public HostObject {
public:
    virtual std::string Name() = 0;
    virtual Ref<ToolbarButtons> Buttons() = 0;
};

class Toolbars : public HostObject {
public:
    virtual int Count() = 0;
    virtual Ref<Toolbar> Item(int index) = 0;
};

class HighlightSet : public HostObject {
public:
    virtual void Clear() = 0;
    virtual void Add(const Ref<HostObject>& object) = 0;
};

class HostApplication : public HostObject {
public:
    virtual void SetDismissNotice(bool value) = 0;
    virtual std::int64_t MainWindowHandle() = 0;
    virtual Ref<HostDocument> ActiveDocument() = 0;
    virtual Ref<HostObject> SheetSource() = 0;
    virtual Ref<Toolbars> GetToolbars() = 0;
    virtual void RefreshDisplay() = 0;
    virtual Ref<HighlightSet> GetHighlightSet(std::int32_t which) = 0;
    virtual void SetCommandButtonState(std::int32_t commandId, bool state) = 0;
    virtual std::string RegistryKeyName() = 0;
};

// The object the host hands to Command_Initialize.
class BasicCommand : public HostObject {
public:
    // The by-name member "qenapplication".
    virtual Ref<HostApplication> Application() = 0;
};

// The session events the command control raises for the basic command.
struct CommandEvents {
    std::function<void()> Initialize, Activate, Deactivate, Terminate;
};

// The host's command control (tlCommand), placed on the dialog.
class CommandControl : public HostObject {
public:
    virtual void SetCommand(const Ref<BasicCommand>& command) = 0;  // "Command", put by reference
    virtual Ref<BasicCommand> GetBasicCommand() = 0;
    virtual void SetDone(bool done) = 0;
    // The dialog's handlers for the four events.
    virtual void Connect(CommandEvents events) = 0;
};

class ErrorReporter : public HostObject {
public:
    virtual void ReportError(const std::string& source, const std::string& description, std::string& helpFile,
                             std::int32_t& helpContext, std::int32_t& number, std::string& procedure, std::int32_t& style,
                             std::int32_t& reserved1, std::int32_t& reserved2) = 0;
};

class ResourceLocator : public HostObject {
public:
    virtual void SetBaseFolder(const std::string& folder) = 0;
    virtual void SetFilePrefix(const std::string& prefix) = 0;
    virtual std::string LibraryPath() = 0;
};

class HostGlobals : public HostObject {
public:
    virtual Ref<HostApplication> CurrentApplication() = 0;
};

// Where the host-family objects come from: the global object and the error
// reporter are made once per process, on first use.
class HostFamily {
public:
    virtual ~HostFamily() = default;
    virtual Ref<AttributeSet> NewAttributeSet() = 0;
    virtual Ref<ResourceLocator> NewResourceLocator() = 0;
    virtual Ref<CommandControl> NewCommandControl() = 0;
    virtual Ref<HostGlobals> Globals() = 0;
    virtual Ref<ErrorReporter> Reporter() = 0;
};

// The process-wide host family, set by the runner or the library's entry;
// a thread that runs a session of its own sees its ThreadHostFamily instead.
HostFamily* CurrentHostFamily();
void SetHostFamily(HostFamily* family);
using ThreadHostFamily = base::ThreadOwn<HostFamily*>;

}  // namespace command
