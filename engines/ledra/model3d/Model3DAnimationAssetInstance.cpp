/*
 * Creates, copies, saves and loads the record that applies an animation asset to a model instance.
 * New instances and those read from XML get their properties from the same definitions, while a
 * copy takes them from its source. Every factory sets `m_properties`, which `Copy` and `Serialize`
 * dereference without a test.
 */
#include "engines/ledra/model3d/Model3DAnimationAssetInstance.h"

#include "engines/ledra/layers/ObjectXml.h"
#include "engines/ledra/xml/XmlHelper.h"

namespace kesp::ledra {

void Model3DAnimationAssetInstance::DefineProperties(PropertyManager& p)
{
    const int output = PropertyManager::Flag_AffectsOutput | PropertyManager::Flag_RequestRender;
    const PropertyValueRange strength(PropertyValue(0.0f), PropertyValue(100.0f));
    // In percent of the natural speed: 100 leaves it unchanged, 1000 is ten times as fast, and
    // negative values are allowed.
    const PropertyValueRange playback(PropertyValue(-1000.0f), PropertyValue(1000.0f));
    p.CreateProperty("strength", PropertyValue(100.0f), output | PropertyManager::Flag_CanAnimate, &strength);
    p.CreateProperty("customPlayback", PropertyValue(false), output);
    p.CreateProperty("loop", PropertyValue(true), output);
    p.CreateProperty("playback", PropertyValue(100.0f), output | PropertyManager::Flag_CanAnimate, &playback);
}

// The parent composition and parent instance stay null here; the caller sets them when it places
// the animation.
Model3DAnimationAssetInstancePtr Model3DAnimationAssetInstance::Create(const qvtl::QvID& animationAssetId,
                                                                       const std::wstring& name)
{
    // The constructor is private, which `std::make_shared` cannot reach, hence the plain `new`.
    Model3DAnimationAssetInstancePtr instance(new Model3DAnimationAssetInstance());
    instance->m_assetId = animationAssetId;
    instance->m_name = name;
    instance->m_properties = PropertyManager::Create();
    DefineProperties(*instance->m_properties);
    return instance;
}

Model3DAnimationAssetInstancePtr Model3DAnimationAssetInstance::Copy(const Model3DAnimationAssetInstance& source,
                                                                     unsigned options)
{
    // Starting from a new object gives the copy its own `m_entry`, which refers to the copy.
    // Sharing the source's entry would report the source's IDs and dangle once the source is gone.
    Model3DAnimationAssetInstancePtr instance(new Model3DAnimationAssetInstance());
    if (ObjectXml::KeepsIdentifiers(options))
        instance->m_id = source.m_id;
    instance->m_assetId = source.m_assetId;
    instance->m_name = source.m_name;
    // Both parent IDs still name the source's parents. A copy that goes elsewhere must be given
    // new ones, as `Model3DAssetInstance::Copy` does for the instance ID.
    instance->m_parentCompositionId = source.m_parentCompositionId;
    instance->m_parentInstanceId = source.m_parentInstanceId;
    instance->m_properties = ObjectXml::CopyProperties(*source.m_properties, options);
    return instance;
}

XmlNode Model3DAnimationAssetInstance::Serialize(XmlNode& parent) const
{
    XmlNode element = parent.AppendElementNode(QStringLiteral("Model3DAnimationAssetInstance"));
    // `CreateFromXml` looks these names up again, so a name changed on one side only breaks
    // loading.
    XmlHelper::Append(element, QStringLiteral("ID"), m_id);
    XmlHelper::Append(element, QStringLiteral("AssetID"), m_assetId);
    XmlHelper::Append(element, QStringLiteral("Name"), m_name);
    XmlHelper::Append(element, QStringLiteral("ParentCompositionID"), m_parentCompositionId);
    XmlHelper::Append(element, QStringLiteral("ParentInstanceID"), m_parentInstanceId);
    ObjectXml::AppendProperties(element, *m_properties);
    return element;
}

Model3DAnimationAssetInstancePtr Model3DAnimationAssetInstance::CreateFromXml(const XmlNode& element)
{
    ObjectXml::ExpectElement(element, QStringLiteral("Model3DAnimationAssetInstance"));
    Model3DAnimationAssetInstancePtr instance(new Model3DAnimationAssetInstance());
    instance->m_id = XmlHelper::ReadQvID(element, QStringLiteral("ID"));
    instance->m_assetId = XmlHelper::ReadQvID(element, QStringLiteral("AssetID"));
    instance->m_name = XmlHelper::ReadWString(element, QStringLiteral("Name"));
    instance->m_parentCompositionId = XmlHelper::ReadQvID(element, QStringLiteral("ParentCompositionID"));
    instance->m_parentInstanceId = XmlHelper::ReadQvID(element, QStringLiteral("ParentInstanceID"));
    // Passing `DefineProperties` makes a property added there known to loading as well as to
    // `Create`.
    instance->m_properties = ObjectXml::ReadProperties(element, typeid(Model3DAnimationAssetInstance),
                                                       &Model3DAnimationAssetInstance::DefineProperties);
    return instance;
}

} // namespace kesp::ledra
