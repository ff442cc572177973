// The document's attribute set and the symbol definition's named sets.
#include "host/StandInObjects.h"

namespace host {

using namespace command;

namespace {

using Impl = StandIn::Impl;

// An attribute cannot change in place, and a removed one keeps its entry:
// the object reads the entry at its place.
class StandInAttribute : public Attribute {
public:
    // The place is the index among all entries, removed ones included, and not the position a
    // caller counts by.
    StandInAttribute(Impl& impl, std::size_t place) : impl_(impl), place_(place) {}
    std::string Name() override {
        impl_.Tick("Attribute.Name");
        return Data().name;
    }
    Variant Value() override {
        impl_.Tick("Attribute.Value");
        return Data().value;
    }
    int ValueType() override {
        impl_.Tick("Attribute.ValueType");
        return Data().value.vt;
    }

private:
    // Looked up by index at each call because adding attributes may move the vector's storage; a
    // kept reference would then dangle, while the place stays right.
    const StoredAttribute& Data() const { return impl_.attributes[place_].data; }

    Impl& impl_;
    std::size_t place_;
};

// Works with two numberings: callers use positions, which start at 1 and skip removed attributes,
// while the store uses places, which start at 0 and never shift. With entries a, b, c and b
// removed, position 2 is c at place 2. AttachDocument has to succeed before any other member can
// be used.
class StandInAttributeSet : public AttributeSet {
public:
    explicit StandInAttributeSet(Impl& impl) : impl_(impl) {}
    int Count() override {
        impl_.Tick("AttributeSet.Count");
        // Reached through Attached(), so even counting fails before a document is attached.
        return Attached().liveAttributes;
    }
    Ref<Attribute> Item(int position) override {
        impl_.Tick("AttributeSet.Item");
        Impl& impl = Attached();
        // The range is checked here because AttributeAt indexes without a check of its own.
        if (position < 1 || position > impl.liveAttributes) BadIndex();
        return At(impl.AttributeAt(position));
    }
    // Always appends: a name already in the set gets a second attribute and the first keeps its
    // value. To replace one, a caller has to remove it as well.
    Ref<Attribute> Add(const std::string& name, const Variant& value) override {
        impl_.Tick("AttributeSet.Add");
        return At(Attached().AddAttribute(name, value));
    }
    void Remove(const std::string& name) override {
        impl_.Tick("AttributeSet.Remove");
        // A name that is not in the set is passed over without an error, unlike a bad position in
        // RemoveAt.
        Attached().RemoveFirstAttributeNamed(name);
    }
    void RemoveAt(int position) override {
        impl_.Tick("AttributeSet.Remove");
        Impl& impl = Attached();
        if (position < 1 || position > impl.liveAttributes) BadIndex();
        // The position becomes a place before anything is removed; afterwards the same position
        // would mean the next live attribute.
        impl.RemoveAttribute(impl.AttributeAt(position));
    }
    void AttachDocument(const Ref<HostDocument>& document) override {
        impl_.Tick("AttributeSet.AttachDocument");
        if (!document) HostFail(base::kObjectNotSet, "Object variable not set");
        // Compares identity, not content: only the object that ActiveDocument made for this Impl
        // passes. Until that call has been made the Impl's document is null and every reference
        // given here fails.
        if (document != impl_.document) HostFail(base::kInvalidProcedureCall, "Not a document of this host");
        attached_ = true;
    }
    // The result is a snapshot in the order of adding. A caller can remove attributes while
    // walking it: the vector does not change, and a removed attribute's object can still be read.
    std::vector<Ref<Attribute>> Enumerate() override {
        impl_.Tick("AttributeSet._NewEnum");
        Impl& impl = Attached();
        std::vector<Ref<Attribute>> items;
        items.reserve(static_cast<std::size_t>(impl.liveAttributes));
        for (std::size_t place = 0; place < impl.attributes.size(); ++place)
            if (!impl.attributes[place].removed) items.push_back(At(place));
        return items;
    }

private:
    // One object per attribute, made when first asked for: a session
    // enumerates the store more than once.
    const Ref<Attribute>& At(std::size_t place) {
        // Grows to the full number of entries, not just to this place, so a walk over the store
        // resizes once. The returned reference lasts until the next resize; callers copy it at
        // once.
        if (objects_.size() <= place) objects_.resize(impl_.attributes.size());
        Ref<Attribute>& object = objects_[place];
        if (!object) object = std::make_shared<StandInAttribute>(impl_, place);
        return object;
    }

    // The gate for every member that touches the store: going through it instead of impl_ is what
    // enforces the attachment.
    Impl& Attached() {
        if (!attached_) HostFail(base::kObjectNotSet, "The attribute set is not attached to a document");
        return impl_;
    }

