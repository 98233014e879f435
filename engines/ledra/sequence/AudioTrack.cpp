/*
 * Creates, copies, reads and writes audio tracks, both ordinary ones and the sequence's master.
 * The private constructor receives the master flag and whether a fresh identifier is wanted; the
 * factories and the reader differ in those two arguments. The common parts go through
 * SerializeCommon and ReadCommon, and this class adds its own elements after them.
 */
#include "engines/ledra/sequence/AudioTrack.h"

#include "engines/ledra/sequence/EditorSequence.h"
#include "engines/ledra/xml/XmlHelper.h"

namespace kesp::ledra {

std::shared_ptr<AudioTrack> AudioTrack::Create(const std::wstring& name)
{
    // The constructor is private, so std::make_shared cannot call it and the pointer is built from
    // new.
    return std::shared_ptr<AudioTrack>(new AudioTrack(name, false, true));
}

std::shared_ptr<AudioTrack> AudioTrack::Create(const std::shared_ptr<EditorSequence>& sequence,
                                               const std::wstring& name)
{
    auto track = Create(name);
    // Only the parent identifier is set. The track joins the sequence's list through
    // InsertAudioTrack, and a null sequence gives a plain unattached track.
    if (sequence)
        track->SetParentSequenceID(sequence->ID());
    return track;
}

std::shared_ptr<AudioTrack> AudioTrack::CreateMaster(const std::wstring& name)
{
    return std::shared_ptr<AudioTrack>(new AudioTrack(name, true, true));
}

// The base copies the common parts and handles the options; a copy of the master is a master
// again.
AudioTrack::AudioTrack(const AudioTrack& source, unsigned options)
    : AbstractSequenceTrack(source, options)
    , m_master(source.m_master)
    , m_muted(source.m_muted)
    , m_solo(source.m_solo)
    , m_graphMode(source.m_graphMode)
{
}

XmlNode AudioTrack::Serialize(XmlNode& parent) const
{
    XmlNode element = SerializeCommon(parent, QStringLiteral("AudioTrack"));
    XmlHelper::Append(element, QStringLiteral("IsMaster"), m_master);
    XmlHelper::Append(element, QStringLiteral("IsMuted"), m_muted);
    XmlHelper::Append(element, QStringLiteral("GraphMode"), m_graphMode);
    if (m_solo)
        XmlHelper::Append(element, QStringLiteral("IsSolo"), m_solo);
    return element;
}

std::shared_ptr<AudioTrack> AudioTrack::CreateFromXml(const XmlNode& element,
                                                      const std::shared_ptr<AbstractPluginManager>& plugins)
{
    XmlHelper::ExpectNodeName(element, QStringLiteral("AudioTrack"));
    // The track starts with no name and the null identifier, because ReadCommon supplies the
    // stored ones.
    std::shared_ptr<AudioTrack> track(new AudioTrack(std::wstring(), false, false));
    track->ReadCommon(element, plugins);
    track->m_master = XmlHelper::ReadBool(element, QStringLiteral("IsMaster"));
    track->m_muted = XmlHelper::ReadBool(element, QStringLiteral("IsMuted"));
    // The element is written only for a solo track, so when it is absent the flag keeps its
    // default, false.
    if (!element.ChildNode(QStringLiteral("IsSolo")).IsNull())
        track->m_solo = XmlHelper::ReadBool(element, QStringLiteral("IsSolo"));
    const XmlNode mode = XmlHelper::RequiredChild(element, QStringLiteral("GraphMode"));
    track->m_graphMode = XmlHelper::ToInt(mode);
    // Just 1 (the clips' graphs) and 2 (the track's graph) are accepted; 0 or 3, for instance, is
    // reported as an invalid value.
    if (track->m_graphMode != ClipGraphs && track->m_graphMode != TrackGraph)
        XmlHelper::ThrowInvalidValue(mode);
    return track;
}

std::shared_ptr<AbstractSequenceTrack> AudioTrack::Copy(unsigned options) const
{
    return std::shared_ptr<AudioTrack>(new AudioTrack(*this, options));
}

} // namespace kesp::ledra
