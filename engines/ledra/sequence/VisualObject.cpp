#include "engines/ledra/sequence/VisualObject.h"

#include "engines/ledra/sequence/SequenceXml.h"
#include "engines/ledra/xml/XmlHelper.h"

namespace kesp::ledra {

VisualObject::VisualObject()
{
    PropertyValueRange range(PropertyValue(0.0f), PropertyValue(1.0f));
    Properties()->CreateProperty("opacity", PropertyValue(1.0f),
                                 PropertyManager::Flag_CanAnimate | PropertyManager::Flag_AffectsOutput
                                     | PropertyManager::Flag_RequestRender,
                                 &range);
}

VisualObject::VisualObject(const VisualObject& source, unsigned options)
    : AbstractSequenceObject(source, options)
    , m_blendMode(source.m_blendMode)
    , m_motionBlur(source.m_motionBlur)
{
    for (const MaskPtr& mask : source.m_masks) {
        MaskPtr copy = Mask::Copy(*mask, options);
        copy->SetParentID(ID());
        m_masks.PushBack(copy);
    }
}

void VisualObject::WriteVisual(XmlNode& element) const
{
    XmlHelper::Append(element, QStringLiteral("BlendMode"), int(m_blendMode));
    XmlHelper::Append(element, QStringLiteral("MotionBlur"), m_motionBlur);
    XmlNode masks = element.AppendElementNode(QStringLiteral("Masks"));
    for (const MaskPtr& mask : m_masks) {
        mask->SetParentID(ID());
        mask->Serialize(masks);
    }
}

void VisualObject::ReadVisual(const XmlNode& element)
{
    m_blendMode = Blend(SequenceXml::ReadRanged(element, QStringLiteral("BlendMode"), Blend_Normal, Blend_Luminosity));
    m_motionBlur = XmlHelper::ReadBool(element, QStringLiteral("MotionBlur"));
    const XmlNode masks = XmlHelper::RequiredChild(element, QStringLiteral("Masks"));
    for (XmlNode node = masks.ChildNode(QStringLiteral("Mask")); !node.IsNull();
         node = node.NextSiblingNode(QStringLiteral("Mask"))) {
        MaskPtr mask = Mask::CreateFromXml(node);
        mask->SetParentID(ID());
        m_masks.PushBack(mask);
    }
}

} // namespace kesp::ledra
