#pragma once

// A playback delegate whose library is a script: each call is written to a log and answers what
// the test set. The test plays the library's clock by setting `frame` and ends the library's run
// by calling `Finish` (from any thread, as the library may).

#include "timeline/PlaybackEngine.h"

#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>
#include <memory>

namespace zdtest {

struct PlaybackScript {
    bool initializes = true;
    bool initialized = true;
    std::atomic<bool> playing{false};
    int32_t frame = 0;
    bool playFrame = true;
    bool playFromFrame = true;
    bool skip = true;
    bool stop = true;
    QStringList log;
    std::function<void()> onFinished;
    std::shared_ptr<kesp::tovel::Tovel> library;

    /// Back to a library that does everything asked, with an empty log.
    void Reset()
    {
        initializes = initialized = playFrame = playFromFrame = skip = stop = true;
        playing = false;
        frame = 0;
        log.clear();
        onFinished = nullptr;
        library.reset();
    }

    /// The library reached the end: it stops and calls the completion callback.
    void Finish()
    {
        playing = false;
        if (onFinished)
            onFinished();
    }
};

class ScriptedPlaybackDelegate : public kesp::ui::common::PlaybackEngine::Delegate {
public:
    using Direction = kesp::ui::common::PlaybackEngine::Direction;

    explicit ScriptedPlaybackDelegate(std::shared_ptr<PlaybackScript> script)
        : m_script(std::move(script))
    {
    }

    bool Initialize(std::shared_ptr<kesp::ledra::CompositionAsset>) override { return Log("Initialize(shot)"); }
    bool Initialize(std::shared_ptr<kesp::ledra::EditorSequence>) override { return Log("Initialize(sequence)"); }
    bool Initialize(std::shared_ptr<kesp::ledra::MediaAsset>) override { return Log("Initialize(media)"); }
    bool IsInitialized() override { return m_script->initialized; }
    bool IsPlaying() override { return m_script->playing; }
    int32_t CurrentPlaybackVideoFrame() override { return m_script->frame; }
    bool PlayFrame(int32_t frame) override
    {
        m_script->log << QStringLiteral("PlayFrame(%1)").arg(frame);
        return m_script->playFrame;
    }
    bool PlayFromFrame(int32_t frame, Direction direction, int32_t speed, std::function<void()> onFinished) override
    {
        m_script->log << QStringLiteral("PlayFromFrame(%1, %2, %3)").arg(frame).arg(int(direction)).arg(speed);
        if (!m_script->playFromFrame)
            return false;
        m_script->playing = true;
        m_script->frame = frame;
        m_script->onFinished = std::move(onFinished);
        return true;
    }
    bool SkipToFrame(int32_t frame) override
    {
        m_script->log << QStringLiteral("SkipToFrame(%1)").arg(frame);
        if (m_script->skip)
            m_script->frame = frame;
        return m_script->skip;
    }
    bool Stop() override
    {
        m_script->log << QStringLiteral("Stop");
        m_script->playing = false;
        return m_script->stop;
    }
    bool FlushQueuedPlaybackSamples() override
    {
        m_script->log << QStringLiteral("Flush");
        return true;
    }
    std::shared_ptr<kesp::tovel::Tovel> Library() const override { return m_script->library; }

private:
    bool Log(const char* call)
    {
        m_script->log << QString::fromLatin1(call);
        return m_script->initializes;
    }

    std::shared_ptr<PlaybackScript> m_script;
};

} // namespace zdtest
