#include "engines/ledra/layers/ObjectXml.h"

#include "engines/ledra/xml/XmlHelper.h"
#include "engines/ledra/xml/XmlParseException.h"

#include <stdexcept>

namespace kesp::ledra {

void ObjectXml::AppendProperties(XmlNode& parent, const PropertyManager& properties) { properties.Serialize(parent); }

PropertyManagerPtr ObjectXml::ReadProperties(const XmlNode& parent)
{
    const XmlNode element = XmlHelper::RequiredChild(parent, QStringLiteral("PropertyManager"));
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
    for (const std::string& key : defaults.PropertyNames()) {
        if (properties->HasProperty(key)) {
            if (properties->ValueType(key) != defaults.ValueType(key))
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
        properties->CreateProperty(key, defaults.DefaultValue(key), defaults.Flags(key), range);
    }
    return properties;
}

PropertyManagerPtr ObjectXml::CopyProperties(const PropertyManager& source, unsigned options)
{
    return PropertyManager::Copy(source, KeepsIdentifiers(options) ? 1 : 0);
}

void ObjectXml::ExpectElement(const XmlNode& element, const QString& name)
{
    XmlHelper::ExpectNode(element, name);
    if (element.Name() != name)
        throw XmlParseException(XmlParseException::UnexpectedElement,
                                ("Expected: " + name + "\nFound: " + element.Name()).toStdString());
}

} // namespace kesp::ledra
