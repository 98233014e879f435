/*
 * Holds the editing sequence together: its video tracks, audio tracks and master track, with
 * settings and timeline view state. Sequences are built new, copied or read from XML, and each of
 * these paths ends by giving its tracks the sequence's identifier. Copying also redirects links
 * between clips to the copied partners, and reading checks clip identifiers and links once the
 * tracks are loaded. Many searches and checks run through ForEachTrack, which visits video tracks,
 * then audio tracks, then the master.
 */
#include "engines/ledra/sequence/EditorSequence.h"

#include "engines/ledra/project/CopyOptions.h"
#include "engines/ledra/xml/ValueXml.h"
#include "engines/ledra/xml/XmlHelper.h"
#include "engines/ledra/xml/XmlParseException.h"

#include <QString>
#include <QtGlobal>

#include <algorithm>
#include <unordered_map>

namespace kesp::ledra {

namespace {

// Both bounds are allowed values. Anything outside them is reported against the element itself,
// unlike ReadPreviewSize, which falls back to a default.
int ReadRanged(const XmlNode& parent, const QString& name, int low, int high)
{
    const XmlNode element = XmlHelper::RequiredChild(parent, name);
    const int value = XmlHelper::ToInt(element);
    if (value < low || value > high)
        XmlHelper::ThrowInvalidValue(element);
    return value;
}

/// A track preview size; a number outside the four sizes reads as Medium, so that a project
/// with a size no version writes still opens and draws its tracks.
int ReadPreviewSize(const XmlNode& parent, const QString& name)
{
    const int value = XmlHelper::ToInt(XmlHelper::RequiredChild(parent, name));
    return value < EditorSequence::PreviewSize_Small || value > EditorSequence::PreviewSize_ExtraLarge
        ? EditorSequence::PreviewSize_Medium
        : value;
}

template <typename Track>
bool RemoveByID(std::vector<std::shared_ptr<Track>>& tracks, const qvtl::QvID& id)
{
    const auto found = std::find_if(tracks.begin(), tracks.end(), [&id](const auto& t) { return t->ID() == id; });
    if (found == tracks.end())
        return false;
    // Erasing keeps the order of the remaining tracks, so the ones behind it move down by one
    // index.
    tracks.erase(found);
    return true;
}

} // namespace

std::shared_ptr<EditorSequence> EditorSequence::Create(const std::wstring& name, const AudioVideoSettings& settings)
{
    std::shared_ptr<EditorSequence> sequence(new EditorSequence());
    sequence->m_id = qvtl::QvID::Generate();
    sequence->m_name = name;
    sequence->m_settings = settings;
    // The out point starts at the length given by the settings: settings of 300 frames set it to
    // 300.
    sequence->m_outPoint = settings.FrameCount();
    sequence->m_masterTrack = AudioTrack::CreateMaster(L"Master");
    sequence->m_videoTracks.push_back(VideoTrack::Create(L"Video 1"));
    sequence->m_audioTracks.push_back(AudioTrack::Create(L"Audio 1"));
    // Comes last because it hands m_id to the tracks present at that moment, so the identifier and
    // the tracks must already be set.
    sequence->AdoptTracks();
    return sequence;
}

std::shared_ptr<EditorSequence> EditorSequence::Copy(unsigned options) const
{
    std::shared_ptr<EditorSequence> copy(new EditorSequence());
    // Without the keep option the copy is a sequence of its own with a new identifier. The same
    // options are passed on to the tracks.
    copy->m_id = (options & CopyOption_KeepIdentifiers) ? m_id : qvtl::QvID::Generate();
    copy->m_name = m_name;
    copy->m_settings = m_settings;
    copy->m_videoTracks.reserve(m_videoTracks.size());
    for (const auto& track : m_videoTracks)
        copy->m_videoTracks.push_back(std::static_pointer_cast<VideoTrack>(track->Copy(options)));
    copy->m_audioTracks.reserve(m_audioTracks.size());
    // Copy returns the base type, but AudioTrack::Copy makes an AudioTrack, so the static cast
    // holds.
    for (const auto& track : m_audioTracks)
        copy->m_audioTracks.push_back(std::static_pointer_cast<AudioTrack>(track->Copy(options)));
    copy->m_masterTrack = std::static_pointer_cast<AudioTrack>(m_masterTrack->Copy(options));
    copy->m_currentFrame = m_currentFrame;
    copy->m_inPoint = m_inPoint;
    copy->m_outPoint = m_outPoint;
    copy->m_snapMode = m_snapMode;
    copy->m_videoPreviewSize = m_videoPreviewSize;
    copy->m_panelState = m_panelState;
    copy->m_audioPreviewSize = m_audioPreviewSize;
    copy->m_previewMode = m_previewMode;
    copy->m_timelineZoom = m_timelineZoom;
    copy->m_scrollSync = m_scrollSync;
    // The copied tracks must learn the copy's identifier, which differs from the source's unless
    // identifiers are kept.
    copy->AdoptTracks();
    // Linked clips name each other: give the copies the identifiers of the copied partners.
    std::unordered_map<qvtl::QvID, qvtl::QvID> copiedIds;
    std::vector<std::pair<SequenceObjectPtr, SequenceObjectPtr>> pairs;
    std::vector<std::shared_ptr<AbstractSequenceTrack>> sourceTracks;
    std::vector<std::shared_ptr<AbstractSequenceTrack>> copyTracks;
    // Both sequences are visited in the same order, so index t means a source track in one list
    // and its copy in the other.
    ForEachTrack([&](const auto& track) { sourceTracks.push_back(track); });
    copy->ForEachTrack([&](const auto& track) { copyTracks.push_back(track); });
    for (std::size_t t = 0; t < sourceTracks.size() && t < copyTracks.size(); ++t) {
        const auto& from = sourceTracks[t]->Objects().Items();
        const auto& to = copyTracks[t]->Objects().Items();
        // Clips are paired by position, which relies on a copied track keeping the clip order of
        // its source.
        for (std::size_t i = 0; i < from.size() && i < to.size(); ++i) {
            copiedIds[from[i]->ID()] = to[i]->ID();
            pairs.emplace_back(from[i], to[i]);
        }
    }
    // A second pass is needed because a partner may sit on a later track, such as the sound of a
    // video clip. If A is linked to B, the copy of A gets the identifier of B's copy. A partner
    // that is not in the source sequence leaves the copy unlinked.
    for (const auto& [source, target] : pairs) {
        const auto partner = copiedIds.find(source->LinkedObjectID());
        target->SetLinkedObjectID(partner != copiedIds.end() ? partner->second : qvtl::QvID::Null());
    }
    return copy;
}

// Appends the sequence to the parent and returns the new element. The master track must exist,
// since it is written unconditionally.
XmlNode EditorSequence::Serialize(XmlNode& parent) const
{
    XmlNode element = parent.AppendElementNode(QStringLiteral("EditorSequence"));
    XmlHelper::Append(element, QStringLiteral("ID"), m_id);
    XmlHelper::Append(element, QStringLiteral("Name"), m_name);
    ValueXml::Append(element, QStringLiteral("AudioVideoSettings"), m_settings);
    XmlHelper::Append(element, QStringLiteral("CurrentFrame"), m_currentFrame);
    XmlHelper::Append(element, QStringLiteral("InPoint"), m_inPoint);
    XmlHelper::Append(element, QStringLiteral("OutPoint"), m_outPoint);
    XmlHelper::Append(element, QStringLiteral("TimelineSnapMode"), static_cast<int>(m_snapMode));
    XmlHelper::Append(element, QStringLiteral("VideoTrackPreviewSize"), m_videoPreviewSize);
    XmlHelper::Append(element, QStringLiteral("AudioTrackPreviewSize"), m_audioPreviewSize);
    XmlHelper::Append(element, QStringLiteral("TrackPreviewMode"), m_previewMode);
    // Written only when changed, so files of the first format write back unchanged.
    if (m_timelineZoom != 0.5)
        XmlHelper::Append(element, QStringLiteral("TimelineZoom"), m_timelineZoom);
    if (m_scrollSync)
        XmlHelper::Append(element, QStringLiteral("TimelineScrollSyncMode"), m_scrollSync);
    XmlNode video = element.AppendElementNode(QStringLiteral("VideoTracks"));
    for (const auto& track : m_videoTracks)
        track->Serialize(video);
    XmlNode audio = element.AppendElementNode(QStringLiteral("AudioTracks"));
    for (const auto& track : m_audioTracks)
        track->Serialize(audio);
    // The master has an element of its own, apart from the ordinary audio tracks, and
    // CreateFromXml insists on that separation.
    XmlNode master = element.AppendElementNode(QStringLiteral("AudioMasterTrack"));
    m_masterTrack->Serialize(master);
    // The viewer's panel state, written only once the viewer has made it.
    if (!m_panelState.IsEmpty())
        m_panelState.Serialize(element, QStringLiteral("PanelRenderState"));
    return element;
}

// Builds the sequence from its element. Invalid values end in an exception, so a caller never
// receives a half-read sequence.
std::shared_ptr<EditorSequence> EditorSequence::CreateFromXml(const XmlNode& element,
                                                              const std::shared_ptr<AbstractPluginManager>& plugins)
{
    XmlHelper::ExpectNodeName(element, QStringLiteral("EditorSequence"));
    std::shared_ptr<EditorSequence> sequence(new EditorSequence());
    sequence->m_id = XmlHelper::ReadQvID(element, QStringLiteral("ID"));
    sequence->m_name = XmlHelper::ReadWString(element, QStringLiteral("Name"));
    sequence->m_settings =
        ValueXml::ReadAudioVideoSettings(XmlHelper::RequiredChild(element, QStringLiteral("AudioVideoSettings")));
    sequence->m_currentFrame = XmlHelper::ReadInt(element, QStringLiteral("CurrentFrame"));
    sequence->m_inPoint = XmlHelper::ReadInt(element, QStringLiteral("InPoint"));
    sequence->m_outPoint = XmlHelper::ReadInt(element, QStringLiteral("OutPoint"));
    // The range is checked before the cast, so no number outside the enumeration becomes a
    // SnapMode.
    sequence->m_snapMode =
        static_cast<SnapMode>(ReadRanged(element, QStringLiteral("TimelineSnapMode"), SnapMode_On, SnapMode_Off));
    sequence->m_videoPreviewSize = ReadPreviewSize(element, QStringLiteral("VideoTrackPreviewSize"));
    sequence->m_audioPreviewSize = ReadPreviewSize(element, QStringLiteral("AudioTrackPreviewSize"));
    sequence->m_previewMode =
        ReadRanged(element, QStringLiteral("TrackPreviewMode"), PreviewMode_None, PreviewMode_Full);
    // Optional elements are looked for first; when one is missing, the member keeps the value it
    // was constructed with.
    if (!element.ChildNode(QStringLiteral("TimelineZoom")).IsNull())
        sequence->m_timelineZoom = XmlHelper::ReadDouble(element, QStringLiteral("TimelineZoom"));
    if (!element.ChildNode(QStringLiteral("TimelineScrollSyncMode")).IsNull())
        sequence->m_scrollSync = XmlHelper::ReadBool(element, QStringLiteral("TimelineScrollSyncMode"));
    const XmlNode video = XmlHelper::RequiredChild(element, QStringLiteral("VideoTracks"));
    // Tracks are appended as they are met, so their order in the document becomes their order in
    // the sequence.
    for (XmlNode track = video.ChildNode(QStringLiteral("VideoTrack")); !track.IsNull();
         track = track.NextSiblingNode(QStringLiteral("VideoTrack")))
        sequence->m_videoTracks.push_back(VideoTrack::CreateFromXml(track, plugins));
    const XmlNode audio = XmlHelper::RequiredChild(element, QStringLiteral("AudioTracks"));
    for (XmlNode track = audio.ChildNode(QStringLiteral("AudioTrack")); !track.IsNull();
         track = track.NextSiblingNode(QStringLiteral("AudioTrack"))) {
        sequence->m_audioTracks.push_back(AudioTrack::CreateFromXml(track, plugins));
        // A track marked as master is not allowed among the ordinary ones, because the sequence
        // has exactly one place for it.
        if (sequence->m_audioTracks.back()->IsMaster())
            XmlHelper::ThrowInvalidValue(track.ChildNode(QStringLiteral("IsMaster")));
    }
    const XmlNode master = XmlHelper::RequiredChild(element, QStringLiteral("AudioMasterTrack"));
    const XmlNode masterTrack = XmlHelper::RequiredChild(master, QStringLiteral("AudioTrack"));
    sequence->m_masterTrack = AudioTrack::CreateFromXml(masterTrack, plugins);
    // The reverse check: the track in the master's place must carry the master flag.
    if (!sequence->m_masterTrack->IsMaster())
        XmlHelper::ThrowInvalidValue(masterTrack.ChildNode(QStringLiteral("IsMaster")));
    if (const XmlNode panel = element.ChildNode(QStringLiteral("PanelRenderState")); !panel.IsNull())
        sequence->m_panelState = PanelRenderState::CreateFromXml(panel);
    sequence->AdoptTracks();
    // Runs after the master is loaded as well, because a link may name a clip on another track and
    // must not be judged before that track is there.
    sequence->CheckClipIdentities();
    return sequence;
}

// Works in two passes: the first gathers the clips by identifier and refuses duplicates, the
// second clears links that lead nowhere. A duplicate is an error because lookups and links by
// identifier would be ambiguous, while a dead link can be dropped without losing the clip.
void EditorSequence::CheckClipIdentities()
{
    std::unordered_map<qvtl::QvID, SequenceObjectPtr> clips;
    ForEachTrack([&clips](const auto& track) {
        for (const auto& clip : track->Objects().Items())
            if (!clips.emplace(clip->ID(), clip).second)
                throw XmlParseException(XmlParseException::InvalidValue,
                                        "Two clips of the sequence share one identifier");
    });
    // A link naming no clip of the sequence is cleared.
    for (const auto& [id, clip] : clips) {
        // Clips without a link and clips whose partner was found stay as they are. If A names B
        // and B is not in the sequence, A is unlinked below.
        if (clip->LinkedObjectID().IsNull() || clips.count(clip->LinkedObjectID()) != 0)
            continue;
        qWarning("Clip \"%s\" was linked to a clip the sequence does not hold; the link was cleared.",
                 qUtf8Printable(QString::fromStdWString(clip->Name())));
        // This changes the clip and not the map's key, so the running loop stays valid.
        clip->SetLinkedObjectID(qvtl::QvID::Null());
    }
}

// Passes the identifier on through SetParentSequenceID, which gives it to the clips of a track
// too.
void EditorSequence::AdoptTracks()
{
    ForEachTrack([this](const auto& track) { track->SetParentSequenceID(m_id); });
}

// Empty means that no track holds a clip; a sequence with several clipless tracks still counts as
// empty. The visit cannot be stopped early, so the result is carried along.
bool EditorSequence::IsEmpty() const
{
    bool empty = true;
    ForEachTrack([&empty](const auto& track) { empty = empty && track->IsEmpty(); });
    return empty;
}

// The index counts within the track's own kind: the first video track and the first audio track
// both give 0, so a caller also needs the type. The master has no index and gives -1, the same as
// an unknown identifier.
int EditorSequence::TrackIndex(const qvtl::QvID& id) const
{
    for (std::size_t i = 0; i < m_videoTracks.size(); ++i) {
        if (m_videoTracks[i]->ID() == id)
            return static_cast<int>(i);
    }
    for (std::size_t i = 0; i < m_audioTracks.size(); ++i) {
        if (m_audioTracks[i]->ID() == id)
            return static_cast<int>(i);
    }
    return -1;
}

SequenceObjectPtr EditorSequence::FindSequenceObjectByID(const qvtl::QvID& id) const
{
    SequenceObjectPtr found;
    ForEachTrack([&](const auto& track) {
        // The visit goes on after a hit, so this test keeps the first match and saves further
        // searching.
        if (!found)
            found = track->FindObjectByID(id);
    });
    return found;
}

SequenceObjectPtr EditorSequence::FindVisualObjectByID(const qvtl::QvID& id) const
{
    for (const auto& track : m_videoTracks) {
        if (auto found = track->FindObjectByID(id))
            return found;
    }
    return nullptr;
}

SequenceObjectPtr EditorSequence::FindAudioObjectByID(const qvtl::QvID& id) const
{
    for (const auto& track : m_audioTracks) {
        if (auto found = track->FindObjectByID(id))
            return found;
    }
    // The master's clips count as audio and are searched last.
    return m_masterTrack ? m_masterTrack->FindObjectByID(id) : nullptr;
}

TransitionPtr EditorSequence::FindTransitionByID(const qvtl::QvID& id) const
{
    TransitionPtr found;
    ForEachTrack([&](const auto& track) {
        if (!found)
            found = track->FindTransitionByID(id);
    });
    return found;
}

// The order of visits is fixed, and Copy depends on it to match tracks. The visitor must not add
// or remove tracks of this sequence, because that would invalidate the iteration over the lists.
void EditorSequence::ForEachTrack(const std::function<void(const std::shared_ptr<AbstractSequenceTrack>&)>& visit) const
{
    for (const auto& track : m_videoTracks)
        visit(track);
    for (const auto& track : m_audioTracks)
        visit(track);
    if (m_masterTrack)
        visit(m_masterTrack);
}

// Sets the parent before the track enters the list, so the track must not be null. An index past
// the end appends: with two tracks, index 9 inserts at position 2.
void EditorSequence::InsertVideoTrack(std::size_t index, const std::shared_ptr<VideoTrack>& track)
{
    track->SetParentSequenceID(m_id);
    m_videoTracks.insert(m_videoTracks.begin() + static_cast<std::ptrdiff_t>(std::min(index, m_videoTracks.size())),
                         track);
}

// Works as for video tracks; the index counts audio tracks alone and the master plays no part in
// it.
void EditorSequence::InsertAudioTrack(std::size_t index, const std::shared_ptr<AudioTrack>& track)
{
    track->SetParentSequenceID(m_id);
    m_audioTracks.insert(m_audioTracks.begin() + static_cast<std::ptrdiff_t>(std::min(index, m_audioTracks.size())),
                         track);
}

bool EditorSequence::RemoveTrack(const qvtl::QvID& id)
{
    // The audio list is searched only when no video track matched. The master is in neither list,
    // so its identifier gives false and it stays.
    return RemoveByID(m_videoTracks, id) || RemoveByID(m_audioTracks, id);
}

std::shared_ptr<AbstractSequenceTrack> EditorSequence::FindSequenceTrackByID(const qvtl::QvID& id) const
{
    for (const auto& track : m_videoTracks) {
        if (track->ID() == id)
            return track;
    }
    for (const auto& track : m_audioTracks) {
        if (track->ID() == id)
            return track;
    }
    // The master can be found here, although TrackIndex and RemoveTrack do not know it.
    if (m_masterTrack->ID() == id)
        return m_masterTrack;
    return nullptr;
}

} // namespace kesp::ledra
