/*
 * Offers four frame commands and passes each on, with the objects it applies to, as a signal. The
 * two update methods filter a selection into weak lists and enable or disable the whole group by
 * the result. When an action is triggered, Run locks the stored objects and emits the signal that
 * matches the action and the kind of object. Clips and layers are kept in separate lists, and an
 * update replaces only its own.
 */
#include "widgets/TransformActionGroup.h"

#include "engines/ledra/layers/AbstractLayer.h"
#include "engines/ledra/project/Project.h"
#include "engines/ledra/sequence/AssetVisualObject.h"
#include "engines/ledra/sequence/VisualObject.h"
#include "widgets/SelectionObjects.h"

#include <QPointer>

#include <vector>

namespace kesp::ui::common {

struct TransformActionGroup::Private {
    QPointer<QAction> fitToFrame;
    QPointer<QAction> fitToFrameWidth;
    QPointer<QAction> fitToFrameHeight;
    QPointer<QAction> centerInFrame;
    // Weak, so that a remembered selection does not keep removed objects alive.
    std::vector<std::weak_ptr<ledra::VisualObject>> clips;
    std::vector<std::weak_ptr<ledra::AbstractLayer>> layers;
};

namespace {

// The objects of the list that are still alive.
template <class T>
std::set<std::shared_ptr<T>> Alive(const std::vector<std::weak_ptr<T>>& objects)
{
    // The strong pointers hold the objects for as long as the signal is being handled.
    std::set<std::shared_ptr<T>> alive;
    for (const auto& object : objects) {
        if (auto locked = object.lock())
            alive.insert(std::move(locked));
    }
    return alive;
}

} // namespace

TransformActionGroup::TransformActionGroup()
    : QActionGroup(nullptr)
    , d(std::make_unique<Private>())
{
    // QActionGroup is exclusive by default, but these are independent commands and not a choice of
    // one.
    setExclusive(false);
    d->fitToFrame = addAction(tr("Fit To Frame"));
    d->fitToFrameWidth = addAction(tr("Fit To Frame Width"));
    d->fitToFrameHeight = addAction(tr("Fit To Frame Height"));
    // The separator belongs to the group as well, so EnableAll reaches it; Run has no signal for
    // it.
    addAction(QString())->setSeparator(true);
    d->centerInFrame = addAction(tr("Center In Frame"));
    // One connection serves the whole group; Run tells the commands apart by comparing action
    // pointers.
    connect(this, &QActionGroup::triggered, this, &TransformActionGroup::Run);
}

TransformActionGroup::~TransformActionGroup() = default;

bool TransformActionGroup::UpdateFromVisualObjects(const std::shared_ptr<ledra::Project>& project,
                                                   const std::set<std::shared_ptr<ledra::VisualObject>>& clips)
{
    // Starts afresh, so nothing from the previous selection remains. A video asset, a sound-only
    // asset and a text clip leave two entries, and the result is true.
    d->clips.clear();
    for (const auto& clip : clips) {
        if (!clip)
            continue;
        // Content types not named in the switch keep this false and are left out.
        bool qualifies = false;
        switch (clip->ContentType()) {
        case ledra::AbstractSequenceObject::Content_Asset: {
            const auto* assetClip = dynamic_cast<const ledra::AssetVisualObject*>(clip.get());
            // A failed cast, a null project or an asset that is not found all give null, and the
            // clip is skipped.
            const auto asset = assetClip && project ? assetClip->Asset(project->Assets()) : nullptr;
            qualifies = asset && asset->HasVideo();
            break;
        }
        case ledra::AbstractSequenceObject::Content_Text:
        // These need no asset, so they qualify even without a project.
        case ledra::AbstractSequenceObject::Content_Grade: qualifies = true; break;
        }
        if (qualifies)
            d->clips.push_back(clip);
    }
    EnableAll(!d->clips.empty());
    return !d->clips.empty();
}

bool TransformActionGroup::UpdateFromLayers(const std::set<std::shared_ptr<ledra::AbstractLayer>>& layers)
{
    d->layers.clear();
    for (const auto& layer : layers) {
        // The type alone is not enough: a layer of a listed type is still dropped when it reports
        // no video.
        if (!layer || !SelectionObjects::ReportsVideo(*layer))
            continue;
        switch (layer->Type()) {
        case ledra::LayerType_Asset:
        case ledra::LayerType_Grade:
        case ledra::LayerType_Text:
        case ledra::LayerType_Model3D: d->layers.push_back(layer); break;
        default: break;
        }
    }
    EnableAll(!d->layers.empty());
    return !d->layers.empty();
}

QAction* TransformActionGroup::FitToFrameWidthAction() const { return d->fitToFrameWidth; }

QAction* TransformActionGroup::FitToFrameHeightAction() const { return d->fitToFrameHeight; }

QAction* TransformActionGroup::CenterInFrameAction() const { return d->centerInFrame; }

void TransformActionGroup::EnableAll(bool enabled)
{
    for (QAction* action : actions())
        action->setEnabled(enabled);
}

void TransformActionGroup::Run(QAction* action)
{
    // Tests the stored list, not the live objects: if all stored clips have since died, the
    // command does nothing and does not fall back to the layers.
    if (!d->clips.empty()) {
        const auto clips = Alive(d->clips);
        if (clips.empty())
            return;
        if (action == d->fitToFrame)
            emit FitToObjectsFrame(clips);
        else if (action == d->fitToFrameWidth)
            emit FitToObjectsFrameWidth(clips);
        else if (action == d->fitToFrameHeight)
            emit FitToObjectsFrameHeight(clips);
        else if (action == d->centerInFrame)
            emit CenterObjectsInFrame(clips);
        return;
    }
    const auto layers = Alive(d->layers);
    // Also covers a trigger before any update, when both lists are empty.
    if (layers.empty())
        return;
    if (action == d->fitToFrame)
        emit FitToLayersFrame(layers);
    else if (action == d->fitToFrameWidth)
        emit FitToLayersFrameWidth(layers);
    else if (action == d->fitToFrameHeight)
        emit FitToLayersFrameHeight(layers);
    else if (action == d->centerInFrame)
        emit CenterLayersInFrame(layers);
}

} // namespace kesp::ui::common
