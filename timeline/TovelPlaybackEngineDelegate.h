#pragma once

#include "timeline/PlaybackEngine.h"

#include <QList>
#include <QPair>

#include <memory>

namespace kesp::ledra {
class Project;
} // namespace kesp::ledra

namespace kesp::tovel {
class Tovel;
} // namespace kesp::tovel

namespace kesp::ui::timeline {

/// The engines' link to the document's playback library. It readies a timeline of the project
/// (a composite shot, a media asset or the editing sequence) and keeps the record of the frames
/// played to the output. Both the project and the library are held weakly.
class TovelPlaybackEngineDelegate : public PlaybackEngine::Delegate {
public:
    TovelPlaybackEngineDelegate(const std::shared_ptr<ledra::Project>& project,
                                const std::shared_ptr<tovel::Tovel>& tovel);
    ~TovelPlaybackEngineDelegate() override;

    /// "The project is no longer open." once the project has gone; "The timeline to play is not
    /// in the project." for an identifier that is neither an asset nor the editing sequence.
    QString Prepare(const qvtl::QvID& timelineID) override;
    QString PlayFrame(const qvtl::QvID& timelineID, ledra::FrameNumber frame) override;
    void Release(const qvtl::QvID& timelineID) override;

    /// The single frames played to the output so far, oldest first.
    const QList<QPair<qvtl::QvID, ledra::FrameNumber>>& PlayedFrames() const { return m_played; }
    /// The timeline that is readied for playback; null when none.
    const qvtl::QvID& PreparedTimeline() const { return m_prepared; }
    std::shared_ptr<tovel::Tovel> Library() const { return m_tovel.lock(); }

private:
    std::weak_ptr<ledra::Project> m_project;
    std::weak_ptr<tovel::Tovel> m_tovel;
    qvtl::QvID m_prepared = qvtl::QvID::Null();
    QList<QPair<qvtl::QvID, ledra::FrameNumber>> m_played;
};

} // namespace kesp::ui::timeline
