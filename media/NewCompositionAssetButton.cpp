#include "media/NewCompositionAssetButton.h"

#include "app/KespDocument.h"
#include "app/KespUserPref.h"
#include "common/AssetInfo.h"
#include "common/CommandTransaction.h"
#include "common/KespSignals.h"
#include "common/SignalSlotController.h"
#include "engines/ledra/assets/AbstractAsset.h"
#include "engines/ledra/assets/MediaAsset.h"
#include "engines/ledra/core/AudioVideoSettings.h"
#include "engines/ledra/core/TimeCode.h"
#include "engines/ledra/project/Project.h"
#include "engines/ledra/sequence/EditorSequence.h"
#include "media/MediaCommon.h"
#include "media/MediaModel.h"
#include "projectio/ProjectPaths.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>

#include <stdexcept>

namespace kesp::ui::media {

struct NewCompositionAssetButton::Private {
    std::weak_ptr<MediaModel> model;
    std::vector<std::shared_ptr<ledra::AbstractAsset>> candidates;
};

NewCompositionAssetButton::NewCompositionAssetButton(QWidget* parent)
    : ElidedToolButton(parent)
    , d(std::make_unique<Private>())
{
}

NewCompositionAssetButton::~NewCompositionAssetButton() = default;

void NewCompositionAssetButton::SetModel(const std::shared_ptr<MediaModel>& model) { d->model = model; }

const std::vector<std::shared_ptr<ledra::AbstractAsset>>& NewCompositionAssetButton::Candidates() const
{
    return d->candidates;
}

namespace {

/// The settings of a shot made around `asset`: its size (the editing sequence's when it has
/// none) fitted to the renderer, the sequence's rate and pixel aspect, the preferred length.
common::CompositionAssetInfo ShotInfoFor(const ledra::Project& project, const ledra::AbstractAsset& asset)
{
    common::CompositionAssetInfo info;
    info.name = asset.Name();
    const auto& sequence = project.Sequence();
    const ledra::AudioVideoSettings settings = sequence ? sequence->Settings() : ledra::AudioVideoSettings();
    info.width = asset.Width() >= 1 ? asset.Width() : settings.Width();
    info.height = asset.Height() >= 1 ? asset.Height() : settings.Height();
    common::ProjectIO::ClampToMaxTextureSize(info.width, info.height);
    info.frameRate = settings.FrameRate() > 0.0 ? settings.FrameRate() : 30.0;
    info.pixelAspectRatio = settings.PixelAspectRatio();
    info.pixelAspectRatioValue = settings.PixelAspectRatioValue();
    info.duration = static_cast<int>(std::max<long long>(settings.FrameCount(), 1));
    ledra::TimeCode length(info.frameRate);
    if (ledra::TimeCode::FromString(common::KespUserPref::CompositionLength().toStdWString(), info.frameRate, length))
        info.duration = static_cast<int>(std::max<long long>(length.ToFrame(), 1));
    return info;
}

} // namespace

void NewCompositionAssetButton::dragEnterEvent(QDragEnterEvent* event)
{
    // Each entry is judged afresh.
    d->candidates.clear();
    const auto model = d->model.lock();
    const auto project = model ? model->CurrentProject() : nullptr;
    if (!project || !event->mimeData())
        return;
    try {
        for (const auto& asset : MediaCommon::ReadDraggedAssets(*project, event->mimeData()))
            if (asset->Type() != ledra::AssetType_Model3DAnimation && !asset->IsOffline())
                d->candidates.push_back(asset);
    } catch (const std::exception&) {
        // "Asset not found." or a damaged entry: the drag makes nothing here.
        d->candidates.clear();
    }
    if (!d->candidates.empty())
        event->acceptProposedAction();
}

void NewCompositionAssetButton::dragLeaveEvent(QDragLeaveEvent* event)
{
    d->candidates.clear();
    ElidedToolButton::dragLeaveEvent(event);
}

void NewCompositionAssetButton::dropEvent(QDropEvent* event)
{
    const auto model = d->model.lock();
    const auto project = model ? model->CurrentProject() : nullptr;
    const auto candidates = std::move(d->candidates);
    d->candidates.clear();
    const QMimeData* mime = event->mimeData();
    if (!project || !mime || candidates.empty()
        || !(mime->hasFormat(MediaCommon::MediaTreeFormat()) || mime->hasFormat(MediaCommon::TrimmerFormat())))
        return;
    const bool trimmer = !mime->hasFormat(MediaCommon::MediaTreeFormat());
    const auto document = model->Document();
    std::vector<ledra::AssetPtr> made;
    {
        common::CommandTransaction transaction(model, tr("Make Composite Shots"));
        for (const auto& asset : candidates) {
            common::CompositionAssetInfo info = ShotInfoFor(*project, *asset);
            MediaCommon::TrimRange trim;
            if (trimmer && asset->Type() == ledra::AssetType_Media) {
                const auto& media = static_cast<const ledra::MediaAsset&>(*asset);
                trim = MediaCommon::TrimRange{media.TrimmerInPoint(), media.TrimmerOutPoint()};
            }
            const qvtl::QvID id = MediaCommon::MakeCompositeShot(model, info, nullptr, asset, trim);
            if (const auto shot = project->Assets().GetByID(id))
                made.push_back(shot);
            if (const auto controller = document ? document->SignalSlotController() : nullptr)
                emit controller->SignalOpenComposition(id, -100.0);
        }
    }
    if (const auto& hub = document ? document->Signals() : nullptr)
        emit hub->RevealAssets(made);
    event->acceptProposedAction();
}

} // namespace kesp::ui::media
