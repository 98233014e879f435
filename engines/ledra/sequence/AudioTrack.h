#pragma once

#include "engines/ledra/sequence/AbstractSequenceTrack.h"

namespace kesp::ledra {

/// An audio track, or the sequence's master track: <AudioTrack> common parts,
/// <IsMaster/> <IsMuted/> <GraphMode/>
class AudioTrack : public AbstractSequenceTrack {
public:
    /// 1 the clips' graphs, 2 the track's graph.
    enum GraphModeType { ClipGraphs = 1, TrackGraph = 2 };

    /// A track outside any sequence.
    static std::shared_ptr<AudioTrack> Create(const std::wstring& name);
    static std::shared_ptr<AudioTrack> CreateMaster(const std::wstring& name);

    TrackType Type() const override { return Audio; }
    bool IsMaster() const { return m_master; }
    bool IsMuted() const { return m_muted; }
    void SetMuted(bool muted) { m_muted = muted; }
    int GraphMode() const { return m_graphMode; }
    void SetGraphMode(int mode) { m_graphMode = mode; }

    XmlNode Serialize(XmlNode& parent) const override;
    static std::shared_ptr<AudioTrack> CreateFromXml(const XmlNode& element);
    std::shared_ptr<AbstractSequenceTrack> Copy(unsigned options) const override;

private:
    AudioTrack(const std::wstring& name, bool master, bool fresh)
        : AbstractSequenceTrack(name, fresh)
        , m_master(master)
    {
    }
    AudioTrack(const AudioTrack& source, unsigned options);

    bool m_master = false;
    bool m_muted = false;
    int m_graphMode = ClipGraphs;
};

} // namespace kesp::ledra
