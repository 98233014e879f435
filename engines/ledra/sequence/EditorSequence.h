#pragma once

#include "engines/ledra/core/AudioVideoSettings.h"
#include "engines/ledra/core/Enumerations.h"
#include "engines/ledra/sequence/AudioTrack.h"
#include "engines/ledra/sequence/VideoTrack.h"
#include "engines/ledra/view/PanelRenderState.h"

#include <functional>
#include <memory>
#include <vector>

namespace kesp::ledra {

/// The project's editing sequence: its settings, video tracks (index 0 the bottom one),
/// audio tracks (index 0 the top one) and the master audio track apart from them.
///
///   <EditorSequence> <ID/> <Name/> <AudioVideoSettings/> <CurrentFrame/> <InPoint/>
///     <OutPoint/> <TimelineSnapMode/> <VideoTrackPreviewSize/> <AudioTrackPreviewSize/>
///     <TrackPreviewMode/> [<TimelineZoom/>] [<TimelineScrollSyncMode/>] <VideoTracks/> <AudioTracks/>
///     <AudioMasterTrack> <AudioTrack/>
///   </AudioMasterTrack> </EditorSequence>
class EditorSequence {
public:
    /// Track preview sizes: 1000 Small, 1001 Medium, 1002 Large, 1003 Extra Large.
    enum PreviewSize { PreviewSize_Small = 1000, PreviewSize_Medium, PreviewSize_Large, PreviewSize_ExtraLarge };
    /// Track preview modes: 1000 None, 1001 Start/End, 1002 Full.
    enum PreviewMode { PreviewMode_None = 1000, PreviewMode_StartEnd, PreviewMode_Full };

    /// A sequence with a master audio track, one video track and one audio track.
    static std::shared_ptr<EditorSequence> Create(const std::wstring& name, const AudioVideoSettings& settings);
    static std::shared_ptr<EditorSequence> CreateFromXml(
        const XmlNode& element, const std::shared_ptr<AbstractPluginManager>& plugins = nullptr);
    XmlNode Serialize(XmlNode& parent) const;
    /// An independent sequence; option 0 gives it and its tracks fresh identifiers.
    std::shared_ptr<EditorSequence> Copy(unsigned options) const;

    const qvtl::QvID& ID() const { return m_id; }
    const std::wstring& Name() const { return m_name; }
    void SetName(const std::wstring& name) { m_name = name; }
    const AudioVideoSettings& Settings() const { return m_settings; }
    AudioVideoSettings& Settings() { return m_settings; }

    const std::vector<std::shared_ptr<VideoTrack>>& VideoTracks() const { return m_videoTracks; }
    const std::vector<std::shared_ptr<AudioTrack>>& AudioTracks() const { return m_audioTracks; }
    const std::shared_ptr<AudioTrack>& AudioMasterTrack() const { return m_masterTrack; }
    /// Inserts at the index (past the end appends) and makes the sequence the track's parent.
    void InsertVideoTrack(std::size_t index, const std::shared_ptr<VideoTrack>& track);
    void InsertAudioTrack(std::size_t index, const std::shared_ptr<AudioTrack>& track);
    /// Removes a video or audio track (never the master); false when there is none.
    bool RemoveTrack(const qvtl::QvID& id);
    /// A video, audio or master track of that identifier, or null.
    std::shared_ptr<AbstractSequenceTrack> FindSequenceTrackByID(const qvtl::QvID& id) const;
    /// True while no track (the master track included) holds a clip.
    bool IsEmpty() const;
    /// The position of a video or audio track in its list (0 the bottom video track, the top
    /// audio track); -1 for the master track and for tracks the sequence does not hold.
    int TrackIndex(const qvtl::QvID& id) const;
    /// The clip of that identifier on any track, or null.
    SequenceObjectPtr FindSequenceObjectByID(const qvtl::QvID& id) const;
    SequenceObjectPtr FindObjectByID(const qvtl::QvID& id) const { return FindSequenceObjectByID(id); }
    /// The clip of that identifier on a video track, or null.
    SequenceObjectPtr FindVisualObjectByID(const qvtl::QvID& id) const;
    /// The clip of that identifier on an audio track or the master track, or null.
    SequenceObjectPtr FindAudioObjectByID(const qvtl::QvID& id) const;
    /// The transition of that identifier on any track, or null.
    TransitionPtr FindTransitionByID(const qvtl::QvID& id) const;
    /// Calls `visit` for every track: video tracks bottom up, audio tracks top down, then the master.
    void ForEachTrack(const std::function<void(const std::shared_ptr<AbstractSequenceTrack>&)>& visit) const;

    int CurrentFrame() const { return m_currentFrame; }
    void SetCurrentFrame(int frame) { m_currentFrame = frame; }
    int InPoint() const { return m_inPoint; }
    /// Exclusive.
    int OutPoint() const { return m_outPoint; }
    void SetInPoint(int frame) { m_inPoint = frame; }
    void SetOutPoint(int frame) { m_outPoint = frame; }
    SnapMode TimelineSnapMode() const { return m_snapMode; }
    void SetTimelineSnapMode(SnapMode mode) { m_snapMode = mode; }
    int SequenceVideoTrackPreviewSize() const { return m_videoPreviewSize; }
    void SetSequenceVideoTrackPreviewSize(int size) { m_videoPreviewSize = size; }
    int SequenceAudioTrackPreviewSize() const { return m_audioPreviewSize; }
    void SetSequenceAudioTrackPreviewSize(int size) { m_audioPreviewSize = size; }
    int SequenceTrackPreviewMode() const { return m_previewMode; }
    void SetSequenceTrackPreviewMode(int mode) { m_previewMode = mode; }
    /// The timeline's zoom, 0 to 1, as the sequence panel last left it.
    double TimelineZoom() const { return m_timelineZoom; }
    void SetTimelineZoom(double zoom) { m_timelineZoom = zoom; }
    /// Whether the audio tracks scroll with the video tracks.
    bool TimelineScrollSyncMode() const { return m_scrollSync; }
    /// How the sequence's times are shown: 1000 time code, 1001 frame numbers.
    int TimeFormat() const { return m_timeFormat; }
    void SetTimeFormat(int format) { m_timeFormat = format; }
    void SetTimelineScrollSyncMode(bool sync) { m_scrollSync = sync; }

    /// The render state of the sequence's viewer panel (not saved).
    PanelRenderState& PanelState() { return m_panelState; }
    const PanelRenderState& PanelState() const { return m_panelState; }

private:
    EditorSequence() = default;
    /// Makes this sequence the parent of every track and clip.
    void AdoptTracks();
    /// After reading: XmlParseException when two clips share an identifier; links naming no
    /// clip of the sequence are cleared with a warning.
    void CheckClipIdentities();

    qvtl::QvID m_id = qvtl::QvID::Null();
    std::wstring m_name;
    AudioVideoSettings m_settings;
    std::vector<std::shared_ptr<VideoTrack>> m_videoTracks;
    std::vector<std::shared_ptr<AudioTrack>> m_audioTracks;
    std::shared_ptr<AudioTrack> m_masterTrack;
    int m_currentFrame = 0;
    int m_inPoint = 0;
    int m_outPoint = 0;
    SnapMode m_snapMode = SnapMode_On;
    int m_videoPreviewSize = PreviewSize_Medium;
    int m_audioPreviewSize = PreviewSize_Medium;
    int m_previewMode = PreviewMode_StartEnd;
    double m_timelineZoom = 0.5;
    bool m_scrollSync = false;
    int m_timeFormat = 1000;
    PanelRenderState m_panelState;
};

} // namespace kesp::ledra
