// The document's attribute set and the symbol definition's named sets.
#include "host/StandInObjects.h"

namespace host {

using namespace command;

namespace {

using Impl = StandIn::Impl;

// Reads its attribute as it stands in the document; once the attribute is
// removed it keeps answering with what it last was (a removed attribute's
// slot keeps its data).
class StandInAttribute : public Attribute {
public:
    StandInAttribute(Impl& impl, std::size_t slot) : impl_(impl), slot_(slot) {}
    std::string Name() override {
        impl_.Tick("Attribute.Name");
        return impl_.attributes.NameOf(slot_);
    }
    Variant Value() override {
        impl_.Tick("Attribute.Value");
        return impl_.attributes.ValueOf(slot_);
    }
    int ValueType() override {
        impl_.Tick("Attribute.ValueType");
        return impl_.attributes.TypeOf(slot_);
    }

private:

    Impl& impl_;
    std::size_t slot_;
};

class StandInAttributeSet : public AttributeSet {
public:
    explicit StandInAttributeSet(Impl& impl) : impl_(impl) {}
    int Count() override {
        impl_.Tick("AttributeSet.Count");
        return Table().Count();
    }
    Ref<Attribute> Item(int position) override {
        impl_.Tick("AttributeSet.Item");
        AttributeTable& table = Table();
        if (position < 1 || position > table.Count()) BadIndex();
        return At(table.SlotAt(position));
    }
    Ref<Attribute> Add(const std::string& name, const Variant& value) override {
        impl_.Tick("AttributeSet.Add");
        const std::size_t slot = Table().Add(name, value);
        // The objects Add returns come from blocks, a few hundred to an
        // allocation: a session adds thousands and mostly drops them at once.
        if (!added_ || added_->size() == added_->capacity()) {
            added_ = std::make_shared<std::vector<StandInAttribute>>();
            added_->reserve(kAddedBlock);
        }
        added_->emplace_back(impl_, slot);
        return Ref<Attribute>(added_, &added_->back());
    }
    void Remove(const std::string& name) override {
        impl_.Tick("AttributeSet.Remove");
        AttributeTable& table = Table();
        if (const auto slot = table.FirstNamed(name)) table.Remove(*slot);
    }
    void RemoveAt(int position) override {
        impl_.Tick("AttributeSet.Remove");
        AttributeTable& table = Table();
        if (position < 1 || position > table.Count()) BadIndex();
        table.Remove(table.SlotAt(position));
    }
    void AttachDocument(const Ref<HostDocument>& document) override {
        impl_.Tick("AttributeSet.AttachDocument");
        if (!document) HostFail(base::kObjectNotSet, "Object variable not set");
        if (document != impl_.document) HostFail(base::kInvalidProcedureCall, "Not a document of this host");
        attached_ = true;
    }
    std::vector<Ref<Attribute>> Enumerate() override {
        impl_.Tick("AttributeSet._NewEnum");
        AttributeTable& table = Table();
        // One allocation for all the items: each shares the block it lies in.
        const auto block = std::make_shared<std::vector<StandInAttribute>>();
        block->reserve(static_cast<std::size_t>(table.Count()));
        for (std::size_t slot = 0; slot < table.Slots(); ++slot)
            if (table.IsLive(slot)) block->emplace_back(impl_, slot);
        std::vector<Ref<Attribute>> items;
        items.reserve(block->size());
        for (StandInAttribute& attribute : *block) items.emplace_back(block, &attribute);
        return items;
    }

private:
    AttributeTable& Table() {
        if (!attached_) HostFail(base::kObjectNotSet, "The attribute set is not attached to a document");
        return impl_.attributes;
    }
    Ref<Attribute> At(std::size_t slot) { return std::make_shared<StandInAttribute>(impl_, slot); }

    static constexpr std::size_t kAddedBlock = 256;

    Impl& impl_;
    bool attached_ = false;
    std::shared_ptr<std::vector<StandInAttribute>> added_;  // the block Add hands out from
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

class StandInDefinitionAttributeSet : public DefinitionAttributeSet {
public:
    StandInDefinitionAttributeSet(Impl& impl, std::string name) : impl_(impl), name_(std::move(name)) {}
    int Count() override {
        impl_.Tick("DefinitionAttributeSet.Count");
        return static_cast<int>(List().size());
    }
    Ref<DefinitionAttribute> Item(int position) override {
        impl_.Tick("DefinitionAttributeSet.Item");
        auto& list = List();
        if (position < 1 || position > static_cast<int>(list.size())) BadIndex();
        return std::make_shared<StandInDefinitionAttribute>(impl_, list[static_cast<std::size_t>(position - 1)]);
    }
    // Removes the first attribute of the name. A name the set holds once is
    // looked for from the back, where a set is emptied from.
    void Remove(const std::string& name) override {
        impl_.Tick("DefinitionAttributeSet.Remove");
        auto& list = List();
        if (!counts_) {
            auto [names, made] = impl_.definitionSetNames.try_emplace(name_);
            if (made) {
                names->second.reserve(list.size());
                for (const auto& a : list) ++names->second[a.name];
            }
            counts_ = &names->second;
        }
        // The names were counted in list order; the entry before the last
        // one asked for is where emptying from the back looks next.
        const std::size_t number = counts_->number_of(name, near_);
        if (number == base::FlatStringMap<int>::npos) return;
        near_ = number - 1;
        int* const count = &counts_->value_at(number);
        if (*count == 0) return;
        std::size_t at = 0;
        if (*count == 1) {
            for (at = list.size(); at-- > 0;)
                if (list[at].name == name) break;
        } else {
            while (list[at].name != name) ++at;
        }
        list.erase(list.begin() + static_cast<std::ptrdiff_t>(at));
        --*count;
    }
    std::vector<Ref<DefinitionAttribute>> Enumerate() override {
        impl_.Tick("DefinitionAttributeSet._NewEnum");
        const auto& list = List();
        const auto block = std::make_shared<std::vector<StandInDefinitionAttribute>>();
        block->reserve(list.size());
        for (const auto& a : list) block->emplace_back(impl_, a);
        std::vector<Ref<DefinitionAttribute>> items;
        items.reserve(block->size());
        for (StandInDefinitionAttribute& attribute : *block) items.emplace_back(block, &attribute);
        return items;
    }

private:
    std::vector<StoredAttribute>& List() {
        for (auto& [setName, list] : impl_.Definition().attributeSets)
            if (setName == name_) return list;
        HostFail(base::kEFail, "No attribute set named " + name_);
    }

