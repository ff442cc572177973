// The document's attribute set and the symbol definition's named sets.
#include "host/StandInObjects.h"

namespace host {

using namespace command;

namespace {

using Impl = StandIn::Impl;

// Reads its attribute as it stands in the document; once the attribute is
// removed it keeps answering with what it last was.
class StandInAttribute : public Attribute {
public:
    StandInAttribute(Impl& impl, std::uint64_t key, StoredAttribute data, std::size_t position)
        : impl_(impl), key_(key), data_(std::move(data)), hint_(position) {}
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
    const StoredAttribute& Data() {
        impl_.SyncKeys();
        const auto& keys = impl_.attributeKeys;
        // Where it was last is where it almost always still is; a scan only
        // after others before it were removed.
        if (hint_ >= keys.size() || keys[hint_] != key_) {
            hint_ = keys.size();
            for (std::size_t i = 0; i < keys.size(); ++i)
                if (keys[i] == key_) hint_ = i;
        }
        if (hint_ < keys.size()) data_ = impl_.doc.attributes[hint_];
        return data_;
    }

    Impl& impl_;
    std::uint64_t key_;
    StoredAttribute data_;
    std::size_t hint_;
};

class StandInAttributeSet : public AttributeSet {
public:
    explicit StandInAttributeSet(Impl& impl) : impl_(impl) {}
    int Count() override {
        impl_.Tick("AttributeSet.Count");
        return static_cast<int>(List().size());
    }
    Ref<Attribute> Item(int position) override {
        impl_.Tick("AttributeSet.Item");
        auto& list = List();
        if (position < 1 || position > static_cast<int>(list.size())) BadIndex();
        return At(static_cast<std::size_t>(position - 1));
    }
    Ref<Attribute> Add(const std::string& name, const Variant& value) override {
        impl_.Tick("AttributeSet.Add");
        auto& list = List();
        list.push_back({name, value});
        impl_.attributeKeys.push_back(impl_.NewKey());
        return At(list.size() - 1);
    }
    void Remove(const std::string& name) override {
        impl_.Tick("AttributeSet.Remove");
        auto& list = List();
        for (std::size_t i = 0; i < list.size(); ++i)
            if (list[i].name == name) return Erase(i);
    }
    void RemoveAt(int position) override {
        impl_.Tick("AttributeSet.Remove");
        auto& list = List();
        if (position < 1 || position > static_cast<int>(list.size())) BadIndex();
        Erase(static_cast<std::size_t>(position - 1));
    }
    void AttachDocument(const Ref<HostDocument>& document) override {
        impl_.Tick("AttributeSet.AttachDocument");
        if (!document) HostFail(base::kObjectNotSet, "Object variable not set");
        if (document != impl_.document) HostFail(base::kInvalidProcedureCall, "Not a document of this host");
        attached_ = true;
    }
    std::vector<Ref<Attribute>> Enumerate() override {
        impl_.Tick("AttributeSet._NewEnum");
        std::vector<Ref<Attribute>> items;
        for (std::size_t i = 0; i < List().size(); ++i) items.push_back(At(i));
        return items;
    }

private:
    std::vector<StoredAttribute>& List() {
        if (!attached_) HostFail(base::kObjectNotSet, "The attribute set is not attached to a document");
        impl_.SyncKeys();
        return impl_.doc.attributes;
    }
    Ref<Attribute> At(std::size_t i) {
        return std::make_shared<StandInAttribute>(impl_, impl_.attributeKeys[i], impl_.doc.attributes[i], i);
    }
    void Erase(std::size_t i) {
        impl_.doc.attributes.erase(impl_.doc.attributes.begin() + static_cast<std::ptrdiff_t>(i));
        impl_.attributeKeys.erase(impl_.attributeKeys.begin() + static_cast<std::ptrdiff_t>(i));
    }

    Impl& impl_;
    bool attached_ = false;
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
    void Remove(const std::string& name) override {
        impl_.Tick("DefinitionAttributeSet.Remove");
        auto& list = List();
        for (auto it = list.begin(); it != list.end(); ++it)
            if (it->name == name) {
                list.erase(it);
                return;
            }
    }
    std::vector<Ref<DefinitionAttribute>> Enumerate() override {
        impl_.Tick("DefinitionAttributeSet._NewEnum");
        std::vector<Ref<DefinitionAttribute>> items;
        for (const auto& a : List()) items.push_back(std::make_shared<StandInDefinitionAttribute>(impl_, a));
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

}  // namespace host
