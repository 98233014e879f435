/*
 * Builds, copies, writes and reads a visual clip that adds a stored picture size to what its base
 * class holds. Reading looks for the same two elements that writing appends after the base class's
 * part.
 */
#include "engines/ledra/sequence/GradeVisualObject.h"

#include "engines/ledra/sequence/SequenceXml.h"
#include "engines/ledra/xml/XmlHelper.h"
#include "engines/ledra/xml/XmlSink.h"

#include <climits>

namespace kesp::ledra {

// The options reach only the base class; the size is copied whatever they hold.
GradeVisualObject::GradeVisualObject(const GradeVisualObject& source, unsigned options)
    : VisualObject(source, options)
    , m_width(source.m_width)
    , m_height(source.m_height)
{
}

std::shared_ptr<GradeVisualObject> GradeVisualObject::Create(int width, int height)
{
    auto clip = std::make_shared<GradeVisualObject>(width, height);
    clip->SetName(L"Grade");
    return clip;
}

std::shared_ptr<AbstractSequenceObject> GradeVisualObject::Clone(unsigned options) const
{
    return std::make_shared<GradeVisualObject>(*this, options);
}

void GradeVisualObject::WriteContent(XmlSink& sink) const
{
    WriteVisual(sink);
    XmlHelper::Append(sink, "Width", m_width);
    XmlHelper::Append(sink, "Height", m_height);
}

void GradeVisualObject::ReadContent(const XmlNode& element)
{
    ReadVisual(element);
    // Zero is accepted; a negative size is out of range.
    m_width = SequenceXml::ReadRanged(element, QStringLiteral("Width"), 0, INT_MAX);
    m_height = SequenceXml::ReadRanged(element, QStringLiteral("Height"), 0, INT_MAX);
}

} // namespace kesp::ledra
