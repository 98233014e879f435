/*
 * Keeps small typed values in one ordered map, keyed by owner identifier and integer key, and
 * converts them to and from XML. A key holds one value of one type: the setters go through a
 * helper that resets the slot and tags it, and the getters through a lookup that treats a value of
 * another type as absent. Booleans share the integer field, so only the tag tells the two apart.
 * The map's order decides the order of the written entries and lets two sets be compared in step.
 */
#include "engines/ledra/project/ProjectMetadata.h"

#include "engines/ledra/xml/XmlHelper.h"
#include "engines/ledra/xml/XmlParseException.h"

#include <cmath>
#include <cstring>
#include <limits>

namespace kesp::ledra {

namespace {

/// A finite number that a float holds (a larger one would read back as infinity).
float ReadFloat(const XmlNode& element)
{
    const double value = XmlHelper::ToDouble(element);
    // Tested while still a double, because converting a value outside float's range is undefined.
    // 1e39 is rejected here; 1e-50 passes and becomes 0.
    if (std::fabs(value) > static_cast<double>(std::numeric_limits<float>::max()))
        XmlHelper::ThrowInvalidValue(element);
    return static_cast<float>(value);
}

} // namespace

bool ProjectMetadata::Key::operator<(const Key& other) const
{
    // Byte order has no meaning beyond being consistent, which is what the map needs. It relies on
    // equal identifiers having equal bytes. Owner is compared first, so one owner's entries lie
    // next to each other.
    const int order = std::memcmp(&owner, &other.owner, sizeof(qvtl::QvID));
    return order != 0 ? order < 0 : key < other.key;
}

bool ProjectMetadata::Value::operator==(const Value& other) const
{
    if (type != other.type)
        return false;
    // Only the field that the type selects is compared; the default case serves both Integer and
    // Boolean.
    switch (type) {
    case Identifier: return id == other.id;
    case Float: return real == other.real;
    default: return integer == other.integer;
    }
}

const ProjectMetadata::Value* ProjectMetadata::Find(const qvtl::QvID& owner, int key, ValueType type) const
{
    // The result points into the map and is valid until that entry is erased or the values are
    // replaced as a whole.
    const auto found = m_values.find(Key{owner, key});
    return found != m_values.end() && found->second.type == type ? &found->second : nullptr;
}

ProjectMetadata::Value& ProjectMetadata::Stored(const qvtl::QvID& owner, int key, ValueType type)
{
    // Creates the entry if it is missing and clears it otherwise, so nothing of an earlier type
    // survives. Callers must then fill the field that matches the type.
    Value& stored = m_values[Key{owner, key}];
    stored = Value();
    stored.type = type;
    return stored;
}

bool ProjectMetadata::HasIntegerValue(const qvtl::QvID& owner, int key) const
{
    return Find(owner, key, Integer) != nullptr;
}

int ProjectMetadata::IntegerValue(const qvtl::QvID& owner, int key) const
{
    const Value* value = Find(owner, key, Integer);
    // A stored 0 and a missing value look alike here; HasIntegerValue tells them apart.
    return value ? value->integer : 0;
}

void ProjectMetadata::SetIntegerValue(const qvtl::QvID& owner, int key, int value)
{
    Value& stored = Stored(owner, key, Integer);
    stored.integer = value;
}

int ProjectMetadata::GetOrSetIntegerValue(const qvtl::QvID& owner, int key, int defaultValue)
{
    // A value of another type counts as missing and is overwritten. With Boolean true under the
    // key, a default of 5 stores Integer 5, and BooleanValue then returns false.
    if (const Value* value = Find(owner, key, Integer))
        return value->integer;
    SetIntegerValue(owner, key, defaultValue);
    return defaultValue;
}

bool ProjectMetadata::HasQvIDValue(const qvtl::QvID& owner, int key) const
{
    return Find(owner, key, Identifier) != nullptr;
}

qvtl::QvID ProjectMetadata::QvIDValue(const qvtl::QvID& owner, int key) const
{
    const Value* value = Find(owner, key, Identifier);
    return value ? value->id : qvtl::QvID::Null();
}

void ProjectMetadata::SetQvIDValue(const qvtl::QvID& owner, int key, const qvtl::QvID& value)
{
    Value& stored = Stored(owner, key, Identifier);
    stored.id = value;
}

qvtl::QvID ProjectMetadata::GetOrSetQvIDValue(const qvtl::QvID& owner, int key, const qvtl::QvID& defaultValue)
{
    if (const Value* value = Find(owner, key, Identifier))
        return value->id;
    SetQvIDValue(owner, key, defaultValue);
    return defaultValue;
}

bool ProjectMetadata::HasBooleanValue(const qvtl::QvID& owner, int key) const
{
    return Find(owner, key, Boolean) != nullptr;
}

bool ProjectMetadata::BooleanValue(const qvtl::QvID& owner, int key) const
{
    const Value* value = Find(owner, key, Boolean);
    return value && value->integer != 0;
}

void ProjectMetadata::SetBooleanValue(const qvtl::QvID& owner, int key, bool value)
{
    Value& stored = Stored(owner, key, Boolean);
    stored.integer = value ? 1 : 0;
}

bool ProjectMetadata::GetOrSetBooleanValue(const qvtl::QvID& owner, int key, bool defaultValue)
{
    if (const Value* value = Find(owner, key, Boolean))
        return value->integer != 0;
    SetBooleanValue(owner, key, defaultValue);
    return defaultValue;
}

bool ProjectMetadata::HasFloatValue(const qvtl::QvID& owner, int key) const
{
    return Find(owner, key, Float) != nullptr;
}

float ProjectMetadata::FloatValue(const qvtl::QvID& owner, int key) const
{
    const Value* value = Find(owner, key, Float);
    return value ? value->real : 0.0f;
}

void ProjectMetadata::SetFloatValue(const qvtl::QvID& owner, int key, float value)
{
    Value& stored = Stored(owner, key, Float);
    stored.real = value;
}

// Unlike the getters, this ignores the type: whatever is stored under the key goes.
bool ProjectMetadata::Remove(const qvtl::QvID& owner, int key) { return m_values.erase(Key{owner, key}) > 0; }

void ProjectMetadata::RemoveOwner(const qvtl::QvID& owner)
{
    for (auto it = m_values.begin(); it != m_values.end();) {
        // Erasing invalidates the iterator, so the loop continues from the one that erase returns.
        if (it->first.owner == owner)
            it = m_values.erase(it);
        else
            ++it;
    }
}

void ProjectMetadata::RemapIdentifiers(const std::function<qvtl::QvID(const qvtl::QvID&)>& map)
{
    // Built aside because map keys are const and a new owner changes the sort position. If `map`
    // throws, the current values are untouched.
    std::map<Key, Value> remapped;
    for (const auto& [key, value] : m_values) {
        Value copy = value;
        if (copy.type == Identifier)
            copy.id = map(copy.id);
        // `map` is called for every entry's owner and for every identifier value, so it must
        // accept any of them and answer consistently. If two owners map to one and share a key,
        // the later entry in the old order wins.
        remapped[Key{map(key.owner), key.key}] = copy;
    }
    m_values.swap(remapped);
}

XmlNode ProjectMetadata::Serialize(XmlNode& parent) const
{
    XmlNode element = parent.AppendElementNode(QStringLiteral("ProjectMetadata"));
    for (const auto& [key, value] : m_values) {
        XmlNode entry = element.AppendElementNode(QStringLiteral("Entry"));
        XmlHelper::Append(entry, QStringLiteral("Owner"), key.owner);
        XmlHelper::Append(entry, QStringLiteral("Key"), key.key);
        // The child element's name records the type, and CreateFromXml chooses the setter by it; a
        // new type needs a case in both places.
        switch (value.type) {
        case Integer: XmlHelper::Append(entry, QStringLiteral("Integer"), value.integer); break;
        case Identifier: XmlHelper::Append(entry, QStringLiteral("QvID"), value.id); break;
        case Boolean: XmlHelper::Append(entry, QStringLiteral("Boolean"), value.integer != 0); break;
        case Float: XmlHelper::Append(entry, QStringLiteral("Float"), static_cast<double>(value.real)); break;
        }
    }
    return element;
}

ProjectMetadata ProjectMetadata::CreateFromXml(const XmlNode& element)
{
    XmlHelper::ExpectNodeName(element, QStringLiteral("ProjectMetadata"));
    ProjectMetadata metadata;
    for (XmlNode entry = element.ChildNode(QStringLiteral("Entry")); !entry.IsNull();
         entry = entry.NextSiblingNode(QStringLiteral("Entry"))) {
        const qvtl::QvID owner = XmlHelper::ReadQvID(entry, QStringLiteral("Owner"));
        const int key = XmlHelper::ReadInt(entry, QStringLiteral("Key"));
        // The first name found in this order decides, and further value elements in the entry are
        // ignored. When two entries have the same owner and key, the later one replaces the
        // earlier, whatever their types.
        if (const XmlNode integer = entry.ChildNode(QStringLiteral("Integer")); !integer.IsNull())
            metadata.SetIntegerValue(owner, key, XmlHelper::ToInt(integer));
        else if (const XmlNode id = entry.ChildNode(QStringLiteral("QvID")); !id.IsNull())
            metadata.SetQvIDValue(owner, key, XmlHelper::ToQvID(id));
        else if (const XmlNode boolean = entry.ChildNode(QStringLiteral("Boolean")); !boolean.IsNull())
            metadata.SetBooleanValue(owner, key, XmlHelper::ToBool(boolean));
        else if (const XmlNode real = entry.ChildNode(QStringLiteral("Float")); !real.IsNull())
            metadata.SetFloatValue(owner, key, ReadFloat(real));
        else
            throw XmlParseException(XmlParseException::MissingElement, "Expected: Integer, QvID, Boolean or Float");
    }
    return metadata;
}

bool ProjectMetadata::operator==(const ProjectMetadata& other) const
{
    if (m_values.size() != other.m_values.size())
        return false;
    auto a = m_values.begin();
    auto b = other.m_values.begin();
    // Equal sizes keep `b` from running past its end, and as both maps sort alike, equal contents
    // meet at the same step.
    for (; a != m_values.end(); ++a, ++b) {
        if (a->first.owner != b->first.owner || a->first.key != b->first.key || !(a->second == b->second))
            return false;
    }
    return true;
}

} // namespace kesp::ledra
