#pragma once

#include "timeline/PlaybackEngine.h"

#include <memory>

namespace kesp::ui::common {

/// Plays the editing sequence (the sequence viewer).
class SequencePlaybackEngine : public PlaybackEngine {
    Q_OBJECT

public:
    SequencePlaybackEngine(std::shared_ptr<ledra::Project> project, std::shared_ptr<tovel::Tovel> tovel,
                           std::shared_ptr<ledra::EditorSequence> sequence);
    SequencePlaybackEngine(std::unique_ptr<Delegate> delegate, std::shared_ptr<ledra::EditorSequence> sequence);
    ~SequencePlaybackEngine() override;

    int32_t FrameCount() override;
    qvtl::QvID AssetID() override;
    /// Throws "Could not initialize the playback engine for the sequence." when refused.
    void Initialize() override;
    const std::shared_ptr<ledra::EditorSequence>& Sequence() const { return m_sequence; }

signals:
    void DisplayFrame(std::shared_ptr<kesp::ledra::EditorSequence> editorSequence, kesp::ledra::FrameNumber frame);

private:
    std::shared_ptr<ledra::EditorSequence> m_sequence;
};

} // namespace kesp::ui::common
