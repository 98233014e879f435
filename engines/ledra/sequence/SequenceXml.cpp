/*
 * Moves property blocks and bounded integers between sequence elements and XML, turning the
 * standard exceptions raised by refused property content into XmlParseException.
 */
#include "engines/ledra/sequence/SequenceXml.h"

#include "engines/ledra/xml/XmlHelper.h"
#include "engines/ledra/xml/XmlParseException.h"

#include <stdexcept>

namespace kesp::ledra {

void SequenceXml::AppendProperties(XmlNode& parent, const PropertyManager& properties) { properties.Serialize(parent); }

PropertyManagerPtr SequenceXml::ReadProperties(const XmlNode& parent)
{
    const XmlNode element = XmlHelper::RequiredChild(parent, QStringLiteral("PropertyManager"));
    // The child is looked up before the try, so the error for a missing element keeps its own code
    // and does not become InvalidValue.
    try {
        return PropertyManager::CreateFromXml(element);
    } catch (const std::runtime_error& error) {
        throw XmlParseException(XmlParseException::InvalidValue, error.what());
    } catch (const std::invalid_argument& error) {
        throw XmlParseException(XmlParseException::InvalidValue, error.what());
    }
}

int SequenceXml::ReadRanged(const XmlNode& parent, const QString& name, int low, int high)
{
    const XmlNode element = XmlHelper::RequiredChild(parent, name);
    const int value = XmlHelper::ToInt(element);
    // Both bounds are accepted: with low 2 and high 3, a 3 passes and a 4 is refused.
    if (value < low || value > high)
        XmlHelper::ThrowInvalidValue(element);
    return value;
}

} // namespace kesp::ledra
