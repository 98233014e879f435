/*
 * Builds, loads, copies and saves a texture as one property set plus one held frame strategy.
 * Loading and copying start from a default texture and overwrite its parts one after another.
 * Strategies are exchanged through SetFrameStrategy, which passes on the texture's identifier and
 * observer, so the identifier has to be in place before the strategy is set.
 */
#include "engines/pyxa/objects/ParticleTexture.h"

#include "engines/pyxa/core/HeldPart.h"
#include "engines/pyxa/core/PropertyTables.h"
#include "engines/pyxa/core/PyxaXml.h"

#include "engines/ledra/project/CopyOptions.h"
#include "engines/ledra/xml/XmlHelper.h"

namespace kesp::pyxa {

using ledra::XmlHelper;

namespace {
const QString kElement = QStringLiteral("ParticleTexture");
}

ParticleTexture::ParticleTexture()
    : m_properties(PropertySets::Create(PropertyTables::ParticleTexture()))
{
    // A texture holds a strategy from construction on and null is refused later, so Serialize can
    // call it without a check.
    SetFrameStrategy(FrameStrategy::Create(FrameSingle));
}

std::shared_ptr<ParticleTexture> ParticleTexture::Create() { return std::make_shared<ParticleTexture>(); }

std::shared_ptr<ParticleTexture> ParticleTexture::CreateFromXml(const ledra::XmlNode& element)
{
    PyxaXml::ExpectElement(element, kElement);
    auto texture = std::make_shared<ParticleTexture>();
    // Must precede SetFrameStrategy below, which hands this identifier on with the new strategy.
    texture->m_id = XmlHelper::ReadQvID(element, QStringLiteral("ID"));
    texture->m_properties = PropertySets::CreateFromXml(element, PropertyTables::ParticleTexture());
    texture->SetFrameStrategy(
        FrameStrategy::CreateFromXml(XmlHelper::RequiredChild(element, QStringLiteral("FrameStrategy"))));
    return texture;
}

std::shared_ptr<ParticleTexture> ParticleTexture::Copy(const std::shared_ptr<const ParticleTexture>& source,
                                                       unsigned options)
{
    auto copy = std::make_shared<ParticleTexture>();
    copy->m_id = (options & ledra::CopyOption_KeepIdentifiers) ? source->m_id : qvtl::QvID::Generate();
    // The owner's identifier is carried over even when the copy gets a fresh one of its own;
    // placing the copy under another owner needs SetParentID.
    copy->m_parentId = source->m_parentId;
    copy->m_properties = PropertySets::Copy(source->m_properties, options);
    copy->SetFrameStrategy(FrameStrategy::Copy(source->m_frameStrategy, options));
    return copy;
}

void ParticleTexture::SetFrameStrategy(const std::shared_ptr<pyxa::FrameStrategy>& strategy)
{
    ReplaceHeldPart(m_frameStrategy, strategy, "A particle texture needs a frame strategy", m_id, m_observer);
}

ledra::XmlNode ParticleTexture::Serialize(ledra::XmlNode parent) const
{
    ledra::XmlNode element = PyxaXml::AppendElement(parent, kElement);
    XmlHelper::Append(element, QStringLiteral("ID"), m_id);
    PropertySets::Serialize(*m_properties, element);
    m_frameStrategy->Serialize(element);
    return element;
}

std::vector<const char*> ParticleTexture::LayerPickerKeys() const
{
    return PropertySets::LayerPickerKeys(PropertyTables::ParticleTexture());
}

void ParticleTexture::ClearInvalidLayerPickerValues(const LayerIDSet& valid)
{
    // Observers get one all-changed notification, and none when the call reports that nothing was
    // cleared.
    if (PropertySets::ClearInvalidLayerIDs(*m_properties, PropertyTables::ParticleTexture(), valid))
        m_observer->NotifyObservers(ledra::NotificationData::AllChanged());
}

} // namespace kesp::pyxa
