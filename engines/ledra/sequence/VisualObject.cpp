/*
 * Holds what a clip on a video track adds to a sequence object: blend mode, motion blur, masks and
 * the properties that place it in the frame. The default constructor creates those properties, and
 * the transformation methods read them back by the same names and types. WriteVisual and
 * ReadVisual deal only with the blend mode, motion blur and masks.
 */
#include "engines/ledra/sequence/VisualObject.h"

#include "engines/ledra/sequence/ClipDefaults.h"
#include "engines/ledra/sequence/SequenceXml.h"
#include "engines/ledra/xml/XmlHelper.h"
#include "engines/ledra/xml/XmlSink.h"

#include <boost/variant/get.hpp>

namespace kesp::ledra {

VisualObject::VisualObject()
{
    if (!clipdefaults::Wanted())
        return;
    using Point2 = qvtl::matl::QvPoint<2, float>;
    PropertyManager& p = *Properties();
    const int animated =
        PropertyManager::Flag_CanAnimate | PropertyManager::Flag_AffectsOutput | PropertyManager::Flag_RequestRender;
    const PropertyValueRange plane(PropertyValue(Point2{-100000.0f, -100000.0f}),
                                   PropertyValue(Point2{100000.0f, 100000.0f}));
    // The angle range covers 100 full turns each way (36000 / 360), so a spin of several turns
    // fits in one value.
    const PropertyValueRange angle(PropertyValue(-36000.0f), PropertyValue(36000.0f));
    const PropertyValueRange percent(PropertyValue(0.0f), PropertyValue(100.0f));
    p.CreateProperty("anchorPoint", PropertyValue(Point2()), animated, &plane);
    p.CreateProperty("position", PropertyValue(Point2()), animated | PropertyManager::Flag_Spatial, &plane);
    p.CreateProperty("scale", PropertyValue(Scale3D(100.0, 100.0, 100.0)), animated);
    p.CreateProperty("scaleLinked", PropertyValue(true), 0);
    p.CreateProperty("rotationZ", PropertyValue(0.0f), animated, &angle);
    p.CreateProperty("opacity", PropertyValue(100.0f), animated, &percent);
}

Matrix4 VisualObject::TransformationAtTime(RelativeTime time) const
{
    return TransformationAtFractionalTime(static_cast<double>(time));
}

Matrix4 VisualObject::TransformationAtFractionalTime(double time) const
{
    using Point2 = qvtl::matl::QvPoint<2, float>;
    const PropertyManager& p = *Properties();
    // boost::get by value throws bad_get when the stored type differs, so these types have to
    // match the ones the constructor gave the properties.
    const auto anchor = boost::get<Point2>(p.ValueAtFractionalTime("anchorPoint", false, time));
    const auto position = boost::get<Point2>(p.ValueAtFractionalTime("position", false, time));
    const auto scale = boost::get<Scale3D>(p.ValueAtFractionalTime("scale", false, time));
    const float rotation = boost::get<float>(p.ValueAtFractionalTime("rotationZ", false, time));
    // The clip is placed as a flat object: z is 0 for anchor and position, and the depth scale is
    // fixed, so a scale of (50, 50, 20) is passed on as (50, 50, 100).
    return TransformMath::Placement({anchor.x, anchor.y, 0.0f}, {position.x, position.y, 0.0f},
                                    Scale3D(scale.x, scale.y, 100.0), Orientation3D(), 0.0f, 0.0f, rotation);
}

Matrix4 VisualObject::WorldTransformationAtTime(const std::shared_ptr<Project>&, RelativeTime time, bool,
                                                const qvtl::QvID&) const
{
    return TransformationAtTime(time);
}

Matrix4 VisualObject::BehaviorEffectTransformation(RelativeTime, const std::shared_ptr<Project>&, const qvtl::QvID&,
                                                   bool* applied) const
{
    if (applied)
        *applied = false;
    return Matrix4();
}

// The picked sub-selection is not taken over, so a copy starts with none.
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

void VisualObject::WriteVisual(XmlSink& sink) const
{
    XmlHelper::Append(sink, "BlendMode", int(m_blendMode));
    XmlHelper::Append(sink, "MotionBlur", m_motionBlur);
    // Written even when there are no masks, because ReadVisual requires this element.
    sink.Start("Masks");
    for (const MaskPtr& mask : m_masks) {
        // Masks() hands out the list for direct changes, so the parent ID is set again before
        // writing.
        mask->SetParentID(ID());
        mask->Write(sink);
    }
    sink.End();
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
        // Masks are appended without clearing the list first, so reading twice into one clip would
        // double them.
        m_masks.PushBack(mask);
    }
}

} // namespace kesp::ledra
