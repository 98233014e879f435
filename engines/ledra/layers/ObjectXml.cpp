#include "engines/ledra/layers/ObjectXml.h"

#include "engines/ledra/xml/XmlHelper.h"
#include "engines/ledra/xml/XmlParseException.h"

#include "engines/ledra/properties/KeyFrame.h"
#include "engines/ledra/properties/KeyFrameList.h"

#include <cmath>
#include <memory>
#include <stdexcept>
#include <string>
#include <typeindex>
#include <unordered_map>
#include <utility>
#include <vector>

namespace kesp::ledra {

namespace {

// A number read as another kind of number: an int from a float or double (rounded) or a float
// or double from another number. False for every other alternative.
bool ConvertNumber(const PropertyValue& value, int type, PropertyValue& converted)
{
    double number = 0.0;
    if (const int* i = boost::get<int>(&value))
        number = *i;
    else if (const float* f = boost::get<float>(&value))
        number = *f;
    else if (const double* d = boost::get<double>(&value))
        number = *d;
    else
        return false;
    switch (type) {
    case PropertyValueType_Int: converted = PropertyValue(static_cast<int>(std::lround(number))); return true;
    case PropertyValueType_Float: converted = PropertyValue(static_cast<float>(number)); return true;
    case PropertyValueType_Double: converted = PropertyValue(number); return true;
    default: return false;
    }
}

// The properties that hold another kind of number than files of earlier versions wrote: the
// ambient-occlusion radii, once fractions, now whole pixels.
bool ChangedNumberType(const std::string& key) { return key == "aoSampleRadius" || key == "aoBlurRadius"; }

// A property whose number type changed since the file was written takes the present definition
// with its value and keyframes converted; false for any other property, or when they cannot be.
bool TakeConvertedNumber(PropertyManager& properties, const PropertyManager& defaults, const std::string& key)
{
    if (!ChangedNumberType(key))
        return false;
    const int type = defaults.ValueType(key);
    PropertyValue value;
    if (!ConvertNumber(properties.StaticValue(key), type, value))
        return false;
    std::vector<std::pair<TimeMs, PropertyValue>> keyFrames;
    for (const KeyFramePtr& keyFrame : properties.KeyFrames(key)) {
        PropertyValue at;
        if (!ConvertNumber(keyFrame->Value(), type, at))
            return false;
        keyFrames.emplace_back(keyFrame->Time(), at);
    }
    PropertyValueRange range;
    if (defaults.HasRange(key))
        range = defaults.Range(key);
    properties.RemoveProperty(key);
    properties.CreateProperty(key, defaults.DefaultValue(key), defaults.Flags(key),
                              defaults.HasRange(key) ? &range : nullptr);
    properties.SetStaticValue(key, value);
    for (const auto& keyFrame : keyFrames)
        properties.KeyFrames(key).Set(keyFrame.first, keyFrame.second);
    return true;
}

/// Adds every property of `defaults` (its keys in `keys`) that `properties` lacks, with its
/// default, flags and range; one held with a value of another type is converted where it
/// changed type since, and otherwise throws.
void AddMissing(PropertyManager& properties, const PropertyManager& defaults, const std::vector<std::string>& keys)
{
    for (const std::string& key : keys) {
        if (properties.HasProperty(key)) {
            if (properties.ValueType(key) != defaults.ValueType(key) && !TakeConvertedNumber(properties, defaults, key))
                throw XmlParseException(XmlParseException::InvalidValue,
                                        "Property " + key + " holds a value of another type");
            continue;
        }
        const PropertyValueRange* range = nullptr;
        PropertyValueRange ownRange;
        if (defaults.HasRange(key)) {
            ownRange = defaults.Range(key);
            range = &ownRange;
        }
        properties.CreateProperty(key, defaults.DefaultValue(key), defaults.Flags(key), range);
    }
}

/// The properties one kind of object starts with, made once.
struct KindDefaults {
    PropertyManager properties;
    std::vector<std::string> keys;
};

/// The defaults of `kind`, made by `define` on this thread's first read of it. Each thread
/// keeps its own, so reads on several threads share nothing.
const KindDefaults& DefaultsOf(const std::type_info& kind, const std::function<void(PropertyManager&)>& define)
{
    thread_local std::unordered_map<std::type_index, std::unique_ptr<KindDefaults>> cache;
    std::unique_ptr<KindDefaults>& slot = cache[std::type_index(kind)];
    if (!slot) {
        auto made = std::make_unique<KindDefaults>();
        define(made->properties);
        made->keys = made->properties.PropertyNames();
        slot = std::move(made);
    }
    return *slot;
}

} // namespace

void ObjectXml::AppendProperties(XmlNode& parent, const PropertyManager& properties) { properties.Serialize(parent); }

PropertyManagerPtr ObjectXml::ReadProperties(const XmlNode& parent)
{
    return ReadPropertyManager(XmlHelper::RequiredChild(parent, QStringLiteral("PropertyManager")));
}

PropertyManagerPtr ObjectXml::ReadPropertyManager(const XmlNode& element)
{
    XmlHelper::ExpectNode(element, QStringLiteral("PropertyManager"));
    try {
        return PropertyManager::CreateFromXml(element);
    } catch (const std::runtime_error& error) {
        throw XmlParseException(XmlParseException::InvalidValue,
                                std::string("Invalid property manager: ") + error.what());
    } catch (const std::invalid_argument& error) {
        throw XmlParseException(XmlParseException::InvalidValue,
                                std::string("Invalid property manager: ") + error.what());
    }
}

PropertyManagerPtr ObjectXml::ReadProperties(const XmlNode& parent, const std::function<void(PropertyManager&)>& define)
{
    PropertyManagerPtr properties = ReadProperties(parent);
    PropertyManager defaults;
    define(defaults);
    AddMissing(*properties, defaults, defaults.PropertyNames());
    return properties;
}

PropertyManagerPtr ObjectXml::ReadProperties(const XmlNode& parent, const std::type_info& kind,
                                             const std::function<void(PropertyManager&)>& define)
{
    PropertyManagerPtr properties = ReadProperties(parent);
    const KindDefaults& defaults = DefaultsOf(kind, define);
    AddMissing(*properties, defaults.properties, defaults.keys);
    return properties;
}

PropertyManagerPtr ObjectXml::CopyProperties(const PropertyManager& source, unsigned options)
{
    return PropertyManager::Copy(source, KeepsIdentifiers(options) ? 1 : 0);
}

void ObjectXml::ExpectElement(const XmlNode& element, const QString& name)
{
    XmlHelper::ExpectNode(element, name);
    // The names expected are ASCII: the parser's name is compared as it stands, and only a name
    // that differs is made a text.
    const char* text = element.PugiNode().name();
    const QChar* expected = name.constData();
    int i = 0;
    while (i < name.size() && expected[i].unicode() != 0 && expected[i].unicode() < 0x80
           && text[i] == static_cast<char>(expected[i].unicode()))
        ++i;
    if (i == name.size() && text[i] == 0)
        return;
    if (element.Name() != name)
        throw XmlParseException(XmlParseException::UnexpectedElement,
                                ("Expected: " + name + "\nFound: " + element.Name()).toStdString());
}

} // namespace kesp::ledra
