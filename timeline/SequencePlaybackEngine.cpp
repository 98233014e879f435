/*
 * Supplies the base engine with one sequence: its length, its ID and the readying of the delegate.
 * Each `FrameReady` of the base leaves again as `DisplayFrame` with the sequence attached.
 */
#include "timeline/SequencePlaybackEngine.h"

#include "engines/ledra/sequence/EditorSequence.h"

#include <stdexcept>

namespace kesp::ui::common {

// Hands over to the other constructor, so that both ways of building share its signal connection.
SequencePlaybackEngine::SequencePlaybackEngine(std::shared_ptr<ledra::Project> project,
                                               std::shared_ptr<tovel::Tovel> tovel,
                                               std::shared_ptr<ledra::EditorSequence> sequence)
    : SequencePlaybackEngine(CreateTovelPlaybackEngineDelegate(std::move(project), std::move(tovel)),
                             std::move(sequence))
{
}

SequencePlaybackEngine::SequencePlaybackEngine(std::unique_ptr<Delegate> delegate,
                                               std::shared_ptr<ledra::EditorSequence> sequence)
    : PlaybackEngine(std::move(delegate))
    , m_sequence(std::move(sequence))
{
    // Being direct, the connection emits `DisplayFrame` inside the emission of `FrameReady`, in
    // the same thread and before that returns.
    connect(
        this, &PlaybackEngine::FrameReady, this,
        [this](ledra::FrameNumber frame) { emit DisplayFrame(m_sequence, frame); }, Qt::DirectConnection);
}

SequencePlaybackEngine::~SequencePlaybackEngine() = default;

int32_t SequencePlaybackEngine::FrameCount()
{
    return m_sequence ? static_cast<int32_t>(m_sequence->Settings().FrameCount()) : 0;
}

qvtl::QvID SequencePlaybackEngine::AssetID() { return m_sequence ? m_sequence->ID() : qvtl::QvID::Null(); }

void SequencePlaybackEngine::Initialize()
{
    // The override returns nothing, so a refusal travels as an exception, which the base's
    // `Prepare` reports through `Error`.
    if (!PlaybackDelegate().Initialize(m_sequence))
        throw std::runtime_error("Could not initialize the playback engine for the sequence.");
}

} // namespace kesp::ui::common
