#pragma once

#include "engines/pyxa/core/PropertySets.h"
#include "engines/pyxa/parts/FrameStrategy.h"

#include "engines/ledra/observe/ChangeObserver.h"

#include <memory>

namespace kesp::pyxa {

/// The image a particle system, mobile emitter or muzzle flash draws ("source": none, a layer
/// ("layerID") or a built-in texture ("installerIndex")) and its frame choice.
///
///   <ParticleTexture Version="1"> <ID/> <PropertyManager/> <FrameStrategy/> </ParticleTexture>
class ParticleTexture {
public:
    static std::shared_ptr<ParticleTexture> Create();
    static std::shared_ptr<ParticleTexture> CreateFromXml(const ledra::XmlNode& element);
    static std::shared_ptr<ParticleTexture> Copy(const std::shared_ptr<const ParticleTexture>& source,
                                                 unsigned options);

    ParticleTexture();
    ParticleTexture(const ParticleTexture&) = delete;
    ParticleTexture& operator=(const ParticleTexture&) = delete;

    const qvtl::QvID& ID() const { return m_id; }
    /// The identifier of the texture's owner; null while none holds it.
    const qvtl::QvID& ParentID() const { return m_parentId; }
    void SetParentID(const qvtl::QvID& id) { m_parentId = id; }
    void ClearParentID() { m_parentId = qvtl::QvID::Null(); }

    const ledra::PropertyManagerPtr& Properties() const { return m_properties; }
    const std::shared_ptr<ledra::ChangeObserver>& Observer() const { return m_observer; }

    const std::shared_ptr<pyxa::FrameStrategy>& FrameStrategy() const { return m_frameStrategy; }
    /// Replaces the frame choice; the texture becomes its holder. A null strategy is refused
    /// with std::invalid_argument.
    void SetFrameStrategy(const std::shared_ptr<pyxa::FrameStrategy>& strategy);

    /// Appends the object's element to `parent` and returns it.
    ledra::XmlNode Serialize(ledra::XmlNode parent) const;
    ledra::XmlNode Serialize(ledra::XmlDocument& /*document*/, ledra::XmlNode parent) const
    {
        return Serialize(parent);
    }
    std::vector<const char*> LayerPickerKeys() const;
    void ClearInvalidLayerPickerValues(const LayerIDSet& valid);

private:
    qvtl::QvID m_id;
    qvtl::QvID m_parentId = qvtl::QvID::Null();
    ledra::PropertyManagerPtr m_properties;
    std::shared_ptr<pyxa::FrameStrategy> m_frameStrategy;
    std::shared_ptr<ledra::ChangeObserver> m_observer = ledra::ChangeObserver::Create();
};

} // namespace kesp::pyxa
