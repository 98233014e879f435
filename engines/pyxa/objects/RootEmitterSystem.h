#pragma once

#include "engines/pyxa/objects/FreeEmitterSystem.h"

namespace kesp::pyxa {

class Pyxa;

using FreeEmitterSystemList = ledra::ListChangeObserver<std::shared_ptr<FreeEmitterSystem>>;

/// An emitter of a particle effect, with its particle systems and mobile emitters.
///
///   <RootEmitterSystem Version="1"> <ID/> <ParentID/> <Name/> <PropertyManager/>
///     <EmitterShape/> <DirectionStrategy/> <ParticleSystems/> <FreeEmitterSystems/>
///   </RootEmitterSystem>
class RootEmitterSystem : public EmitterSystem {
public:
    static std::shared_ptr<RootEmitterSystem> Create(const std::wstring& name);
    /// A new emitter named "Emitter" with a shape of that type (EmitterShapeType); throws
    /// std::invalid_argument "Unknown emitter shape type" for any other value. The built-in
    /// emitters need nothing of the engine.
    static std::shared_ptr<RootEmitterSystem> Create(const std::shared_ptr<Pyxa>& engine, int shapeType);
    /// Layer pickers naming a layer outside `validLayers` are cleared (an empty set keeps them).
    static std::shared_ptr<RootEmitterSystem> CreateFromXml(const ledra::XmlNode& element,
                                                            const LayerIDSet& validLayers = LayerIDSet());
    static std::shared_ptr<RootEmitterSystem> Copy(const std::shared_ptr<const RootEmitterSystem>& source,
                                                   unsigned options);

    explicit RootEmitterSystem(const std::wstring& name);
    explicit RootEmitterSystem(const ledra::XmlNode& element);
    RootEmitterSystem(const RootEmitterSystem& source, unsigned options);

    /// The mobile emitters: the same list object on every call.
    FreeEmitterSystemList& FreeEmitterSystems() { return m_freeEmitters; }
    const FreeEmitterSystemList& FreeEmitterSystems() const { return m_freeEmitters; }

    /// Appends the object's element to `parent` and returns it.
    ledra::XmlNode Serialize(ledra::XmlNode parent) const;
    ledra::XmlNode Serialize(ledra::XmlDocument& /*document*/, ledra::XmlNode parent) const
    {
        return Serialize(parent);
    }
    void LayerPickerPropertyNames(int selector, std::vector<LayerPickerEntry>& list) const override;
    void ClearInvalidLayerPickerValues(const LayerIDSet& valid) override;

private:
    FreeEmitterSystemList m_freeEmitters;
};

} // namespace kesp::pyxa
