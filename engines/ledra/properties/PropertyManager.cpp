#include "engines/ledra/properties/PropertyManager.h"
#include "engines/ledra/properties/PropertySetRevision.h"

#include "engines/ledra/properties/KeyFrameHelper.h"
#include "engines/ledra/properties/PropertyValueXml.h"
#include "engines/ledra/xml/NumberText.h"
#include "engines/ledra/xml/XmlDocument.h"
#include "engines/ledra/xml/XmlName.h"
#include "engines/ledra/xml/XmlSink.h"
#include "engines/ledra/xml/XmlText.h"

#include <QStringList>

#include <algorithm>
#include <array>
#include <atomic>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>
#include <new>
#include <stdexcept>

namespace kesp::ledra {

namespace {

std::atomic<std::uint64_t> g_propertySetRevision{1};
std::atomic<std::uint64_t> g_propertyEditRevision{1};

/// The hash of a key for the index: its bytes eight at a time, each word mixed in with a
/// multiply and a shift, the last few bytes as one more word. Keys are short names, for which
/// the general string hash (a call into the standard library) costs more. Only this file's
/// index uses it, and only in memory.
std::size_t KeyHash(std::string_view key)
{
    const char* p = key.data();
    std::size_t left = key.size();
    std::uint64_t hash = 0x9E3779B97F4A7C15ull ^ left;
    std::uint64_t word = 0;
    for (; left >= 8; p += 8, left -= 8) {
        std::memcpy(&word, p, 8);
        hash = (hash ^ word) * 0xBF58476D1CE4E5B9ull;
        hash ^= hash >> 31;
    }
    word = 0;
    for (std::size_t i = 0; i < left; ++i)
        word |= static_cast<std::uint64_t>(static_cast<unsigned char>(p[i])) << (8 * i);
    hash = (hash ^ word) * 0x94D049BB133111EBull;
    hash ^= hash >> 29;
    return static_cast<std::size_t>(hash);
}

const QString kManagerTag = QStringLiteral("PropertyManager");
const QString kPropertyTag = QStringLiteral("Property");

[[noreturn]] void UnknownProperty(std::string_view key)
{
    throw std::invalid_argument("Unknown property: " + std::string(key));
}

[[noreturn]] void BadXml(const std::string& detail) { throw std::runtime_error("Invalid property manager: " + detail); }

PropertyValueRange WidestRange(const PropertyValue& like)
{
    using qvtl::matl::QvPoint;
    using qvtl::matl::QvVector;
    constexpr float fl = std::numeric_limits<float>::lowest();
    constexpr float fh = std::numeric_limits<float>::max();
    constexpr double dl = std::numeric_limits<double>::lowest();
    constexpr double dh = std::numeric_limits<double>::max();
    switch (like.which()) {
    case PropertyValueType_Int: return {std::numeric_limits<int>::lowest(), std::numeric_limits<int>::max()};
    case PropertyValueType_UnsignedInt: return {0u, std::numeric_limits<unsigned int>::max()};
    case PropertyValueType_Float: return {fl, fh};
    case PropertyValueType_Double: return {dl, dh};
    case PropertyValueType_Bool: return {false, true};
    case PropertyValueType_Scale3D: return {Scale3D(dl, dl, dl), Scale3D(dh, dh, dh)};
    case PropertyValueType_Orientation3D: return {Orientation3D(fl, fl, fl), Orientation3D(fh, fh, fh)};
    case PropertyValueType_Color: return {KespColor(0, 0, 0, 0, false), KespColor(1, 1, 1, 1, false)};
    case PropertyValueType_Point2: return {QvPoint<2, float>{fl, fl}, QvPoint<2, float>{fh, fh}};
    case PropertyValueType_Point3: return {QvPoint<3, float>{fl, fl, fl}, QvPoint<3, float>{fh, fh, fh}};
    case PropertyValueType_Vector2: return {QvVector<2, float>{fl, fl}, QvVector<2, float>{fh, fh}};
    case PropertyValueType_Vector3: return {QvVector<3, float>{fl, fl, fl}, QvVector<3, float>{fh, fh, fh}};
    default: return {like, like};
    }
}

/// The element's name as any other text, for messages.
std::string NameOf(const pugi::xml_node& element) { return XmlText::ToQString(element.name()).toStdString(); }

int IntAttribute(const pugi::xml_node& element, const pugi::xml_attribute& attribute, const char* name, int fallback)
{
    if (!attribute)
        return fallback;
    int value = 0;
    if (XmlText::ReadPlainInt(attribute.value(), value))
        return value;
    bool ok = false;
    value = XmlText::ToQString(attribute.value()).toInt(&ok);
    if (!ok)
        BadXml("attribute " + std::string(name) + " of " + NameOf(element) + " is not a number");
    return value;
}

int IntAttribute(const pugi::xml_node& element, const char* name, int fallback)
{
    return IntAttribute(element, element.attribute(name), name, fallback);
}

/// The first attribute of each name, found in one pass over the element's attributes; a null
/// attribute for a name it lacks.
///
/// Each question put to a node or an attribute is a call into the parser's library: the name is
/// asked once per attribute, and which names were found is kept here.
template <std::size_t N>
std::array<pugi::xml_attribute, N> Attributes(const pugi::xml_node& element, const char* const (&names)[N])
{
    std::array<pugi::xml_attribute, N> found;
    bool seen[N] = {};
    std::size_t missing = N;
    for (pugi::xml_attribute a = element.first_attribute(); a && missing > 0; a = a.next_attribute()) {
        const char* name = a.name();
        for (std::size_t i = 0; i < N; ++i) {
            if (!seen[i] && SameXmlName(name, names[i])) {
                found[i] = a;
                seen[i] = true;
                --missing;
                break;
            }
        }
    }
    return found;
}

/// The attribute's text (empty when missing): the tree's UTF-8 as it is when plain ASCII, else
/// its conversion as any other text, kept in `converted`. Either way the text ends in a null.
std::string_view TextAttribute(const pugi::xml_attribute& attribute, std::string& converted)
{
    const char* text = attribute.value();
    const char* c = text;
    while (*c && static_cast<unsigned char>(*c) < 0x80)
        ++c;
    if (!*c)
        return {text, static_cast<std::size_t>(c - text)};
    converted = XmlText::ToQString(text).toStdString();
    return converted;
}

std::string_view TextAttribute(const pugi::xml_node& element, const char* name, std::string& converted)
{
    return TextAttribute(element.attribute(name), converted);
}

/// Reads `count` numbers of a plain decimal text as floats when each fits one as `QString::toFloat`
/// takes it (neither beyond the float range nor a non-zero that a float makes zero).
bool ReadPlainFloats(const char* text, int count, float* out)
{
    double numbers[3];
    if (!PropertyValueXml::ReadPlainNumbers(text, count, numbers))
        return false;
    for (int i = 0; i < count; ++i) {
        const double d = numbers[i];
        if (std::fabs(d) > std::numeric_limits<float>::max())
            return false;
        out[i] = static_cast<float>(d);
        if (d != 0 && out[i] == 0)
            return false;
    }
    return true;
}

float FloatAttribute(const pugi::xml_node& element, const char* name, float fallback)
{
    const pugi::xml_attribute attribute = element.attribute(name);
    if (!attribute)
        return fallback;
    float value = 0;
    if (ReadPlainFloats(attribute.value(), 1, &value))
        return value;
    bool ok = false;
    value = XmlText::ToQString(attribute.value()).toFloat(&ok);
    if (!ok)
        BadXml("attribute " + std::string(name) + " is not a number");
    return value;
}

template <typename Vector>
Vector VectorAttribute(const pugi::xml_node& element, const char* name, int count)
{
    Vector v{};
    const pugi::xml_attribute attribute = element.attribute(name);
    if (!attribute)
        return v;
    float numbers[3] = {0, 0, 0};
    if (!ReadPlainFloats(attribute.value(), count, numbers)) {
        const QStringList parts = XmlText::ToQString(attribute.value()).split(QLatin1Char(' '), Qt::SkipEmptyParts);
        if (parts.size() != count)
            BadXml("attribute " + std::string(name) + " needs " + std::to_string(count) + " numbers");
        for (int i = 0; i < count; ++i) {
            bool ok = false;
            numbers[i] = parts[i].toFloat(&ok);
            if (!ok)
                BadXml("attribute " + std::string(name) + " is not a list of numbers");
        }
    }
    v.x = numbers[0];
    v.y = numbers[1];
    if constexpr (sizeof(Vector) == 3 * sizeof(float))
        v.z = numbers[2];
    return v;
}

/// The numbers side by side with a space between, into `text` (room for four); the length.
int WriteFloats(std::initializer_list<float> values, char* text)
{
    int length = 0;
    for (const float& v : values) {
        if (&v != values.begin())
            text[length++] = ' ';
        length += PropertyValueXml::WriteNumber(static_cast<double>(v), 9, text + length);
    }
    return length;
}

void SetFloatsAttribute(XmlSink& sink, const char* name, std::initializer_list<float> values)
{
    char text[4 * (NumberText::Room + 1) + 1];
    text[WriteFloats(values, text)] = 0;
    sink.Attribute(name, text);
}

void SetIntAttribute(XmlSink& sink, const char* name, long long value)
{
    char text[24];
    *std::to_chars(text, text + sizeof text - 1, value).ptr = 0;
    sink.Attribute(name, text);
}

/// A text of the program's own (a key, an identifier): plain ASCII as it stands, anything else
/// through the same conversion as any other attribute's text.
void SetTextAttribute(XmlSink& sink, const char* name, const std::string& text, std::string& utf8)
{
    bool ascii = true;
    for (const char c : text)
        ascii = ascii && static_cast<unsigned char>(c) < 0x80;
    if (ascii) {
        sink.Attribute(name, text.c_str());
        return;
    }
    utf8.clear();
    XmlText::AppendUtf8(QString::fromStdString(text), utf8);
    sink.Attribute(name, utf8.c_str());
}

void AppendValue(XmlSink& sink, const char* tag, const PropertyValue& value)
{
    sink.Start(tag);
    PropertyValueXml::Write(sink, value);
    sink.End();
}

void Require(const pugi::xml_node& parent, const pugi::xml_node& child, const char* tag)
{
    if (!child)
        BadXml("element " + NameOf(parent) + " has no " + tag);
}

/// The first element named `name` from `node` on (`node` itself included), or a null node.
pugi::xml_node ElementFrom(pugi::xml_node node, const char* name)
{
    // A null node's type is `node_null`: the type alone tells where the children end.
    for (;; node = node.next_sibling()) {
        const pugi::xml_node_type type = node.type();
        if (type == pugi::node_null)
            return {};
        if (type == pugi::node_element && SameXmlName(node.name(), name))
            return node;
    }
}

pugi::xml_node RequiredChild(const pugi::xml_node& parent, const char* tag)
{
    const pugi::xml_node child = ElementFrom(parent.first_child(), tag);
    Require(parent, child, tag);
    return child;
}

/// The first child element of each name, found in one pass over the children; a null node
/// for a name no child has.
template <std::size_t N>
std::array<pugi::xml_node, N> ChildElements(const pugi::xml_node& parent, const char* const (&names)[N])
{
    std::array<pugi::xml_node, N> found;
    bool seen[N] = {};
    std::size_t missing = N;
    // As in `Attributes`, each child is asked its type (`node_null` past the last) and name once.
    for (pugi::xml_node child = parent.first_child(); missing > 0; child = child.next_sibling()) {
        const pugi::xml_node_type type = child.type();
        if (type == pugi::node_null)
            break;
        if (type != pugi::node_element)
            continue;
        const char* name = child.name();
        for (std::size_t i = 0; i < N; ++i) {
            if (!seen[i] && SameXmlName(name, names[i])) {
                found[i] = child;
                seen[i] = true;
                --missing;
                break;
            }
        }
    }
    return found;
}

/// The slots of an index for `count` properties: a power of two, at least 16, at most half full.
std::size_t IndexSlotsFor(std::size_t count)
{
    std::size_t slots = 16;
    while (slots < 2 * count)
        slots *= 2;
    return slots;
}

} // namespace

std::uint64_t PropertySetRevision() { return g_propertySetRevision.load(std::memory_order_acquire); }

void ChangePropertySetRevision()
{
    g_propertySetRevision.fetch_add(1, std::memory_order_acq_rel);
    ChangePropertyEditRevision();
}

std::uint64_t PropertyEditRevision() { return g_propertyEditRevision.load(std::memory_order_acquire); }

void ChangePropertyEditRevision() { g_propertyEditRevision.fetch_add(1, std::memory_order_acq_rel); }

PropertyManager::Property* PropertyManager::Find(std::string_view key) const
{
    if (m_order.empty())
        return nullptr;
    const std::size_t hash = KeyHash(key);
    if (m_slots.empty()) {
        for (Property* property : m_order)
            if (property->hash == hash && property->key == key)
                return property;
        return nullptr;
    }
    const std::size_t mask = m_slots.size() - 1;
    for (std::size_t slot = hash & mask;; slot = (slot + 1) & mask) {
        Property* property = m_slots[slot];
        if (!property)
            return nullptr;
        if (property->hash == hash && property->key == key)
            return property;
    }
}

void PropertyManager::Index(Property* property)
{
    const std::size_t mask = m_slots.size() - 1;
    std::size_t slot = property->hash & mask;
    while (m_slots[slot])
        slot = (slot + 1) & mask;
    m_slots[slot] = property;
}

void PropertyManager::ReserveProperties(std::size_t count)
{
    const std::size_t room = m_free.size() + (m_blockSize - m_blockUsed);
    if (count <= room)
        return;
    // Each property is made by its own constructor; nothing is zeroed before.
    m_blocks.emplace_back(new Property[count]);
    m_blockSize = count;
    m_blockUsed = 0;
}

PropertyManager::Property* PropertyManager::NewProperty()
{
    if (!m_free.empty()) {
        Property* property = m_free.back();
        m_free.pop_back();
        return property;
    }
    // Blocks grow with the manager, so that one made property by property allocates a few
    // times only.
    if (m_blockUsed == m_blockSize)
        ReserveProperties(std::clamp<std::size_t>(m_order.size(), 4, 256));
    return &m_blocks.back()[m_blockUsed++];
}

void PropertyManager::ReleaseProperty(Property* property)
{
    property->~Property();
    new (property) Property();
    m_free.push_back(property);
}

void PropertyManager::Reindex()
{
    if (m_order.size() <= kUnindexed) {
        m_slots.clear();
        return;
    }
    m_slots.assign(std::max(m_slots.size(), IndexSlotsFor(m_order.size())), nullptr);
    for (Property* each : m_order)
        Index(each);
}

PropertyManager::Property& PropertyManager::Append(std::string_view key, int valueType)
{
    Property* property = NewProperty();
    property->key = std::string(key);
    property->hash = KeyHash(key);
    // A new list already holds the common type; every caller moves the revisions itself, once
    // for all the properties it makes, so a list that keeps its type moves nothing here.
    if (property->keyFrames.ValueType() != valueType)
        property->keyFrames.SetValueType(valueType);
    m_order.push_back(property);
    if (valueType == PropertyValueType_ID)
        m_identifiers.push_back(property);
    // A manager of few properties has no index (unless a reader gave it one for the many it
    // expected): a look-up compares its keys one by one.
    if (m_slots.empty() && m_order.size() <= kUnindexed)
        return *property;
    if (m_order.size() * 2 > m_slots.size())
        Reindex();
    else
        Index(property);
    return *property;
}

PropertyManager::Property& PropertyManager::Get(std::string_view key)
{
    Property* property = Find(key);
    if (!property)
        UnknownProperty(key);
    return *property;
}

const PropertyManager::Property& PropertyManager::Get(std::string_view key) const
{
    const Property* property = Find(key);
    if (!property)
        UnknownProperty(key);
    return *property;
}

void PropertyManager::CheckType(const Property& property, const PropertyValue& value) const
{
    if (value.which() != property.defaultValue.which())
        throw std::invalid_argument("Property value type mismatch: " + property.key);
}

PropertyManagerPtr PropertyManager::Copy(const PropertyManager& source, int option)
{
    auto copy = Create();
    copy->TakeCopyOf(source, option);
    return copy;
}

PropertyManagerPtr PropertyManager::Copy(const PropertyManagerPtr& source, int option)
{
    if (!source)
        throw std::invalid_argument("PropertyManager::Copy: no property manager");
    return Copy(*source, option);
}

void PropertyManager::CreateProperty(std::string_view key, const PropertyValue& defaultValue, int flags,
                                     const PropertyValueRange* range)
{
    ChangePropertySetRevision();
    Property* property = Find(key);
    bool retyped = false;
    if (!property) {
        // A new property's list is empty and of the value's type already.
        property = &Append(key, defaultValue.which());
    } else if (property->defaultValue.which() != defaultValue.which()) {
        property->keyFrames.Clear();
        property->keyFrames.SetValueType(defaultValue.which());
        retyped = true;
    }
    property->defaultValue = defaultValue;
    if (retyped)
        ListIdentifiers();
    property->staticValue = defaultValue;
    property->flags = flags;
    property->hasRange = range != nullptr;
    property->range = range ? *range : PropertyValueRange();
}

bool PropertyManager::HasProperty(std::string_view key) const { return Find(key) != nullptr; }

void PropertyManager::RemoveProperty(std::string_view key)
{
    ChangePropertySetRevision();
    const Property* property = Find(key);
    if (!property)
        return;
    const auto listed = std::find(m_identifiers.begin(), m_identifiers.end(), property);
    if (listed != m_identifiers.end())
        m_identifiers.erase(listed);
    m_order.erase(std::find(m_order.begin(), m_order.end(), property));
    ReleaseProperty(const_cast<Property*>(property));
    // The index is made again: open addressing leaves no hole behind a removed key.
    Reindex();
}

std::vector<std::string> PropertyManager::PropertyNames() const
{
    std::vector<std::string> names;
    names.reserve(m_order.size());
    for (const auto& property : m_order)
        names.push_back(property->key);
    return names;
}

const PropertyValue& PropertyManager::StaticValue(std::string_view key) const { return Get(key).staticValue; }

void PropertyManager::SetStaticValue(std::string_view key, const PropertyValue& value)
{
    Property& property = Get(key);
    CheckType(property, value);
    property.staticValue = value;
    ChangePropertyEditRevision();
}

const PropertyValue& PropertyManager::DefaultValue(std::string_view key) const { return Get(key).defaultValue; }

void PropertyManager::SetDefaultValue(std::string_view key, const PropertyValue& value)
{
    Property& property = Get(key);
    CheckType(property, value);
    property.defaultValue = value;
    ChangePropertyEditRevision();
}

PropertyValue PropertyManager::ValueAtTime(std::string_view key, bool linearColor, TimeMs time) const
{
    const Property& property = Get(key);
    if (property.keyFrames.IsEmpty())
        return property.staticValue;
    return KeyFrameHelper::ValueAtTime(property.keyFrames, time, linearColor);
}

PropertyValue PropertyManager::ValueAtFractionalTime(std::string_view key, bool linearColor, double time) const
{
    const Property& property = Get(key);
    if (property.keyFrames.IsEmpty())
        return property.staticValue;
    return KeyFrameHelper::ValueAtTime(property.keyFrames, time, linearColor);
}

KeyFrameList& PropertyManager::KeyFrames(std::string_view key) { return Get(key).keyFrames; }

const KeyFrameList& PropertyManager::KeyFrames(std::string_view key) const { return Get(key).keyFrames; }

bool PropertyManager::IsStatic(std::string_view key) const { return Get(key).keyFrames.IsEmpty(); }

bool PropertyManager::IsDefault(std::string_view key) const
{
    const Property& property = Get(key);
    return property.keyFrames.IsEmpty() && PropertyValuesEqual(property.staticValue, property.defaultValue);
}

bool PropertyManager::IsChanged(std::string_view key) const
{
    const Property* found = Find(key);
    if (!found)
        return false;
    const Property& property = *found;
    return !property.keyFrames.IsEmpty() || !PropertyValuesEqual(property.staticValue, property.defaultValue);
}

int PropertyManager::ValueType(std::string_view key) const { return Get(key).defaultValue.which(); }

PropertyValueRange PropertyManager::Range(std::string_view key) const
{
    const Property& property = Get(key);
    return property.hasRange ? property.range : WidestRange(property.defaultValue);
}

bool PropertyManager::HasRange(std::string_view key) const { return Get(key).hasRange; }

void PropertyManager::SetRange(std::string_view key, const PropertyValue& minimum, const PropertyValue& maximum)
{
    Property& property = Get(key);
    CheckType(property, minimum);
    CheckType(property, maximum);
    property.range = PropertyValueRange(minimum, maximum);
    property.hasRange = true;
    ChangePropertyEditRevision();
}

int PropertyManager::Flags(std::string_view key) const { return Get(key).flags; }

void PropertyManager::SetFlags(std::string_view key, int flags)
{
    Get(key).flags = flags;
    ChangePropertyEditRevision();
}

void PropertyManager::Reset()
{
    ChangePropertyEditRevision();
    for (const auto& property : m_order) {
        if (property->flags & Flag_ResetDisabled)
            continue;
        property->staticValue = property->defaultValue;
        property->keyFrames.Clear();
    }
}

void PropertyManager::Reset(std::string_view key)
{
    Property& property = Get(key);
    property.staticValue = property.defaultValue;
    property.keyFrames.Clear();
    ChangePropertyEditRevision();
}

bool PropertyManager::CopyProperty(Property& target, const Property& source, int option)
{
    const bool retyped = target.defaultValue.which() != source.defaultValue.which();
    target.defaultValue = source.defaultValue;
    target.staticValue = source.staticValue;
    target.hasRange = source.hasRange;
    target.range = source.range;
    target.flags = source.flags;
    target.keyFrames.CopyFrom(source.keyFrames, option);
    ChangePropertyEditRevision();
    return retyped;
}

void PropertyManager::ListIdentifiers()
{
    m_identifiers.clear();
    for (const auto& property : m_order) {
        if (property->defaultValue.which() == PropertyValueType_ID)
            m_identifiers.push_back(property);
    }
}

void PropertyManager::TakeCopyOf(const PropertyManager& source, int option)
{
    ChangePropertySetRevision();
    if (&source == this)
        return;
    // An empty manager (a copy being made) takes every property as new: its order and index get
    // their room at once, and no key is looked up, the source holding each once.
    const bool empty = m_order.empty();
    if (empty && !source.m_order.empty()) {
        m_order.reserve(source.m_order.size());
        ReserveProperties(source.m_order.size());
        const std::size_t slots = IndexSlotsFor(source.m_order.size());
        if (source.m_order.size() > kUnindexed && m_slots.size() < slots)
            m_slots.assign(slots, nullptr);
    }
    bool retyped = false;
    for (const auto& from : source.m_order) {
        Property* target = empty ? nullptr : Find(from->key);
        if (!target)
            target = &Append(from->key, from->defaultValue.which());
        retyped |= CopyProperty(*target, *from, option);
    }
    if (retyped)
        ListIdentifiers();
}

void PropertyManager::TakeValueOf(std::string_view key, const PropertyManager& source, std::string_view sourceKey)
{
    Property& target = Get(key);
    const Property& from = source.Get(sourceKey);
    if (&target == &from)
        return;
    CheckType(target, from.staticValue);
    target.staticValue = from.staticValue;
    target.keyFrames.CopyFrom(from.keyFrames, 0);
    ChangePropertyEditRevision();
}

void PropertyManager::TakeCopyOf(const PropertyManagerPtr& source, int option)
{
    if (!source)
        throw std::invalid_argument("PropertyManager::TakeCopyOf: no property manager");
    TakeCopyOf(*source, option);
}

void PropertyManager::RenewKeyFrameIdentifiers()
{
    for (const auto& property : m_order)
        property->keyFrames.RenewIdentifiers();
}

XmlNode PropertyManager::Serialize(XmlNode& parent) const { return WriteTree(*this, parent); }

void PropertyManager::Write(XmlSink& sink) const
{
    sink.Start("PropertyManager");
    sink.Attribute("Version", "1");
    // Attributes come in name order, as the writer lays them out, so that it writes them in
    // one pass.
    std::string utf8;
    for (const auto& property : m_order) {
        sink.Start("Property");
        SetIntAttribute(sink, "Flags", property->flags);
        SetTextAttribute(sink, "Key", property->key, utf8);
        AppendValue(sink, "Default", property->defaultValue);
        AppendValue(sink, "Static", property->staticValue);
        if (property->hasRange) {
            sink.Start("Range");
            AppendValue(sink, "Minimum", property->range.minimum);
            AppendValue(sink, "Maximum", property->range.maximum);
            sink.End();
        }
        const KeyFrameList& list = property->keyFrames;
        sink.Start("KeyFrames");
        SetIntAttribute(sink, "DefaultTemporalType", static_cast<int>(list.DefaultTemporalType()));
        sink.Attribute("TimesRelative", list.AreTimesRelative() ? "1" : "0");
        for (const KeyFramePtr& k : list) {
            sink.Start("KeyFrame");
            const auto& in = k->TemporalIncomingControlPoint();
            const auto& out = k->TemporalOutgoingControlPoint();
            const auto& sin = k->SpatialIncomingControlPoint();
            const auto& sout = k->SpatialOutgoingControlPoint();
            SetTextAttribute(sink, "ID", k->ID().ToStdString(), utf8);
            SetFloatsAttribute(sink, "InfluenceIn", {k->TemporalIncomingInfluence()});
            SetFloatsAttribute(sink, "InfluenceOut", {k->TemporalOutgoingInfluence()});
            SetFloatsAttribute(sink, "SpatialIn", {sin.x, sin.y, sin.z});
            sink.Attribute("SpatialLocked", k->AreSpatialControlPointsLocked() ? "1" : "0");
            SetFloatsAttribute(sink, "SpatialOut", {sout.x, sout.y, sout.z});
            SetIntAttribute(sink, "SpatialType", static_cast<int>(k->SpatialType()));
            SetFloatsAttribute(sink, "TemporalIn", {in.x, in.y});
            sink.Attribute("TemporalLocked", k->AreTemporalControlPointsLocked() ? "1" : "0");
            SetFloatsAttribute(sink, "TemporalOut", {out.x, out.y});
            SetIntAttribute(sink, "TemporalType", static_cast<int>(k->TemporalType()));
            SetIntAttribute(sink, "Time", k->Time());
            AppendValue(sink, "Value", k->Value());
            sink.End();
        }
        sink.End();
        sink.End();
    }
    sink.End();
}

QDomElement PropertyManager::Serialize(QDomDocument& document) const
{
    XmlDocument scratch;
    XmlNode root = scratch.AppendRootElementNode(QStringLiteral("Root"));
    return document.importNode(Serialize(root).DomElement(), true).toElement();
}

PropertyManagerPtr PropertyManager::CreateFromXml(const XmlNode& element)
{
    auto manager = Create();
    manager->Deserialize(element);
    return manager;
}

PropertyManagerPtr PropertyManager::CreateFromXml(const QDomElement& element)
{
    auto manager = Create();
    manager->Deserialize(element);
    return manager;
}

void PropertyManager::Deserialize(const QDomElement& element) { Deserialize(XmlNode(element)); }

void PropertyManager::Deserialize(const XmlNode& element)
{
    if (!SameXmlName(element.PugiNode().name(), "PropertyManager"))
        BadXml("expected element " + kManagerTag.toStdString() + ", found " + element.Name().toStdString());
    // Keys and identifiers are read as views of the tree's text; a key becomes a string once, as
    // the key of the property made for it.
    const auto read = [&element](PropertyManager& into) {
        std::string convertedKey;
        std::string convertedId;
        const pugi::xml_node manager = element.PugiNode();
        // An empty manager gets room for every property at once (its children are as many, or a
        // few more), so that neither the order nor the index grows, and is made again, on the way.
        if (into.m_order.empty()) {
            std::size_t count = 0;
            for (pugi::xml_node e = manager.first_child(); e; e = e.next_sibling())
                ++count;
            into.m_order.reserve(count);
            // The properties' first block is sized from the children too (each one a node the
            // parser made of the bytes), up to a bound, so that a manager element of many other
            // children takes no more than that; a manager of more properties grows its blocks as
            // it reads them.
            if (count > 0)
                into.ReserveProperties(std::min<std::size_t>(count, 256));
            const std::size_t slots = IndexSlotsFor(count);
            if (count > kUnindexed && into.m_slots.size() < slots)
                into.m_slots.assign(slots, nullptr);
        }
        for (pugi::xml_node e = ElementFrom(manager.first_child(), "Property"); e;
             e = ElementFrom(e.next_sibling(), "Property")) {
            const auto [keyAttribute, flagsAttribute] = Attributes(e, {"Key", "Flags"});
            const std::string_view readKey = TextAttribute(keyAttribute, convertedKey);
            if (readKey.empty())
                BadXml("a property has no key");
            if (into.Find(readKey))
                BadXml("property " + std::string(readKey) + " appears twice");
            const auto [defaultElement, staticElement, range, keyFrames] =
                ChildElements(e, {"Default", "Static", "Range", "KeyFrames"});
            Require(e, defaultElement, "Default");
            PropertyValue defaultValue = PropertyValueXml::Read(defaultElement);
            const int flags = IntAttribute(e, flagsAttribute, "Flags", 0);
            Require(e, staticElement, "Static");
            PropertyValue staticValue = PropertyValueXml::Read(staticElement);
            if (staticValue.which() != defaultValue.which())
                BadXml("the static value of " + std::string(readKey) + " is of another type than its default");
            Property& property = into.Append(readKey, defaultValue.which());
            property.defaultValue = std::move(defaultValue);
            property.staticValue = std::move(staticValue);
            property.flags = flags;
            const int valueType = property.defaultValue.which();
            if (range) {
                const auto [minimumElement, maximumElement] = ChildElements(range, {"Minimum", "Maximum"});
                Require(range, minimumElement, "Minimum");
                PropertyValue minimum = PropertyValueXml::Read(minimumElement);
                Require(range, maximumElement, "Maximum");
                PropertyValue maximum = PropertyValueXml::Read(maximumElement);
                if (minimum.which() != valueType || maximum.which() != valueType)
                    BadXml("the range of " + property.key + " is of another type than its default");
                property.range = PropertyValueRange(std::move(minimum), std::move(maximum));
                property.hasRange = true;
            }
            const std::string& key = property.key;
            if (!keyFrames)
                continue;
            KeyFrameList& list = property.keyFrames;
            const auto [defaultTypeAttribute, relativeAttribute] =
                Attributes(keyFrames, {"DefaultTemporalType", "TimesRelative"});
            const int defaultType =
                IntAttribute(keyFrames, defaultTypeAttribute, "DefaultTemporalType", KeyFrame::TemporalLinear);
            if (defaultType < KeyFrame::TemporalLinear || defaultType > KeyFrame::TemporalManualBezier)
                BadXml("unknown temporal type " + std::to_string(defaultType));
            // Every property writes its list, most with the new list's settings: those leave the
            // list (and the revisions, moved once when the whole manager was read) alone.
            if (defaultType != list.DefaultTemporalType())
                list.SetDefaultTemporalType(static_cast<KeyFrame::KeyFrameTemporalType>(defaultType));
            if (const bool relative = IntAttribute(keyFrames, relativeAttribute, "TimesRelative", 1) != 0;
                relative != list.AreTimesRelative())
                list.SetTimesRelative(relative);
            for (pugi::xml_node k = ElementFrom(keyFrames.first_child(), "KeyFrame"); k;
                 k = ElementFrom(k.next_sibling(), "KeyFrame")) {
                if (!k.attribute("Time"))
                    BadXml("a keyframe of " + key + " has no time");
                const int time = IntAttribute(k, "Time", 0);
                const int temporalType = IntAttribute(k, "TemporalType", defaultType);
                if (temporalType < KeyFrame::TemporalLinear || temporalType > KeyFrame::TemporalManualBezier)
                    BadXml("unknown temporal type " + std::to_string(temporalType));
                const int spatialType = IntAttribute(k, "SpatialType", KeyFrame::SpatialLinear);
                if (spatialType != KeyFrame::SpatialNone
                    && (spatialType < KeyFrame::SpatialLinear || spatialType > KeyFrame::SpatialManualBezier))
                    BadXml("unknown spatial type " + std::to_string(spatialType));
                const PropertyValue value = PropertyValueXml::Read(RequiredChild(k, "Value"));
                if (value.which() != valueType)
                    BadXml("a keyframe of " + key + " holds a value of another type");
                KeyFramePtr keyFrame = KeyFrame::Create(time, value, temporalType);
                // The view ends in a null, so its bytes serve as the identifier's text.
                if (const std::string_view id = TextAttribute(k, "ID", convertedId); !id.empty()) {
                    try {
                        keyFrame->m_id = qvtl::QvID(id.data());
                    } catch (const std::runtime_error&) {
                        BadXml("a keyframe of " + key + " has a bad identifier");
                    }
                }
                if (list.Exists(keyFrame->ID()))
                    BadXml("two keyframes of " + key + " share an identifier");
                keyFrame->SetSpatialType(spatialType);
                keyFrame->SetTemporalIncomingControlPoint(
                    VectorAttribute<KeyFrame::TemporalControlPoint>(k, "TemporalIn", 2));
                keyFrame->SetTemporalOutgoingControlPoint(
                    VectorAttribute<KeyFrame::TemporalControlPoint>(k, "TemporalOut", 2));
                keyFrame->SetTemporalIncomingInfluence(
                    FloatAttribute(k, "InfluenceIn", keyFrame->TemporalIncomingInfluence()));
                keyFrame->SetTemporalOutgoingInfluence(
                    FloatAttribute(k, "InfluenceOut", keyFrame->TemporalOutgoingInfluence()));
                keyFrame->SetTemporalControlPointsLocked(IntAttribute(k, "TemporalLocked", 0) != 0);
                keyFrame->SetSpatialIncomingControlPoint(
                    VectorAttribute<KeyFrame::SpatialControlPoint>(k, "SpatialIn", 3));
                keyFrame->SetSpatialOutgoingControlPoint(
                    VectorAttribute<KeyFrame::SpatialControlPoint>(k, "SpatialOut", 3));
                keyFrame->SetSpatialControlPointsLocked(IntAttribute(k, "SpatialLocked", 0) != 0);
                if (list.Exists(time))
                    BadXml("two keyframes of " + key + " share the time " + std::to_string(time));
                list.Add(keyFrame);
            }
        }
    };
    // A manager without properties reads straight into itself and is emptied again on a fault.
    if (m_order.empty()) {
        try {
            read(*this);
        } catch (...) {
            for (Property* property : m_order)
                ReleaseProperty(property);
            m_order.clear();
            m_identifiers.clear();
            m_slots.clear();
            throw;
        }
        ChangePropertySetRevision();
        return;
    }
    // Any other reads into a scratch manager first, so that a fault leaves it untouched.
    PropertyManager scratch;
    read(scratch);
    ChangePropertySetRevision();
    // Replace the content; lists of properties that stay keep their identity, and new ones go to
    // the end in the order read. What is read mostly follows this manager's order, so each key
    // is first compared with the one at a cursor over that order.
    const std::size_t kept = m_order.size();
    std::size_t cursor = 0;
    for (const auto& from : scratch.m_order) {
        Property* target = nullptr;
        if (cursor < kept && m_order[cursor]->key == from->key) {
            target = m_order[cursor++];
        } else if ((target = Find(from->key))) {
            // One skipped or moved property leaves the cursor just behind the next one.
            if (cursor + 1 < kept && m_order[cursor + 1] == target)
                cursor += 2;
        } else {
            target = &Append(from->key, from->defaultValue.which());
        }
        CopyProperty(*target, *from, KeyFrame::CopyKeepIdentifier);
    }
    // Those not read leave in one pass, and the index is made again once.
    std::size_t out = 0;
    for (std::size_t i = 0; i < m_order.size(); ++i) {
        if (i >= kept || scratch.Find(m_order[i]->key)) {
            m_order[out++] = m_order[i];
        } else {
            ReleaseProperty(m_order[i]);
        }
    }
    if (out != m_order.size()) {
        m_order.resize(out);
        Reindex();
    }
    // Properties may have left or taken another value type: one pass lists the identifiers again.
    ListIdentifiers();
}

void PropertyManager::AdoptDefinitions(const PropertyManager& defined)
{
    if (&defined == this)
        return;
    // The definitions are walked in place, each key looked up once here.
    for (const auto& definition : defined.m_order) {
        const std::string& key = definition->key;
        if (const Property* own = Find(key)) {
            const int flags = (own->flags & ~RenderOptionsMask) | (definition->flags & RenderOptionsMask);
            if (flags != own->flags)
                SetFlags(key, flags);
            continue;
        }
        CreateProperty(key, definition->defaultValue, definition->flags);
        if (definition->hasRange)
            SetRange(key, definition->range);
    }
}

} // namespace kesp::ledra
