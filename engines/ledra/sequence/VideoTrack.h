#pragma once

#include "engines/ledra/sequence/AbstractSequenceTrack.h"

namespace kesp::ledra {

class EditorSequence;

/// A video track: <VideoTrack> common parts, <IsVisible/>
class VideoTrack : public AbstractSequenceTrack {
public:
    /// A track outside any sequence.
    static std::shared_ptr<VideoTrack> Create(const std::wstring& name);
    /// A track for the sequence, not yet in it (its parent sequence is set).
    static std::shared_ptr<VideoTrack> Create(const std::shared_ptr<EditorSequence>& sequence,
                                              const std::wstring& name);

    TrackType Type() const override { return Video; }
    bool IsVisible() const { return m_visible; }
    void SetVisible(bool visible) { m_visible = visible; }

    XmlNode Serialize(XmlNode& parent) const override;
    static std::shared_ptr<VideoTrack> CreateFromXml(const XmlNode& element,
                                                     const std::shared_ptr<AbstractPluginManager>& plugins = nullptr);
    std::shared_ptr<AbstractSequenceTrack> Copy(unsigned options) const override;

private:
    VideoTrack(const std::wstring& name, bool fresh)
        : AbstractSequenceTrack(name, fresh)
    {
        CreateDefaultProperties(Video);
    }
    VideoTrack(const VideoTrack& source, unsigned options);

    bool m_visible = true;
};

} // namespace kesp::ledra