    Impl& impl_;
    // Belongs to this object, so each set from MakeAttributeSet has to be attached anew. Nothing
    // sets it back.
    bool attached_ = false;
    std::vector<Ref<Attribute>> objects_;  // by place
};

// A definition attribute cannot change in place: a copy is its data.
class StandInDefinitionAttribute : public DefinitionAttribute {
public:
    StandInDefinitionAttribute(Impl& impl, StoredAttribute data) : impl_(impl), data_(std::move(data)) {}
    std::string Name() override {
        impl_.Tick("DefinitionAttribute.Name");
        return data_.name;
    }
    Variant Value() override {
        impl_.Tick("DefinitionAttribute.Value");
        return data_.value;
    }
    int ValueType() override {
        impl_.Tick("DefinitionAttribute.ValueType");
        return data_.value.vt;
    }

private:
    Impl& impl_;
    StoredAttribute data_;
};

// Removing from the front only raises a counter, so the live attributes are those from Gone() to
// the end of the list. With ten entries and three gone, Count gives 7 and position 1 reads entry
// 3. Counter and name counts are kept in the Impl under the set's name, so separate objects for
// the same set agree.
class StandInDefinitionAttributeSet : public DefinitionAttributeSet {
public:
    StandInDefinitionAttributeSet(Impl& impl, std::string name) : impl_(impl), name_(std::move(name)) {}
    int Count() override {
        impl_.Tick("DefinitionAttributeSet.Count");
        return static_cast<int>(List().size() - Gone());
    }
    Ref<DefinitionAttribute> Item(int position) override {
        impl_.Tick("DefinitionAttributeSet.Item");
        auto& list = List();
        // The limit is the live count, not the list's size, since the entries at the front may
        // already be gone.
        if (position < 1 || position > static_cast<int>(list.size() - Gone())) BadIndex();
        return std::make_shared<StandInDefinitionAttribute>(impl_, list[Gone() + static_cast<std::size_t>(position - 1)]);
    }
    // Removes the first attribute of the name. A name the set holds once is
    // looked for from the back, where a set is emptied from.
    void Remove(const std::string& name) override {
        impl_.Tick("DefinitionAttributeSet.Remove");
        auto& list = List();
        std::size_t& gone = Gone();
        // The names are counted at the first removal from this set and kept for later ones; made
        // is true only on that first time.
        auto [names, made] = impl_.definitionSetNames.try_emplace(name_);
        base::NameMap<int>& counts = names->second;
        if (made) {
            counts.reserve(list.size() - gone);
            // Starts at gone so that attributes already removed do not enter the counts.
            for (std::size_t at = gone; at < list.size(); ++at) ++counts[list[at].name];
        }
        const auto held = counts.find(name);
        // A name whose attributes have all been removed stays in the map with a count of zero, so
        // both tests are needed. Past this point a live attribute of the name surely exists, which
        // lets the forward search below run without a bound.
        if (held == counts.end() || held->second == 0) return;
        int* const count = &held.value();
        std::size_t at = gone;
        if (*count == 1) {
            // The comparison uses the value before the decrement, so the last entry examined is
            // the one at gone itself. With a count of one, the first match from the back is also
            // the first from the front.
            for (at = list.size(); at-- > gone;)
                if (list[at].name == name) break;
        } else {
            while (list[at].name != name) ++at;
        }
        // The front entry is dropped by moving the mark, which shifts nothing; any other is
        // erased, and the entries after it move up.
        if (at == gone) ++gone;
        else list.erase(list.begin() + static_cast<std::ptrdiff_t>(at));
        // Must follow each removal, or a later call would trust a count that is too high and
        // search for an attribute that is not there.
        --*count;
    }
    std::vector<Ref<DefinitionAttribute>> Enumerate() override {
        impl_.Tick("DefinitionAttributeSet._NewEnum");
        const auto& list = List();
        std::vector<Ref<DefinitionAttribute>> items;
        items.reserve(list.size() - Gone());
        for (std::size_t at = Gone(); at < list.size(); ++at)
            items.push_back(std::make_shared<StandInDefinitionAttribute>(impl_, list[at]));
        return items;
    }

private:
    // Finds the list by name at each call instead of keeping a reference, and fails if the
    // definition has no set of that name.
    std::vector<StoredAttribute>& List() {
        for (auto& [setName, list] : impl_.Definition().attributeSets)
            if (setName == name_) return list;
        HostFail(base::kEFail, "No attribute set named " + name_);
    }
    // The first use for a name creates its counter at zero, which means nothing is gone yet.
    std::size_t& Gone() { return impl_.definitionSetsGone[name_]; }

