#pragma once

#include "timeline/PlaybackEngine.h"

#include <memory>

namespace kesp::ledra {
class EditorSequence;
} // namespace kesp::ledra

namespace kesp::ui::timeline {

/// Plays the editing sequence at its frame rate over its frame count. The sequence is held
/// weakly: once it is gone the engine no longer plays.
class SequencePlaybackEngine : public PlaybackEngine {
    Q_OBJECT

public:
    SequencePlaybackEngine(std::shared_ptr<Delegate> delegate, const std::shared_ptr<ledra::EditorSequence>& sequence);
    ~SequencePlaybackEngine() override;

    qvtl::QvID AssetID() const override { return m_id; }
    std::shared_ptr<ledra::EditorSequence> Sequence() const { return m_sequence.lock(); }

signals:
    /// A frame of the sequence to show; the viewers turn `FrameReady` into it.
    void DisplayFrame(const std::shared_ptr<kesp::ledra::EditorSequence>& sequence, kesp::ledra::FrameNumber frame);

protected:
    double FrameRate() const override;
    ledra::FrameNumber FrameCount() const override;

private:
    std::weak_ptr<ledra::EditorSequence> m_sequence;
    qvtl::QvID m_id;
};

} // namespace kesp::ui::timeline
