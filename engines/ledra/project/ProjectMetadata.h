#pragma once

#include "engines/ledra/xml/XmlNode.h"

#include "qvtl/QvID.h"

#include <functional>
#include <map>

namespace kesp::ledra {

/// Small values that the editor keeps with a project, each under an owner's identifier
/// and a number (for example the last open timeline under the project's own identifier,
/// keys 11000 and 11001). A value has one type: integer, identifier, boolean or float; asking
/// for another type answers as if the value were absent.
///
///   <ProjectMetadata> <Entry> <Owner/> <Key/> then <Integer/>, <QvID/>, <Boolean/> or <Float/>
///   </Entry>... </ProjectMetadata>    (entries ordered by owner, then key)
class ProjectMetadata {
public:
    bool HasIntegerValue(const qvtl::QvID& owner, int key) const;
    /// 0 when absent.
    int IntegerValue(const qvtl::QvID& owner, int key) const;
    void SetIntegerValue(const qvtl::QvID& owner, int key, int value);
    /// The value, after storing `defaultValue` when there was none.
    int GetOrSetIntegerValue(const qvtl::QvID& owner, int key, int defaultValue);

    bool HasQvIDValue(const qvtl::QvID& owner, int key) const;
    /// The null identifier when absent.
    qvtl::QvID QvIDValue(const qvtl::QvID& owner, int key) const;
    void SetQvIDValue(const qvtl::QvID& owner, int key, const qvtl::QvID& value);
    qvtl::QvID GetOrSetQvIDValue(const qvtl::QvID& owner, int key, const qvtl::QvID& defaultValue);

    bool HasBooleanValue(const qvtl::QvID& owner, int key) const;
    /// False when absent.
    bool BooleanValue(const qvtl::QvID& owner, int key) const;
    void SetBooleanValue(const qvtl::QvID& owner, int key, bool value);
    bool GetOrSetBooleanValue(const qvtl::QvID& owner, int key, bool defaultValue);

    bool HasFloatValue(const qvtl::QvID& owner, int key) const;
    /// 0 when absent.
    float FloatValue(const qvtl::QvID& owner, int key) const;
    void SetFloatValue(const qvtl::QvID& owner, int key, float value);

    bool Remove(const qvtl::QvID& owner, int key);
    /// Removes every value of the owner.
    void RemoveOwner(const qvtl::QvID& owner);
    std::size_t Count() const { return m_values.size(); }
    void Clear() { m_values.clear(); }

    /// Replaces every owner and identifier value that `map` changes (copies with fresh identifiers).
    void RemapIdentifiers(const std::function<qvtl::QvID(const qvtl::QvID&)>& map);

    XmlNode Serialize(XmlNode& parent) const;
    /// Throws `XmlParseException` for an entry without owner, key or value, or with a value that
    /// does not read as its type.
    static ProjectMetadata CreateFromXml(const XmlNode& element);

    bool operator==(const ProjectMetadata& other) const;

private:
    enum ValueType { Integer, Identifier, Boolean, Float };
    struct Value {
        ValueType type = Integer;
        int integer = 0;
        float real = 0.0f;
        qvtl::QvID id = qvtl::QvID::Null();
        bool operator==(const Value& other) const;
    };
    struct Key {
        qvtl::QvID owner;
        int key;
        bool operator<(const Key& other) const;
    };

    const Value* Find(const qvtl::QvID& owner, int key, ValueType type) const;
    /// The entry of the owner's key, emptied and given the type: a set replaces any earlier value.
    Value& Stored(const qvtl::QvID& owner, int key, ValueType type);

    std::map<Key, Value> m_values;
};

} // namespace kesp::ledra