    Impl& impl_;
    std::string name_;
};

class StandInDefinitionAttributeSets : public DefinitionAttributeSets {
public:
    explicit StandInDefinitionAttributeSets(Impl& impl) : impl_(impl) {}
    // Checks that the set exists before handing out an object, so an unknown name fails here and
    // not at the object's first use.
    Ref<DefinitionAttributeSet> Item(const std::string& name) override {
        impl_.Tick("DefinitionAttributeSets.Item");
        for (const auto& [setName, list] : impl_.Definition().attributeSets)
            if (setName == name) return std::make_shared<StandInDefinitionAttributeSet>(impl_, name);
        HostFail(base::kEFail, "No attribute set named " + name);
    }

private:
    Impl& impl_;
};

}  // namespace

// Makes the stored lists match what callers see by erasing the entries counted as gone, in one
// step per set. The name counts need no change, since they cover live attributes only.
void Impl::SettleDefinitionSets() {
    if (doc.symbolDefinition)
        for (auto& [setName, list] : doc.symbolDefinition->attributeSets) {
            const auto gone = definitionSetsGone.find(setName);
            if (gone != definitionSetsGone.end())
                list.erase(list.begin(), list.begin() + static_cast<std::ptrdiff_t>(gone->second));
        }
    // The counters must go back to zero along with the erasing. With five entries and two gone,
    // three remain; a counter still at 2 would hide two of those.
    definitionSetsGone.clear();
}

Ref<AttributeSet> MakeAttributeSet(Impl& impl) { return std::make_shared<StandInAttributeSet>(impl); }

Ref<DefinitionAttributeSets> MakeDefinitionAttributeSets(Impl& impl) {
    return std::make_shared<StandInDefinitionAttributeSets>(impl);
}

void Impl::LoadAttributes(std::vector<StoredAttribute> loaded) {
    // Room for the session to write every attribute back twice, or once with
    // as many again from the definition's sets, without moving them.
    attributes.reserve(4 * loaded.size() + 64);
    // Has to run before any removal: the live count is then taken from the size, which would
    // include removed entries.
    for (StoredAttribute& a : loaded) attributes.push_back({std::move(a)});
    liveAttributes = static_cast<int>(attributes.size());
}

// Copies the remaining attributes in their order, leaving the store and its places untouched.
std::vector<StoredAttribute> Impl::LiveAttributes() const {
    std::vector<StoredAttribute> live;
    live.reserve(static_cast<std::size_t>(liveAttributes));
    for (const AttributeEntry& entry : attributes)
        if (!entry.removed) live.push_back(entry.data);
    return live;
}

// The position must already be checked against liveAttributes.
std::size_t Impl::AttributeAt(int position) {
    // The table of live places is rebuilt only if something was added or removed since it was
    // made, so a run of reads by position pays for one pass. Any new code that changes the store
    // has to raise attributesVersion too, or positions would lead to the wrong places.
    if (placesVersion_ != attributesVersion) {
        attributePlaces_.clear();
        for (std::size_t place = 0; place < attributes.size(); ++place)
            if (!attributes[place].removed) attributePlaces_.push_back(place);
        placesVersion_ = attributesVersion;
    }
    return attributePlaces_[static_cast<std::size_t>(position - 1)];
}

// The places added since the names were last counted are counted first:
// a session that only adds at its end never counts them.
void Impl::RemoveFirstAttributeNamed(const std::string& name) {
    if (attributeNames_.empty()) attributeNames_.reserve(attributes.size());
    // Places below namedUpTo_ have been entered in the name counts, those from it on have not.
    // Each call carries on from there, so an entry is counted once at most.
    for (; namedUpTo_ < attributes.size(); ++namedUpTo_) {
        // An entry removed before it was counted is never entered, which matches RemoveAttribute
        // leaving the counts alone for such a place.
        if (attributes[namedUpTo_].removed) continue;
        Named& named = attributeNames_[attributes[namedUpTo_].data.name];
        // first is the lowest live place of the name. It is set whenever the count rises from
        // zero, so a name emptied and later added again gets its new place.
        if (named.count++ == 0) named.first = namedUpTo_;
    }
    const auto named = attributeNames_.find(name);
    // Unknown names and names with a count of zero change nothing. The entry just found is handed
    // on to save a second lookup.
    if (named != attributeNames_.end() && named->second.count > 0) RemoveAttribute(named->second.first, named.value());
}

// Gives the new entry's place, which is always the last. The name is not counted here; that waits
// for the next removal by name.
std::size_t Impl::AddAttribute(const std::string& name, const command::Variant& value) {
    attributes.push_back({{name, value}});
    ++liveAttributes;
    ++attributesVersion;
    return attributes.size() - 1;
}

void Impl::RemoveAttribute(std::size_t place) {
    // A second removal of the same place must do nothing, or the live count and the name's count
    // would drop twice.
    if (attributes[place].removed) return;
    if (place >= namedUpTo_) {  // not counted yet
        attributes[place].removed = true;
        --liveAttributes;
        ++attributesVersion;
        return;
    }
    // A live place below namedUpTo_ was counted, so its name is sure to be in the map and the
    // result of find can be used unchecked.
    RemoveAttribute(place, attributeNames_.find(attributes[place].data.name).value());
}

void Impl::RemoveAttribute(std::size_t place, Named& named) {
    AttributeEntry& entry = attributes[place];
    entry.removed = true;
    --liveAttributes;
    ++attributesVersion;
    // Only a name held more than once has a next place to find, and one
    // counted has it among the places counted.
    if (--named.count > 0 && named.first == place) {
        // If x stands at places 2, 5 and 9, removing 2 leaves a count of 2 and moves first to 5.
        // Removing 5 instead leaves first at 2, and no search is made.
        std::size_t next = place + 1;
        while (attributes[next].removed || attributes[next].data.name != entry.data.name) ++next;
        named.first = next;
    }
}

}  // namespace host
