#include "timeline/TovelPlaybackEngineDelegate.h"

#include "engines/ledra/assets/AssetList.h"
#include "engines/ledra/assets/CompositionAsset.h"
#include "engines/ledra/project/Project.h"
#include "engines/ledra/sequence/EditorSequence.h"
#include "engines/tovel/Tovel.h"
#include "engines/tovel/TovelPlayback.h"

#include <QCoreApplication>

namespace kesp::ui::timeline {

namespace {

QString Text(const char* text) { return QCoreApplication::translate("TovelPlaybackEngineDelegate", text); }

/// The error text for a timeline that cannot play; empty when it can.
QString CheckTimeline(const std::shared_ptr<ledra::Project>& project, const qvtl::QvID& timelineID)
{
    if (!project)
        return Text("The project is no longer open.");
    const auto& sequence = project->Sequence();
    if (sequence && sequence->ID() == timelineID)
        return QString();
    if (project->Assets().GetByID(timelineID))
        return QString();
    return Text("The timeline to play is not in the project.");
}

/// Readies the library's engine for the timeline unless it is already.
void ReadyLibrary(const std::shared_ptr<ledra::Project>& project, tovel::Tovel& library, const qvtl::QvID& timelineID)
{
    const auto& playback = library.Playback();
    if (playback->TimelineID() == timelineID)
        return;
    if (project->Sequence() && project->Sequence()->ID() == timelineID)
        playback->Initialize(project, project->Sequence());
    else if (const auto composition =
                 std::dynamic_pointer_cast<ledra::CompositionAsset>(project->Assets().GetByID(timelineID)))
        playback->Initialize(project, composition);
}

} // namespace

TovelPlaybackEngineDelegate::TovelPlaybackEngineDelegate(const std::shared_ptr<ledra::Project>& project,
                                                         const std::shared_ptr<tovel::Tovel>& tovel)
    : m_project(project)
    , m_tovel(tovel)
{
}

TovelPlaybackEngineDelegate::~TovelPlaybackEngineDelegate() = default;

QString TovelPlaybackEngineDelegate::Prepare(const qvtl::QvID& timelineID)
{
    const QString error = CheckTimeline(m_project.lock(), timelineID);
    m_prepared = error.isEmpty() ? timelineID : qvtl::QvID::Null();
    return error;
}

QString TovelPlaybackEngineDelegate::PlayFrame(const qvtl::QvID& timelineID, ledra::FrameNumber frame)
{
    const auto project = m_project.lock();
    const QString error = CheckTimeline(project, timelineID);
    if (!error.isEmpty())
        return error;
    m_played.append({timelineID, frame});
    // The frame's sound goes to the library's output.
    if (const auto library = m_tovel.lock()) {
        ReadyLibrary(project, *library, timelineID);
        library->Playback()->PlayFrame(timelineID, frame);
    }
    return error;
}

void TovelPlaybackEngineDelegate::Release(const qvtl::QvID& timelineID)
{
    if (m_prepared == timelineID)
        m_prepared = qvtl::QvID::Null();
}

} // namespace kesp::ui::timeline
