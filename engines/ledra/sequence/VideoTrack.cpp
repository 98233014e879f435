/*
 * Builds, copies and saves the video kind of sequence track. The base class handles the parts that
 * tracks share, and this code adds a single visibility flag. That flag has to pass through the
 * copy constructor, Serialize and CreateFromXml alike, or it would fall back to true.
 */
#include "engines/ledra/sequence/VideoTrack.h"

#include "engines/ledra/sequence/EditorSequence.h"
#include "engines/ledra/xml/XmlHelper.h"

namespace kesp::ledra {

std::shared_ptr<VideoTrack> VideoTrack::Create(const std::wstring& name)
{
    return std::shared_ptr<VideoTrack>(new VideoTrack(name, true));
}

std::shared_ptr<VideoTrack> VideoTrack::Create(const std::shared_ptr<EditorSequence>& sequence,
                                               const std::wstring& name)
{
    auto track = Create(name);
    // A null sequence is accepted and leaves the parent ID as the constructor set it.
    if (sequence)
        track->SetParentSequenceID(sequence->ID());
    return track;
}

VideoTrack::VideoTrack(const VideoTrack& source, unsigned options)
    : AbstractSequenceTrack(source, options)
    , m_visible(source.m_visible)
{
}

XmlNode VideoTrack::Serialize(XmlNode& parent) const
{
    XmlNode element = SerializeCommon(parent, QStringLiteral("VideoTrack"));
    XmlHelper::Append(element, QStringLiteral("IsVisible"), m_visible);
    return element;
}

std::shared_ptr<VideoTrack> VideoTrack::CreateFromXml(const XmlNode& element,
                                                      const std::shared_ptr<AbstractPluginManager>& plugins)
{
    XmlHelper::ExpectNodeName(element, QStringLiteral("VideoTrack"));
    // Starts with an empty name because ReadCommon fills the track from the element next.
    std::shared_ptr<VideoTrack> track(new VideoTrack(std::wstring(), false));
    track->ReadCommon(element, plugins);
    track->m_visible = XmlHelper::ReadBool(element, QStringLiteral("IsVisible"));
    return track;
}

std::shared_ptr<AbstractSequenceTrack> VideoTrack::Copy(unsigned options) const
{
    return std::shared_ptr<VideoTrack>(new VideoTrack(*this, options));
}

} // namespace kesp::ledra
