/*
 * Holds the per-channel curves of a Curves effect and moves them to and from XML. A curve's slot
 * in the array is its channel number, and in the file its position among the "MotionPath" elements
 * plays the same part, so order must be kept throughout. The factories also maintain the ownership
 * chain: a curve's parent is the effect, and a point's parent is its curve.
 */
#include "engines/ledra/effects/Curves2DInstanceData.h"

#include "engines/ledra/xml/XmlException.h"
#include "engines/ledra/xml/XmlSink.h"

namespace kesp::ledra {

namespace {

// The line from (0, 0) to (1, 1) maps a value to itself, so 0.25 stays 0.25 and an unedited curve
// changes nothing.
MotionPathPtr StraightCurve(const qvtl::QvID& effectId)
{
    MotionPathPtr curve = MotionPath::Create(MotionPath::Curve, effectId);
    curve->SetClosed(false);
    curve->Points().PushBack(PathPoint::Create(curve->ID(), qvtl::matl::QvPoint<2, float>{0.0f, 0.0f}));
    curve->Points().PushBack(PathPoint::Create(curve->ID(), qvtl::matl::QvPoint<2, float>{1.0f, 1.0f}));
    return curve;
}

} // namespace

std::shared_ptr<Curves2DInstanceData> Curves2DInstanceData::Create(const qvtl::QvID& effectId)
{
    auto data = std::make_shared<Curves2DInstanceData>();
    for (MotionPathPtr& curve : data->m_curves)
        curve = StraightCurve(effectId);
    return data;
}

XmlNode Curves2DInstanceData::Serialize(XmlNode& parent) const { return WriteTree(*this, parent); }

void Curves2DInstanceData::Write(XmlSink& sink) const
{
    sink.Start("Curves");
    for (const MotionPathPtr& curve : m_curves)
        if (curve)
            curve->Write(sink);
    sink.End();
}

std::shared_ptr<Curves2DInstanceData> Curves2DInstanceData::CreateFromXml(const XmlNode& effectElement,
                                                                          const qvtl::QvID& effectId)
{
    const XmlNode curves = effectElement.ChildNode(QStringLiteral("Curves"));
    // Without the element the result is the same as for a new effect.
    if (curves.IsNull())
        return Create(effectId);
    // The curves written are read in order; those after them are straight.
    auto data = std::make_shared<Curves2DInstanceData>();
    int number = 0;
    for (XmlNode element = curves.ChildNode(QStringLiteral("MotionPath")); !element.IsNull();
         element = element.NextSiblingNode(QStringLiteral("MotionPath"))) {
        // Checked before the element is parsed: with slots 0 to 4 filled, a sixth curve throws
        // instead of writing past the array.
        if (number == CurveCount)
            throw XmlException(XmlException::ParseError, L"Invalid curves");
        MotionPathPtr curve = MotionPath::CreateFromXml(element);
        if (curve->Type() != MotionPath::Curve || curve->IsClosed())
            throw XmlException(XmlException::ParseError, L"Invalid curves");
        // The parents stored in the file are replaced, so the curves belong to the effect being
        // read whatever the XML says.
        curve->SetParentID(effectId);
        for (const PathPointPtr& point : curve->Points())
            point->SetParentPathID(curve->ID());
        data->m_curves[std::size_t(number++)] = curve;
    }
    // With three curves in the file, number is 3 here and slots 3 and 4 become straight.
    for (; number < CurveCount; ++number)
        data->m_curves[std::size_t(number)] = StraightCurve(effectId);
    return data;
}

std::shared_ptr<Curves2DInstanceData> Curves2DInstanceData::Copy(const Curves2DInstanceData& source,
                                                                 const qvtl::QvID& effectId, unsigned options)
{
    auto data = std::make_shared<Curves2DInstanceData>();
    for (int i = 0; i < CurveCount; ++i) {
        // An empty slot stays empty in the copy, so the curves after it keep their channel
        // numbers.
        if (!source.m_curves[i])
            continue;
        data->m_curves[i] = MotionPath::Copy(*source.m_curves[i], options);
        data->m_curves[i]->SetParentID(effectId);
    }
    return data;
}

MotionPathPtr Curves2DInstanceData::CurvePath(int number) const
{
    return number >= 0 && number < CurveCount ? m_curves[number] : nullptr;
}

// Matches the whole key, so "curvesPath_green" gives 2 while "green" gives -1.
// PropertyNameForChannel is the inverse.
int Curves2DInstanceData::ChannelForPropertyName(const std::string& key)
{
    for (int i = 0; i < CurveCount; ++i)
        if (key == ChannelPropertyNames[i])
            return i;
    return -1;
}

std::string Curves2DInstanceData::PropertyNameForChannel(int channel)
{
    if (channel < 0 || channel >= CurveCount)
        return std::string();
    return ChannelPropertyNames[channel];
}

} // namespace kesp::ledra
