/*
 * Makes composite shots from assets dragged onto a button. A drag that enters fills a list of
 * candidates and is accepted only if that list is not empty; leaving clears the list, and a drop
 * takes it over, makes the shots, opens them and has them revealed. The drop trusts the list
 * gathered on entry and does not read the assets again.
 */
#include "media/NewCompositionAssetButton.h"

#include "common/AssetInfo.h"
#include "common/CommandTransaction.h"
#include "common/KespSignals.h"
#include "common/SignalSlotController.h"
#include "common/application/KespDocument.h"
#include "common/settings/KespUserPref.h"
#include "engines/ledra/assets/AbstractAsset.h"
#include "engines/ledra/assets/CompositionAsset.h"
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
    // Held weakly, so the button does not keep the model alive; each handler that needs it locks
    // it anew.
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

void NewCompositionAssetButton::dragEnterEvent(QDragEnterEvent* event)
{
    // Each entry is judged afresh.
    d->candidates.clear();
    const auto model = d->model.lock();
    const auto project = model ? model->CurrentProject() : nullptr;
    if (!project || !event->mimeData())
        return;
    // Reading can throw, and the handler then empties the list. Assets the filter turns down are
    // merely left out: two usable assets and an offline one give two candidates.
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
    // Taken out before the checks below, so a drop that returns early leaves no candidates behind
    // for the next drag.
    const auto candidates = std::move(d->candidates);
    d->candidates.clear();
    const QMimeData* mime = event->mimeData();
    if (!project || !mime || candidates.empty()
        || !(mime->hasFormat(MediaCommon::MediaTreeFormat()) || mime->hasFormat(MediaCommon::TrimmerFormat())))
        return;
    // The tree format wins when the data carries both; the drop counts as the trimmer's only when
    // that format is absent.
    const bool trimmer = !mime->hasFormat(MediaCommon::MediaTreeFormat());
    const auto document = model->Document();
    std::vector<ledra::AssetPtr> made;
    for (const auto& shot : MediaCommon::MakeCompositeShots(model, candidates, trimmer)) {
        made.push_back(shot);
        // Without a document or controller the shots are still made, they just do not open.
        if (const auto controller = document ? document->SignalSlotController() : nullptr)
            emit controller->SignalOpenComposition(shot->ID(), -100.0);
    }
    // Sent once after the loop, so the receiver gets the new shots as one list.
    if (const auto& hub = document ? document->Signals() : nullptr)
        emit hub->RevealAssets(made);
    event->acceptProposedAction();
}

} // namespace kesp::ui::media
