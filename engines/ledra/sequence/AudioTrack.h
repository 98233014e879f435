#pragma once

#include "engines/ledra/sequence/AbstractSequenceTrack.h"

namespace kesp::ledra {

class EditorSequence;

/// An audio track, or the sequence's master track: <AudioTrack> common parts,
/// <IsMaster/> <IsMuted/> <GraphMode/> [<IsSolo/>] (written only while the track is solo)
class AudioTrack : public AbstractSequenceTrack {
public:
    /// 1 the clips' graphs, 2 the track's graph.
    enum GraphModeType { ClipGraphs = 1, TrackGraph = 2 };

    /// A track outside any sequence.
    static std::shared_ptr<AudioTrack> Create(const std::wstring& name);
    /// A track for the sequence, not yet in it (its parent sequence is set).
    static std::shared_ptr<AudioTrack> Create(const std::shared_ptr<EditorSequence>& sequence,
                                              const std::wstring& name);
    static std::shared_ptr<AudioTrack> CreateMaster(const std::wstring& name);

    TrackType Type() const override { return Audio; }
    bool IsMaster() const { return m_master; }
    bool IsMuted() const { return m_muted; }
    void SetMuted(bool muted) { m_muted = muted; }
    bool IsSolo() const { return m_solo; }
    void SetSolo(bool solo) { m_solo = solo; }
    int GraphMode() const { return m_graphMode; }
    void SetGraphMode(int mode) { m_graphMode = mode; }

    XmlNode Serialize(XmlNode& parent) const override;
    static std::shared_ptr<AudioTrack> CreateFromXml(const XmlNode& element,
                                                     const std::shared_ptr<AbstractPluginManager>& plugins = nullptr);
    std::shared_ptr<AbstractSequenceTrack> Copy(unsigned options) const override;

private:
    AudioTrack(const std::wstring& name, bool master, bool fresh)
        : AbstractSequenceTrack(name, fresh)
        , m_master(master)
    {
        CreateDefaultProperties(Audio);
    }
    AudioTrack(const AudioTrack& source, unsigned options);

    bool m_master = false;
    bool m_muted = false;
    bool m_solo = false;
    int m_graphMode = ClipGraphs;
};

} // namespace kesp::ledra
