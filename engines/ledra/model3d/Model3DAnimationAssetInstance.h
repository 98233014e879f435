#pragma once

#include "engines/ledra/assets/AbstractAssetInstance.h"
#include "engines/ledra/properties/PropertyManager.h"
#include "engines/ledra/xml/XmlNode.h"
#include "qvtl/QvID.h"

#include <memory>
#include <string>

namespace kesp::ledra {

class Model3DAnimationAssetInstance;
using Model3DAnimationAssetInstancePtr = std::shared_ptr<Model3DAnimationAssetInstance>;

/// An animation asset applied to a model instance. Properties: "strength" (percent),
/// "customPlayback", "loop" and "playback" (percent of the natural speed).
///
///   <Model3DAnimationAssetInstance> <ID/> <AssetID/> <Name/> <ParentCompositionID/>
///     <ParentInstanceID/> <PropertyManager/> </Model3DAnimationAssetInstance>
class Model3DAnimationAssetInstance {
public:
    virtual ~Model3DAnimationAssetInstance() = default;

    static Model3DAnimationAssetInstancePtr Create(const qvtl::QvID& animationAssetId, const std::wstring& name);
    static Model3DAnimationAssetInstancePtr Copy(const Model3DAnimationAssetInstance& source, unsigned options);
    static Model3DAnimationAssetInstancePtr Copy(const std::shared_ptr<const Model3DAnimationAssetInstance>& source,
                                                 unsigned options)
    {
        return Copy(*source, options);
    }
    static Model3DAnimationAssetInstancePtr CreateFromXml(const XmlNode& element);
    XmlNode Serialize(XmlNode& parent) const;

    const qvtl::QvID& ID() const { return m_id; }
    /// The animation asset.
    const qvtl::QvID& AssetID() const { return m_assetId; }
    virtual std::wstring Name() const { return m_name; }
    virtual void SetName(const std::wstring& name) { m_name = name; }
    const qvtl::QvID& ParentCompositionID() const { return m_parentCompositionId; }
    void SetParentCompositionID(const qvtl::QvID& id) { m_parentCompositionId = id; }
    /// The model instance that plays the animation.
    const qvtl::QvID& ParentInstanceID() const { return m_parentInstanceId; }
    void SetParentInstanceID(const qvtl::QvID& id) { m_parentInstanceId = id; }
    const PropertyManagerPtr& Properties() const { return m_properties; }

    /// The animation instance's entry for its animation asset's instance list; the same object
    /// for the animation instance's whole life.
    std::shared_ptr<AbstractAssetInstance> AssetInstance() const { return m_entry; }

private:
    /// Answers for the animation instance in the asset's instance list.
    class Entry : public AbstractAssetInstance {
    public:
        explicit Entry(const Model3DAnimationAssetInstance& owner)
            : m_owner(owner)
        {
        }
        qvtl::QvID ID() const override { return m_owner.ID(); }
        qvtl::QvID AssetID() const override { return m_owner.AssetID(); }
        qvtl::QvID ParentTimelineID() const override { return m_owner.ParentCompositionID(); }
        int InstanceKind() const override { return 4; }

    private:
        const Model3DAnimationAssetInstance& m_owner;
    };

    Model3DAnimationAssetInstance() = default;
    static void DefineProperties(PropertyManager& properties);

    qvtl::QvID m_id;
    qvtl::QvID m_assetId = qvtl::QvID::Null();
    std::wstring m_name;
    qvtl::QvID m_parentCompositionId = qvtl::QvID::Null();
    qvtl::QvID m_parentInstanceId = qvtl::QvID::Null();
    PropertyManagerPtr m_properties;
    std::shared_ptr<Entry> m_entry = std::make_shared<Entry>(*this);
};

} // namespace kesp::ledra
