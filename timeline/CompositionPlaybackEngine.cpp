#include "timeline/CompositionPlaybackEngine.h"

#include "engines/ledra/assets/CompositionAsset.h"

namespace kesp::ui::timeline {

CompositionPlaybackEngine::CompositionPlaybackEngine(std::shared_ptr<Delegate> delegate,
                                                     const std::shared_ptr<ledra::CompositionAsset>& composition)
    : PlaybackEngine(std::move(delegate))
    , m_composition(composition)
    , m_id(composition ? composition->ID() : qvtl::QvID::Null())
{
}

CompositionPlaybackEngine::~CompositionPlaybackEngine() = default;

double CompositionPlaybackEngine::FrameRate() const
{
    const auto composition = m_composition.lock();
    return composition ? composition->Settings().FrameRate() : 0.0;
}

ledra::FrameNumber CompositionPlaybackEngine::FrameCount() const
{
    const auto composition = m_composition.lock();
    return composition ? static_cast<ledra::FrameNumber>(composition->Settings().FrameCount()) : 0;
}

} // namespace kesp::ui::timeline
