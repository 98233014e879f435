/*
 * Creates, copies, stores and evaluates masks. Most of a mask's look and its whole transform live
 * in a PropertyManager under string names, and its outline lives in a MotionPath that carries the
 * mask's identifier as its parent. Each way of making a mask fills both pointers before returning
 * it, because the other methods dereference them unchecked.
 */
#include "engines/ledra/masks/Mask.h"

#include "engines/ledra/layers/ObjectXml.h"
#include "engines/ledra/xml/XmlHelper.h"
#include "engines/ledra/xml/XmlSink.h"

#include <boost/variant/get.hpp>

namespace kesp::ledra {

namespace {

using Point2 = qvtl::matl::QvPoint<2, float>;

} // namespace

// Create runs this directly and CreateFromXml passes it to ReadProperties, so new and loaded masks
// share one set of definitions. The type of each default matters: the getters below ask for
// exactly that type.
void Mask::DefineProperties(PropertyManager& p)
{
    const int output = PropertyManager::Flag_AffectsOutput | PropertyManager::Flag_RequestRender;
    // The flags build on each other: `animated` is `output` plus the right to hold key frames.
    // "color" and "scaleLinked" pass 0, so neither is marked as affecting the output.
    const int animated = output | PropertyManager::Flag_CanAnimate;
    const PropertyValueRange percent(PropertyValue(0.0f), PropertyValue(100.0f));
    const PropertyValueRange pixels(PropertyValue(-10000.0f), PropertyValue(10000.0f));
    const PropertyValueRange featherPixels(PropertyValue(0.0f), PropertyValue(1000.0f));
    const PropertyValueRange plane(PropertyValue(Point2{-100000.0f, -100000.0f}),
                                   PropertyValue(Point2{100000.0f, 100000.0f}));
    const PropertyValueRange angle(PropertyValue(-36000.0f), PropertyValue(36000.0f));

    p.CreateProperty("color", PropertyValue(KespColor(1.0f, 1.0f, 0.0f, 1.0f, false)), 0);
    p.CreateProperty("inverted", PropertyValue(false), output);
    p.CreateProperty("blendMode", PropertyValue(0), output);
    // Expansion may be negative, down to -10000, whereas feather and roundness start at 0.
    p.CreateProperty("expansion", PropertyValue(0.0f), animated, &pixels);
    p.CreateProperty("featherMode", PropertyValue(static_cast<int>(FeatherBoth)), output);
    p.CreateProperty("feather", PropertyValue(0.0f), animated, &featherPixels);
    p.CreateProperty("roundness", PropertyValue(0.0f), animated, &featherPixels);
    p.CreateProperty("motionPath", PropertyValue(CustomProperty(L"MotionPath", L"")), animated);
    p.CreateProperty("opacity", PropertyValue(100.0f), animated, &percent);
    p.CreateProperty("anchorPoint", PropertyValue(Point2()), animated, &plane);
    p.CreateProperty("position", PropertyValue(Point2()), animated | PropertyManager::Flag_Spatial, &plane);
    p.CreateProperty("scale", PropertyValue(Scale3D(100.0, 100.0, 100.0)), animated);
    p.CreateProperty("scaleLinked", PropertyValue(true), 0);
    p.CreateProperty("rotationZ", PropertyValue(0.0f), animated, &angle);
    p.CreateProperty("extraTransform", PropertyValue(Matrix4()), animated);
}

MaskPtr Mask::Create(const qvtl::QvID& parentId, const std::wstring& name)
{
    MaskPtr mask(new Mask());
    mask->m_parentId = parentId;
    mask->m_name = name;
    mask->m_properties = PropertyManager::Create();
    DefineProperties(*mask->m_properties);
    // Made once the mask exists, since the path takes the mask's identifier as its parent.
    mask->m_path = MotionPath::Create(MotionPath::MaskShape, mask->m_id);
    return mask;
}

MaskPtr Mask::Copy(const Mask& source, unsigned options)
{
    MaskPtr mask(new Mask());
    // Otherwise the mask keeps the fresh identifier it was constructed with.
    if (ObjectXml::KeepsIdentifiers(options))
        mask->m_id = source.m_id;
    mask->m_parentId = source.m_parentId;
    mask->m_name = source.m_name;
    mask->m_visible = source.m_visible;
    mask->m_properties = ObjectXml::CopyProperties(*source.m_properties, options);
    mask->m_path = MotionPath::Copy(*source.m_path, options);
    // The copied path still names the source's parent; with a fresh mask identifier that would
    // point at the old mask.
    mask->m_path->SetParentID(mask->m_id);
    return mask;
}

void Mask::RenewIdentifiers()
{
    // The new identifier has to come first, because the path is given it as parent at the end.
    m_id = qvtl::QvID::Generate();
    m_properties->RenewKeyFrameIdentifiers();
    m_path->RenewIdentifiers();
    m_path->SetParentID(m_id);
}

XmlNode Mask::Serialize(XmlNode& parent) const { return WriteTree(*this, parent); }

void Mask::Write(XmlSink& sink) const
{
    sink.Start("Mask");
    XmlHelper::Append(sink, "ID", m_id);
    XmlHelper::Append(sink, "ParentID", m_parentId);
    XmlHelper::Append(sink, "Name", m_name);
    XmlHelper::Append(sink, "Visible", m_visible);
    m_properties->Write(sink);
    m_path->Write(sink);
    sink.End();
}

MaskPtr Mask::CreateFromXml(const XmlNode& element)
{
    ObjectXml::ExpectElement(element, QStringLiteral("Mask"));
    MaskPtr mask(new Mask());
    mask->m_id = XmlHelper::ReadQvID(element, QStringLiteral("ID"));
    mask->m_parentId = XmlHelper::ReadQvID(element, QStringLiteral("ParentID"));
    mask->m_name = XmlHelper::ReadWString(element, QStringLiteral("Name"));
    mask->m_visible = XmlHelper::ReadBool(element, QStringLiteral("Visible"));
    mask->m_properties = ObjectXml::ReadProperties(element, typeid(Mask), &Mask::DefineProperties);
    // A required child: Copy, Write and RenewIdentifiers all use the path without a null test.
    mask->m_path = MotionPath::CreateFromXml(XmlHelper::RequiredChild(element, QStringLiteral("MotionPath")));
    return mask;
}

// boost::get throws if the stored value isn't a KespColor, so "color" must keep the type it was
// defined with.
KespColor Mask::Color() const { return boost::get<KespColor>(m_properties->StaticValue("color")); }

void Mask::SetColor(const KespColor& color) { m_properties->SetStaticValue("color", PropertyValue(color)); }

Matrix4 Mask::TransformationAtTime(RelativeTime time, bool withExtraTransform) const
{
    const auto anchor = boost::get<Point2>(m_properties->ValueAtTime("anchorPoint", false, time));
    const auto position = boost::get<Point2>(m_properties->ValueAtTime("position", false, time));
    const auto scale = boost::get<Scale3D>(m_properties->ValueAtTime("scale", false, time));
    const float rotation = boost::get<float>(m_properties->ValueAtTime("rotationZ", false, time));
    // The 2D values are lifted into 3D with z at 0 and a z scale of 100, a factor of 1, so z
    // passes through unchanged. With no rotation, anchor x 10, position x 100 and scale 50 take x
    // 30 to 20, then 10, then 110. Placement negates the angle, so a rotationZ of 90 enters the
    // matrix as -90 degrees.
    Matrix4 m = TransformMath::Placement({anchor.x, anchor.y, 0.0f}, {position.x, position.y, 0.0f},
                                         Scale3D(scale.x, scale.y, 100.0), Orientation3D(), 0.0f, 0.0f, rotation);
    // Multiplied on the right, so it acts on a mask point before the anchor is subtracted.
    if (withExtraTransform)
        m *= boost::get<Matrix4>(m_properties->ValueAtTime("extraTransform", false, time));
    return m;
}

} // namespace kesp::ledra
