/*
 * Adapts the general playback engine to a single composite shot: the base class and its delegate
 * do the playing, while this class supplies the shot's length and ID and adds the shot to each
 * frame signal.
 */
#include "timeline/CompositionPlaybackEngine.h"

#include "engines/ledra/assets/CompositionAsset.h"

#include <stdexcept>

namespace kesp::ui::common {

CompositionPlaybackEngine::CompositionPlaybackEngine(std::shared_ptr<ledra::Project> project,
                                                     std::shared_ptr<tovel::Tovel> tovel,
                                                     std::shared_ptr<ledra::CompositionAsset> composition)
    : CompositionPlaybackEngine(CreateTovelPlaybackEngineDelegate(std::move(project), std::move(tovel)),
                                std::move(composition))
{
}

CompositionPlaybackEngine::CompositionPlaybackEngine(std::unique_ptr<Delegate> delegate,
                                                     std::shared_ptr<ledra::CompositionAsset> composition)
    : PlaybackEngine(std::move(delegate))
    , m_composition(std::move(composition))
{
    // With a direct connection DisplayFrame is emitted in the thread that emits FrameReady, before
    // that emission returns. Receivers' own connection types decide where they run.
    connect(
        this, &PlaybackEngine::FrameReady, this,
        [this](ledra::FrameNumber frame) { emit DisplayFrame(m_composition, frame); }, Qt::DirectConnection);
}

CompositionPlaybackEngine::~CompositionPlaybackEngine() = default;

int32_t CompositionPlaybackEngine::FrameCount()
{
    // Without a composition the length is 0, and AssetID likewise falls back to the null ID.
    return m_composition ? static_cast<int32_t>(m_composition->Settings().FrameCount()) : 0;
}

qvtl::QvID CompositionPlaybackEngine::AssetID() { return m_composition ? m_composition->ID() : qvtl::QvID::Null(); }

void CompositionPlaybackEngine::Initialize()
{
    // A refusal by the delegate becomes an exception, so callers must be ready to catch it.
    if (!PlaybackDelegate().Initialize(m_composition))
        throw std::runtime_error("Could not initialize the playback engine for the composite shot");
}

} // namespace kesp::ui::common
