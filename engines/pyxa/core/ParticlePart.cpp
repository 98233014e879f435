/*
 * A type code is turned into a property table through a table function kept beside it, and that
 * table decides which properties a new or loaded part has and which of them pick layers. The code
 * and the property manager therefore have to describe the same type for the part's whole life.
 * Loading checks the code first and then builds the properties from it.
 */
#include "engines/pyxa/core/ParticlePart.h"

#include "engines/pyxa/core/PyxaXml.h"

#include "engines/ledra/project/CopyOptions.h"
#include "engines/ledra/xml/XmlHelper.h"

#include <boost/variant/get.hpp>

#include <cmath>

namespace kesp::pyxa {

ParticlePart::ParticlePart(const QString& elementName, TableFunction table, int typeCount, int type,
                           const ledra::XmlNode* node)
    : m_elementName(elementName)
    , m_table(table)
    , m_type(type)
{
    if (!node) {
        m_properties = PropertySets::Create(table(type));
        return;
    }
    const ledra::XmlNode& element = *node;
    PyxaXml::ExpectElement(element, elementName);
    m_id = ledra::XmlHelper::ReadQvID(element, QStringLiteral("ID"));
    const ledra::XmlNode typeNode = ledra::XmlHelper::RequiredChild(element, QStringLiteral("Type"));
    m_type = ledra::XmlHelper::ToInt(typeNode);
    // This has to precede the table lookup below. With a typeCount of 5, codes 0 to 4 pass, while
    // -1 and 5 throw.
    if (m_type < 0 || m_type >= typeCount)
        ledra::XmlHelper::ThrowInvalidValue(typeNode);
    m_properties = PropertySets::CreateFromXml(element, table(m_type));
}

// The holder's identifier is carried over, but the observer is not in this list, so its member
// initializer gives the copy a hub of its own.
ParticlePart::ParticlePart(const ParticlePart& source, unsigned options)
    : m_elementName(source.m_elementName)
    , m_table(source.m_table)
    , m_id((options & ledra::CopyOption_KeepIdentifiers) ? source.m_id : qvtl::QvID::Generate())
    , m_parentId(source.m_parentId)
    , m_type(source.m_type)
    , m_properties(PropertySets::Copy(source.m_properties, options))
{
}

ledra::XmlNode ParticlePart::Serialize(ledra::XmlNode parent) const
{
    ledra::XmlNode element = PyxaXml::AppendElement(parent, m_elementName);
    ledra::XmlHelper::Append(element, QStringLiteral("ID"), m_id);
    ledra::XmlHelper::Append(element, QStringLiteral("Type"), m_type);
    PropertySets::Serialize(*m_properties, element);
    return element;
}

ledra::Matrix4 ParticlePart::PlacementAtTime(double time) const
{
    const ledra::PropertyManager& p = *m_properties;
    if (!p.HasProperty("position"))
        return ledra::TransformMath::Translation(0.0f, 0.0f, 0.0f);
    // Fractions round to the nearest millisecond, halves away from zero: 41.5 becomes 42.
    const auto at = static_cast<ledra::TimeMs>(std::lround(time));
    const auto floatAt = [&p, at](const char* key) { return boost::get<float>(p.ValueAtTime(key, false, at)); };
    const ledra::Scale3D scale = p.HasProperty("scale") ? boost::get<ledra::Scale3D>(p.ValueAtTime("scale", false, at))
                                                        : ledra::Scale3D(100.0, 100.0, 100.0);
    // Orientation and rotations are read without a HasProperty test because the tables add them
    // together with "position".
    return ledra::TransformMath::Placement(
        qvtl::matl::QvPoint<3, float>(),
        boost::get<qvtl::matl::QvPoint<3, float>>(p.ValueAtTime("position", false, at)), scale,
        boost::get<ledra::Orientation3D>(p.ValueAtTime("orientation", false, at)), floatAt("rotationX"),
        floatAt("rotationY"), floatAt("rotationZ"));
}

std::vector<const char*> ParticlePart::LayerPickerKeys() const
{
    return PropertySets::LayerPickerKeys(m_table(m_type));
}

void ParticlePart::ClearInvalidLayerPickerValues(const LayerIDSet& valid)
{
    if (PropertySets::ClearInvalidLayerIDs(*m_properties, m_table(m_type), valid))
        m_observer->NotifyObservers(ledra::NotificationData::AllChanged());
}

} // namespace kesp::pyxa
