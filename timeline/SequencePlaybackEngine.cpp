#include "timeline/SequencePlaybackEngine.h"

#include "engines/ledra/sequence/EditorSequence.h"

namespace kesp::ui::timeline {

SequencePlaybackEngine::SequencePlaybackEngine(std::shared_ptr<Delegate> delegate,
                                               const std::shared_ptr<ledra::EditorSequence>& sequence)
    : PlaybackEngine(std::move(delegate))
    , m_sequence(sequence)
    , m_id(sequence ? sequence->ID() : qvtl::QvID::Null())
{
}

SequencePlaybackEngine::~SequencePlaybackEngine() = default;

double SequencePlaybackEngine::FrameRate() const
{
    const auto sequence = m_sequence.lock();
    return sequence ? sequence->Settings().FrameRate() : 0.0;
}

ledra::FrameNumber SequencePlaybackEngine::FrameCount() const
{
    const auto sequence = m_sequence.lock();
    return sequence ? static_cast<ledra::FrameNumber>(sequence->Settings().FrameCount()) : 0;
}

} // namespace kesp::ui::timeline
