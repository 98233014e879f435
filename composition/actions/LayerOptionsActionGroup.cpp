/*
 * Holds four checkable layer options and fits them to a selection of layers. SyncToLayers walks
 * the layers once, gathering for each option whether it applies and whether it is on throughout,
 * and then applies both to the actions. It also remembers the asset layers that can draw a
 * waveform, because the waveform signal carries its target layers while the other three signals
 * carry just the new state. The layers are held weakly between a sync and a later click, so
 * remembering them does not keep a deleted layer alive.
 */
#include "composition/actions/LayerOptionsActionGroup.h"

#include "engines/ledra/assets/AbstractAsset.h"
#include "engines/ledra/assets/AssetList.h"
#include "engines/ledra/assets/AssetType.h"
#include "engines/ledra/core/Enumerations.h"
#include "engines/ledra/layers/AbstractLayer.h"
#include "engines/ledra/layers/AssetLayer.h"
#include "engines/ledra/project/Project.h"

#include <QAction>
#include <QPointer>

namespace kesp::ui::composition {

namespace {

/// Whether every layer seen so far has an option on; false until a layer is seen.
struct CheckTracker {
    bool seen = false;
    // Starts true as the neutral value for the running "and": on, on, off ends as false. The
    // separate seen flag keeps an empty selection from counting as checked.
    bool allOn = true;
    void See(bool on)
    {
        seen = true;
        allOn = allOn && on;
    }
    bool Checked() const { return seen && allOn; }
};

/// Whether the asset layer carries sound it can draw as a waveform. A nested composite shot has
/// no sound of its own to draw (only a proxy with sound would have one, and shots keep none).
bool CanShowWaveform(const ledra::AssetLayer& layer, const std::shared_ptr<ledra::Project>& project)
{
    // Without a project, or when the project no longer lists the asset, the layer's own record of
    // having had audio answers instead.
    const auto asset = project ? project->Assets().GetByID(layer.AssetID()) : nullptr;
    if (!asset)
        return layer.AssetHadAudio();
    if (asset->Type() == ledra::AssetType_Composition)
        return false;
    return asset->HasAudio();
}

} // namespace

struct LayerOptionsActionGroup::Private {
    QPointer<QAction> visible;
    QPointer<QAction> mute;
    QPointer<QAction> motionBlur;
    QPointer<QAction> showWaveform;
    // owner_less orders by the shared ownership and not by the pointer, so the order of the set
    // stays valid even after a layer has expired.
    std::set<std::weak_ptr<ledra::AssetLayer>, std::owner_less<std::weak_ptr<ledra::AssetLayer>>> audioLayers;
};

LayerOptionsActionGroup::LayerOptionsActionGroup()
    : QActionGroup(nullptr)
    , d(std::make_unique<Private>())
{
    // The options are independent of one another, so several may be checked at once; an action
    // group is exclusive by default.
    setExclusive(false);
    const auto make = [this](const QString& text) {
        auto* action = new QAction(text, this);
        action->setCheckable(true);
        addAction(action);
        return action;
    };
    d->visible = make(tr("Visible"));
    d->mute = make(tr("Mute"));
    d->motionBlur = make(tr("Motion Blur"));
    d->showWaveform = make(tr("Show Waveform"));
    // The actions' triggered signal passes the new checked state straight on. Since setChecked
    // does not emit it, SyncToLayers can update the checks without asking for an edit.
    connect(d->visible, &QAction::triggered, this, &LayerOptionsActionGroup::SignalSetVisible);
    connect(d->mute, &QAction::triggered, this, &LayerOptionsActionGroup::SignalSetMuted);
    connect(d->motionBlur, &QAction::triggered, this, &LayerOptionsActionGroup::SignalSetMotionBlur);
    connect(d->showWaveform, &QAction::triggered, this, [this](bool on) {
        std::vector<std::shared_ptr<ledra::AssetLayer>> layers;
        layers.reserve(d->audioLayers.size());
        for (const auto& weak : d->audioLayers) {
            // Layers deleted since the last sync fail to lock and are dropped, so the list sent
            // may be shorter than the set.
            if (auto layer = weak.lock())
                layers.push_back(std::move(layer));
        }
        emit SetWaveformsVisible(layers, on);
    });
}

LayerOptionsActionGroup::~LayerOptionsActionGroup() = default;

QAction* LayerOptionsActionGroup::VisibleAction() const { return d->visible; }
QAction* LayerOptionsActionGroup::MuteAction() const { return d->mute; }
QAction* LayerOptionsActionGroup::MotionBlurAction() const { return d->motionBlur; }
QAction* LayerOptionsActionGroup::ShowWaveformAction() const { return d->showWaveform; }

bool LayerOptionsActionGroup::SyncToLayers(const std::set<std::shared_ptr<ledra::AbstractLayer>>& layers,
                                           const std::shared_ptr<ledra::Project>& project)
{
    // Cleared first, so a waveform toggle cannot reach layers of an earlier selection.
    d->audioLayers.clear();
    bool showVisible = false;
    bool showMute = false;
    bool showMotionBlur = false;
    bool showWaveform = false;
    CheckTracker visible, muted, motionBlur, waveform;
    for (const std::shared_ptr<ledra::AbstractLayer>& layer : layers) {
        if (!layer)
            continue;
        switch (layer->Type()) {
        case ledra::LayerType_Asset: {
            const auto asset = std::static_pointer_cast<ledra::AssetLayer>(layer);
            // One layer to which an option applies is enough to show it: a sound-only clip
            // selected together with a video clip still leaves Visible and Mute both shown.
            showVisible = showVisible || asset->AssetHadVideo();
            showMotionBlur = showMotionBlur || asset->AssetHadVideo();
            showMute = showMute || asset->AssetHadAudio();
            if (CanShowWaveform(*asset, project)) {
                d->audioLayers.insert(asset);
                showWaveform = true;
            }
            // Layers of other types are not counted here, so a text layer beside a clip with its
            // waveform on leaves the option checked.
            waveform.See(asset->WaveformIsVisible());
            break;
        }
        case ledra::LayerType_Effect3D:
        case ledra::LayerType_Grade:
        case ledra::LayerType_Text:
        case ledra::LayerType_Model3D:
            showVisible = true;
            showMotionBlur = true;
            break;
        // Types without a case of their own offer visibility and nothing else.
        default: showVisible = true; break;
        }
        // These three count every non-null layer whatever its type, including layers that did not
        // ask for the action to be shown.
        visible.See(layer->IsVisible());
        muted.See(layer->IsMuted());
        motionBlur.See(layer->IsMotionBlurEnabled());
    }
    const auto apply = [](QAction* action, bool shown, const CheckTracker& tracker) {
        action->setVisible(shown);
        action->setChecked(tracker.Checked());
    };
    apply(d->visible, showVisible, visible);
    apply(d->mute, showMute, muted);
    apply(d->motionBlur, showMotionBlur, motionBlur);
    apply(d->showWaveform, showWaveform, waveform);
    // False means that no option applies, as with an empty set of layers, and all four actions are
    // then hidden.
    return showVisible || showMute || showMotionBlur || showWaveform;
}

} // namespace kesp::ui::composition
