// The symbol definition with its standard and custom actions and its
// symbol parameters. Items are taken as they stand when asked for: no member
// changes an entry in place, so an item's copy stays its entry's data.
#include "host/StandInObjects.h"

#include <algorithm>

namespace host {

using namespace command;

namespace {

using Impl = StandIn::Impl;

// Serves standard and custom actions alike. It holds copies, so it can still be read after its
// action has been removed or replaced.
class StandInActionCommand : public ActionCommand {
public:
    StandInActionCommand(Impl& impl, std::string name, std::string progId)
        : impl_(impl), name_(std::move(name)), progId_(std::move(progId)) {}
    std::string Name() override {
        impl_.Tick("ActionCommand.Name");
        return name_;
    }
    std::string ProgId() override {
        impl_.Tick("ActionCommand.ProgId");
        return progId_;
    }

private:
    Impl& impl_;
    std::string name_, progId_;
};

// The first customActionsGone entries of the list are already removed and only wait to be erased,
// so each member counts from that mark. The mark is kept in the Impl, so all collections made for
// it see the same actions.
class StandInCustomActions : public CustomActionCollection {
public:
    explicit StandInCustomActions(Impl& impl) : impl_(impl) {}
    int Count() override {
        impl_.Tick("CustomActionCollection.Count");
        return static_cast<int>(List().size() - impl_.customActionsGone);
    }
    Ref<ActionCommand> Item(int index) override {
        impl_.Tick("CustomActionCollection.Item");
        auto& list = List();
        // Checked against the live count: with five entries and two gone, positions 1 to 3 are
        // valid.
        if (index < 1 || index > static_cast<int>(list.size() - impl_.customActionsGone)) BadIndex();
        // With two gone, position 1 reads entry 2, the first live one.
        const CustomAction& a = list[impl_.customActionsGone + static_cast<std::size_t>(index - 1)];
        return std::make_shared<StandInActionCommand>(impl_, a.name, a.progId);
    }
    // The number in the middle is ignored. The action goes to the end, and a name already present
    // is not replaced but held twice.
    void Add(const std::string& name, std::int32_t, const std::string& progId) override {
        impl_.Tick("CustomActionCollection.Add");
        List().push_back({name, progId});
    }
    // Takes out the first live action of the name and stops, so a later one of the same name
    // stays. A name not found is no error.
    void Remove(const std::string& name) override {
        impl_.Tick("CustomActionCollection.Remove");
        auto& list = List();
        for (std::size_t i = impl_.customActionsGone; i < list.size(); ++i)
            if (list[i].name == name) {
                // Emptying the list from the front moves just the mark, while an erase there would
                // shift all remaining entries each time. Elsewhere the entry is really erased.
                if (i == impl_.customActionsGone)
                    ++impl_.customActionsGone;
                else
                    list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
                return;
            }
    }

private:
    // CustomActions() hands out a collection only when the list is present; should it be absent by
    // the time of a call, an empty one is created rather than dereferencing nothing.
    std::vector<CustomAction>& List() {
        auto& d = impl_.Definition();
        if (!d.customActions) d.customActions.emplace();
        return *d.customActions;
    }
    Impl& impl_;
};

// Keeps a copy of the name and of the target's id, so it goes on describing the same parameter
// after others are inserted or removed.
class StandInSymbolParameter : public SymbolParameter {
public:
    StandInSymbolParameter(Impl& impl, StoredParameter data) : impl_(impl), data_(std::move(data)) {}
    std::string Name() override {
        impl_.Tick("SymbolParameter.Name");
        return data_.name;
    }
    // Resolved at each call: a target removed from the document is gone.
    Ref<DimensionOrVariable> Target() override {
        impl_.Tick("SymbolParameter.Target");
        // A parameter stored without a target gives null, and so does one whose id is no longer
        // found.
        return impl_.Target(data_.target);
    }

private:
    Impl& impl_;
    StoredParameter data_;
};

// Unlike the custom actions, this list has no mark for removed entries: positions map straight to
// entries, position 1 being entry 0.
class StandInSymbolParameters : public SymbolParameterCollection {
public:
    explicit StandInSymbolParameters(Impl& impl) : impl_(impl) {}
    int Count() override {
        impl_.Tick("SymbolParameterCollection.Count");
        return static_cast<int>(List().size());
    }
    Ref<SymbolParameter> Item(int position) override {
        impl_.Tick("SymbolParameterCollection.Item");
        auto& list = List();
        if (position < 1 || position > static_cast<int>(list.size())) BadIndex();
        return std::make_shared<StandInSymbolParameter>(impl_, list[static_cast<std::size_t>(position - 1)]);
    }
    void Add(const std::string& name, std::int32_t position, const Ref<DimensionOrVariable>& target) override {
        impl_.Tick("SymbolParameterCollection.Add");
        // Only the lower end is refused; a position beyond the end is taken as a request to
        // append.
        if (position < 1) HostFail(base::kInvalidProcedureCall, "Invalid procedure call or argument");
        StoredParameter parameter{name, std::nullopt};
        if (target) {
            // The id is stored, not the object. Entries that share an id therefore cannot be told
            // apart later: Target() leads to the first of them.
            parameter.target = impl_.IdOf(target.get());
            // A target that is not one of the host's own objects fails here, before the list is
            // touched, so a refused call leaves it as it was. A null target is allowed and stored
            // as none.
            if (!parameter.target) HostFail(base::kInvalidProcedureCall, "Invalid procedure call or argument");
        }
        auto& list = List();
        // In a list of three, position 2 inserts before entry 1 and position 10 is cut to 3, the
        // end.
        const std::size_t at = std::min(static_cast<std::size_t>(position - 1), list.size());
        list.insert(list.begin() + static_cast<std::ptrdiff_t>(at), std::move(parameter));
    }
    void Remove(std::int32_t position) override {
        impl_.Tick("SymbolParameterCollection.Remove");
        auto& list = List();
        // Stricter than Add: a position past the end is an error here, as there is nothing to
        // remove.
        if (position < 1 || position > static_cast<std::int32_t>(list.size())) BadIndex();
        // Later parameters move down by one, so a caller removing several by position should go
        // from the last to the first.
        list.erase(list.begin() + (position - 1));
    }

private:
    // As with the custom actions, an absent list is created on use, while SymbolParameters() still
    // answers null for a definition that has none.
    std::vector<StoredParameter>& List() {
        auto& d = impl_.Definition();
        if (!d.symbolParameters) d.symbolParameters.emplace();
        return *d.symbolParameters;
    }
    Impl& impl_;
};

// Has no data of its own: each member goes to the Impl's definition, so several of these objects
// act as one.
class StandInSymbolDefinition : public SymbolDefinition {
public:
    explicit StandInSymbolDefinition(Impl& impl) : impl_(impl) {}

