/*
 * Builds the shared state of a particle object from a name, an XML element or another object,
 * writes it back, and reports changes through the object's own hub. SerializeCommon writes the
 * children that the XML constructor reads.
 */
#include "engines/pyxa/core/ParticleObject.h"

#include "engines/pyxa/core/PyxaXml.h"

#include "engines/ledra/project/CopyOptions.h"
#include "engines/ledra/xml/XmlHelper.h"

namespace kesp::pyxa {

using ledra::XmlHelper;

ParticleObject::ParticleObject(const std::wstring& name, const PropertyTable& table)
    : m_name(name)
    , m_properties(PropertySets::Create(table))
{
}

// Members are initialised in declaration order, so the check inside the first initialiser runs
// before any child is read. Keep m_id declared first.
ParticleObject::ParticleObject(const ledra::XmlNode& element, const QString& name, const PropertyTable& table)
    : m_id(XmlHelper::ReadQvID(PyxaXml::Checked(element, name), QStringLiteral("ID")))
    , m_parentId(XmlHelper::ReadQvID(element, QStringLiteral("ParentID")))
    , m_name(XmlHelper::ReadWString(element, QStringLiteral("Name")))
    , m_properties(PropertySets::CreateFromXml(element, table))
{
}

// The copy keeps the source's parent identifier even when it gets a new one of its own. Its hub is
// always new, so observers of the source are not carried over.
ParticleObject::ParticleObject(const ParticleObject& source, unsigned options)
    : m_id((options & ledra::CopyOption_KeepIdentifiers) ? source.m_id : qvtl::QvID::Generate())
    , m_parentId(source.m_parentId)
    , m_name(source.m_name)
    , m_properties(PropertySets::Copy(source.m_properties, options))
{
}

ledra::XmlNode ParticleObject::SerializeCommon(ledra::XmlNode& parent, const QString& name) const
{
    ledra::XmlNode element = PyxaXml::AppendElement(parent, name);
    XmlHelper::Append(element, QStringLiteral("ID"), m_id);
    XmlHelper::Append(element, QStringLiteral("ParentID"), m_parentId);
    XmlHelper::Append(element, QStringLiteral("Name"), m_name);
    PropertySets::Serialize(*m_properties, element);
    return element;
}

void ParticleObject::SetName(const std::wstring& name)
{
    // Setting the same name again notifies nobody.
    if (name == m_name)
        return;
    m_name = name;
    Notify();
}

void ParticleObject::Follow(const std::shared_ptr<ledra::ChangeObserver>& hub)
{
    if (hub)
        hub->SetConnection(m_observer, ledra::ChangeObserver::Connect);
}

void ParticleObject::Unfollow(const std::shared_ptr<ledra::ChangeObserver>& hub)
{
    if (hub)
        hub->SetConnection(m_observer, ledra::ChangeObserver::Disconnect);
}

void ParticleObject::Notify() { m_observer->NotifyObservers(ledra::NotificationData::AllChanged()); }

} // namespace kesp::pyxa
