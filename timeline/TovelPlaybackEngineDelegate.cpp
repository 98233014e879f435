/*
 * Adapts the tovel playback engine to the delegate interface and turns its error codes into
 * booleans. The operations here test the engine pointer first, so a delegate made without a
 * library reports failure rather than dereferencing null. The factory also registers a pair of
 * edit guard callbacks that lock the mixer while a project change runs during playback.
 */
#include "timeline/TovelPlaybackEngineDelegate.h"

#include "common/CommandProcessor.h"
#include "engines/tovel/Tovel.h"
#include "engines/tovel/TovelPlayback.h"

namespace kesp::ui::common {

// The engine is read from m_tovel, not from the parameter, which has been moved from by then. This
// relies on m_tovel being declared before m_playback.
TovelPlaybackEngineDelegate::TovelPlaybackEngineDelegate(std::shared_ptr<ledra::Project> project,
                                                         std::shared_ptr<tovel::Tovel> tovel)
    : m_project(std::move(project))
    , m_tovel(std::move(tovel))
    , m_playback(m_tovel ? m_tovel->Playback() : nullptr)
{
}

TovelPlaybackEngineDelegate::~TovelPlaybackEngineDelegate() = default;

bool TovelPlaybackEngineDelegate::Initialize(std::shared_ptr<ledra::CompositionAsset> composition)
{
    return m_playback && m_playback->Initialize(m_project, composition) == tovel::Err_None;
}

bool TovelPlaybackEngineDelegate::Initialize(std::shared_ptr<ledra::EditorSequence> sequence)
{
    return m_playback && m_playback->Initialize(m_project, sequence) == tovel::Err_None;
}

bool TovelPlaybackEngineDelegate::Initialize(std::shared_ptr<ledra::MediaAsset> media)
{
    return m_playback && m_playback->Initialize(m_project, media) == tovel::Err_None;
}

bool TovelPlaybackEngineDelegate::IsInitialized() { return m_playback && m_playback->IsInitialized(); }

bool TovelPlaybackEngineDelegate::IsPlaying() { return m_playback && m_playback->IsPlaying(); }

int32_t TovelPlaybackEngineDelegate::CurrentPlaybackVideoFrame()
{
    // -1 stands for no engine, as frame 0 would look like a real position.
    return m_playback ? m_playback->CurrentPlaybackVideoFrame() : -1;
}

bool TovelPlaybackEngineDelegate::PlayFrame(int32_t frame)
{
    return m_playback && m_playback->PlayFrame(frame) == tovel::Err_None;
}

bool TovelPlaybackEngineDelegate::PlayFromFrame(int32_t frame, PlaybackEngine::Direction direction, int32_t speed,
                                                std::function<void()> onFinished)
{
    if (!m_playback)
        return false;
    // A direction other than Backward plays forward.
    const auto libraryDirection =
        direction == PlaybackEngine::Backward ? tovel::PlaybackDirection_Backward : tovel::PlaybackDirection_Forward;
    // Calling an empty std::function throws, so the wrapper tests it when playback ends. The
    // library's pointer argument is unused and passed as null below.
    auto callback = [onFinished = std::move(onFinished)](void*) {
        if (onFinished)
            onFinished();
    };
    return m_playback->PlayFromFrame(frame, libraryDirection, speed, callback, nullptr) == tovel::Err_None;
}

bool TovelPlaybackEngineDelegate::SkipToFrame(int32_t frame)
{
    return m_playback && m_playback->SkipToFrame(frame) == tovel::Err_None;
}

bool TovelPlaybackEngineDelegate::Stop() { return m_playback && m_playback->Stop() == tovel::Err_None; }

bool TovelPlaybackEngineDelegate::FlushQueuedPlaybackSamples()
{
    return m_playback && m_playback->FlushQueuedPlaybackSamples() == tovel::Err_None;
}

std::unique_ptr<PlaybackEngine::Delegate> CreateTovelPlaybackEngineDelegate(std::shared_ptr<ledra::Project> project,
                                                                            std::shared_ptr<tovel::Tovel> tovel)
{
    if (tovel) {
        // While the library plays, its mix thread reads the project: every command that changes
        // the project holds the mix lock meanwhile, so that no block is mixed from half an edit.
        const std::weak_ptr<tovel::PlaybackEngine> playback = tovel->Playback();
        // Weak pointers keep the registered guard from prolonging the life of the engine or the
        // mixer.
        const std::weak_ptr<tovel::AudioMixer> mixer = tovel->Mixer();
        // Both callbacks share this slot, so the unlock goes to the very mixer that was locked,
        // even if playback stops during the edit.
        auto held = std::make_shared<std::shared_ptr<tovel::AudioMixer>>();
        CommandProcessor::SetEditGuard(
            [playback, mixer, held] {
                const auto engine = playback.lock();
                *held = engine && engine->IsPlaying() ? mixer.lock() : nullptr;
                // The slot stays null when nothing plays or the mixer is gone, and the edit then
                // runs without a lock.
                if (*held)
                    (*held)->LockForChange();
            },
            [held] {
                if (*held)
                    (*held)->UnlockAfterChange();
                // Drops the strong reference, so the mixer is kept alive only while an edit is
                // under way.
                held->reset();
            });
    }
    return std::make_unique<TovelPlaybackEngineDelegate>(std::move(project), std::move(tovel));
}

} // namespace kesp::ui::common