    bool AllowRotationByRelationships() override {
        impl_.Tick("SymbolDefinition.AllowRotationByRelationships");
        return Def().allowRotationByRelationships;
    }
    // Ticked under the same label as the getter, so the ticks do not tell a read from a write; the
    // other properties with both do the same.
    void SetAllowRotationByRelationships(bool value) override {
        impl_.Tick("SymbolDefinition.AllowRotationByRelationships");
        Def().allowRotationByRelationships = value;
    }
    std::string HelpFile() override {
        impl_.Tick("SymbolDefinition.HelpFile");
        return Def().helpFile;
    }
    void SetHelpFile(const std::string& file) override {
        impl_.Tick("SymbolDefinition.HelpFile");
        Def().helpFile = file;
    }
    // Wrapped as a 32-bit integer variant, although it is stored and set as a plain number.
    Variant HelpContext() override {
        impl_.Tick("SymbolDefinition.HelpContext");
        return Variant::I4(Def().helpContext);
    }
    void SetHelpContext(std::int32_t context) override {
        impl_.Tick("SymbolDefinition.HelpContext");
        Def().helpContext = context;
    }
    // A cleared action arrives as the null class identifier and is kept so.
    void SetStandardAction(std::int32_t kind, std::int32_t, const std::string& progId) override {
        impl_.Tick("SymbolDefinition.SetStandardAction");
        // Keyed by the kind in decimal text, so kind 3 is stored under "3". A second call for the
        // same kind replaces the first; the middle argument is ignored.
        Def().standardActions[std::to_string(kind)] = progId;
    }
    Ref<ActionCommand> GetStandardAction(std::int32_t kind) override {
        impl_.Tick("SymbolDefinition.GetStandardAction");
        const auto& actions = Def().standardActions;
        const auto it = actions.find(std::to_string(kind));
        // A kind never set is a failure, not a null answer. A cleared one is still in the map and
        // comes back as an action with the null identifier.
        if (it == actions.end()) HostFail(base::kEFail, "No standard action of kind " + std::to_string(kind));
        // Standard actions are told apart by kind and have no name, so the name is left empty.
        return std::make_shared<StandInActionCommand>(impl_, std::string(), it->second);
    }
    Ref<CustomActionCollection> CustomActions() override {
        impl_.Tick("SymbolDefinition.CustomActionCollection");
        // Null means that the definition has no list at all. A list that was emptied still gives a
        // collection, with a count of zero.
        return Def().customActions ? std::make_shared<StandInCustomActions>(impl_) : nullptr;
    }
    Ref<SymbolParameterCollection> SymbolParameters() override {
        impl_.Tick("SymbolDefinition.SymbolParameterCollection");
        return Def().symbolParameters ? std::make_shared<StandInSymbolParameters>(impl_) : nullptr;
    }
    void SetAutomaticIcon(bool value) override {
        impl_.Tick("SymbolDefinition.AutomaticIcon");
        Def().automaticIcon = value;
    }
    void SetIconBitmaps(const std::string& smallFile, const std::string& largeFile) override {
        impl_.Tick("SymbolDefinition.SetIconBitmaps");
        // Both file names are replaced together, so neither can be left over from an earlier call.
        Def().iconBitmaps = IconBitmaps{smallFile, largeFile};
    }
    // The sheet itself is ignored; what remains of the call is the flag that it was made.
    void CreateIconFromSheet(const Ref<HostObject>&) override {
        impl_.Tick("SymbolDefinition.CreateIconFromSheet");
        Def().iconFromSheet = true;
    }
    Variant HonorLayerDisplay() override {
        impl_.Tick("SymbolDefinition.HonorLayerDisplay");
        return Variant::Bool(Def().honorLayerDisplay);
    }
    void SetHonorLayerDisplay(bool value) override {
        impl_.Tick("SymbolDefinition.HonorLayerDisplay");
        Def().honorLayerDisplay = value;
    }
    bool HasAttributeSet(const std::string& name) override {
        impl_.Tick("SymbolDefinition.HasAttributeSet");
        for (const auto& [setName, list] : Def().attributeSets)
            if (setName == name) return true;
        return false;
    }
    Ref<DefinitionAttributeSets> AttributeSets() override {
        impl_.Tick("SymbolDefinition.AttributeSets");
        // The result is dropped: the definition is asked for here so that a failure to reach it
        // would show at this call and not at the first Item.
        Def();
        return MakeDefinitionAttributeSets(impl_);
    }

private:
    SymbolDefinitionData& Def() { return impl_.Definition(); }
    Impl& impl_;
};

}  // namespace

// Erases the actions removed from the front in a single step, after which the stored list holds
// just the live ones. Code that reads the list directly, without the mark, has to call this first.
void StandIn::Impl::SettleCustomActions() {
    if (customActionsGone && doc.symbolDefinition && doc.symbolDefinition->customActions) {
        auto& list = *doc.symbolDefinition->customActions;
        list.erase(list.begin(), list.begin() + static_cast<std::ptrdiff_t>(customActionsGone));
    }
    // Reset in every case, even with no list to shorten. Left standing after the erase, the mark
    // would hide as many live actions again.
    customActionsGone = 0;
}

Ref<SymbolDefinition> MakeSymbolDefinition(Impl& impl) { return std::make_shared<StandInSymbolDefinition>(impl); }

}  // namespace host
