#include "timeline/PlaybackEngine.h"

namespace kesp::ui::timeline {

PlaybackEngine::PlaybackEngine() = default;
PlaybackEngine::~PlaybackEngine() = default;

bool PlaybackEngine::IsPlaying() const { return m_timer.isActive(); }

QTimer& PlaybackEngine::PlaybackTimer() { return m_timer; }

} // namespace kesp::ui::timeline