    Impl& impl_;
    std::string name_;
    base::FlatStringMap<int>* counts_ = nullptr;  // the set's in definitionSetNames, which never moves
    std::size_t near_ = base::FlatStringMap<int>::npos;
};

class StandInDefinitionAttributeSets : public DefinitionAttributeSets {
public:
    explicit StandInDefinitionAttributeSets(Impl& impl) : impl_(impl) {}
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

Ref<AttributeSet> MakeAttributeSet(Impl& impl) { return std::make_shared<StandInAttributeSet>(impl); }

Ref<DefinitionAttributeSets> MakeDefinitionAttributeSets(Impl& impl) {
    return std::make_shared<StandInDefinitionAttributeSets>(impl);
}

void AttributeTable::Load(std::vector<StoredAttribute> attributes) {
    *this = AttributeTable();
    // Room for the session to write every attribute back twice, or once
    // with as many again from the definition's sets, without moving the
    // table: a session typically removes and adds them all. Room not used
    // is never touched.
    const std::size_t room = 4 * attributes.size() + 64;
    slots_.reserve(room);
    liveMarks_.reserve(room);
    nextNamed_.reserve(room);
    tree_.Reserve(room);
    byName_.reserve(attributes.size());
    byName_.reserve_entries(room);
    for (auto& a : attributes)
        Place(byName_.try_emplace_number(a.name, Named{kNoSlot, kNoSlot}).first, a.value, std::move(a.text));
}

std::vector<StoredAttribute> AttributeTable::Live() const {
    std::vector<StoredAttribute> live;
    live.reserve(static_cast<std::size_t>(live_));
    for (std::size_t slot = 0; slot < Slots(); ++slot) {
        if (!IsLive(slot)) continue;
        const std::uint32_t fileText = slots_[slot].fileText;
        live.push_back({NameOf(slot), ValueOf(slot), fileText == kNoText ? std::string() : texts_[fileText]});
    }
    return live;
}

command::Variant AttributeTable::ValueOf(std::size_t slot) const {
    const Slot& at = slots_[slot];
    return {at.vt, at.i, at.d, at.valueText == kNoText ? std::string() : texts_[at.valueText]};
}

int AttributeTable::LiveUpTo(std::size_t slots) const { return tree_.LiveUpTo(slots); }

std::size_t AttributeTable::SlotAt(int position) const { return tree_.SlotAt(position); }

std::optional<std::size_t> AttributeTable::FirstNamed(const std::string& name) {
    const std::size_t number = byName_.number_of(name, near_);
    if (number == base::FlatStringMap<Named>::npos) return std::nullopt;
    near_ = number + 1;
    std::size_t& first = byName_.value_at(number).first;
    while (first != kNoSlot && !IsLive(first)) first = nextNamed_[first];
    if (first == kNoSlot) return std::nullopt;
    return first;
}

std::size_t AttributeTable::Add(const std::string& name, const command::Variant& value) {
    const std::size_t number = byName_.try_emplace_number(name, Named{kNoSlot, kNoSlot}, near_).first;
    near_ = number + 1;
    return Place(number, value, {});
}

std::uint32_t AttributeTable::KeepText(std::string text) {
    if (text.empty()) return kNoText;
    texts_.push_back(std::move(text));
    return static_cast<std::uint32_t>(texts_.size() - 1);
}

// The next slot, chained to its name's.
std::size_t AttributeTable::Place(std::size_t number, const command::Variant& value, std::string fileText) {
    const std::size_t slot = Slots();
    tree_.Append();
    Named& named = byName_.value_at(number);
    if (named.first == kNoSlot) named.first = slot;
    else nextNamed_[named.last] = slot;
    named.last = slot;
    nextNamed_.push_back(kNoSlot);
    slots_.push_back({static_cast<std::uint32_t>(number), KeepText(value.s), KeepText(std::move(fileText)), value.vt,
                      value.i, value.d});
    liveMarks_.push_back(true);
    ++live_;
    return slot;
}

void AttributeTable::Remove(std::size_t slot) {
    if (!IsLive(slot)) return;
    liveMarks_[slot] = false;
    tree_.Kill(slot);
    --live_;
}

}  // namespace host
