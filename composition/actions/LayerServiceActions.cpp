// The layer actions of the composite-shot panel that lean on the document's services: the
// Speed/Duration dialog, proxy use, the proxy and pre-render menus and the colour labels.

#include "composition/actions/CompositionActions.h"
#include "composition/actions/CompositionActionsPrivate.h"

#include "commands/SetFieldCmd.h"
#include "common/ColorLabelManager.h"
#include "common/CommandTransaction.h"
#include "common/DataField.h"
#include "common/DataType.h"
#include "common/DataUtilities.h"
#include "common/SelectionChangedMsg.h"
#include "common/application/KespDocument.h"
#include "composition/CompositionModel.h"
#include "composition/tools/CompositionTools.h"
#include "dialogs/SpeedDurationDialog.h"
#include "engines/ledra/assets/AssetList.h"
#include "engines/ledra/assets/AssetType.h"
#include "engines/ledra/assets/CompositionAsset.h"
#include "engines/ledra/assets/MediaAsset.h"
#include "engines/ledra/core/AudioVideoSettings.h"
#include "engines/ledra/layers/AssetLayer.h"
#include "engines/ledra/project/Project.h"
#include "prerender/PreRenderManager.h"
#include "prerender/ProxyMediaManager.h"
#include "prerender/ProxyMediaMenu.h"
#include "prerender/ServiceMenus.h"
#include "widgets/AssetPreRenderMenu.h"
#include "widgets/ColorLabelMenu.h"

#include <QAction>
#include <QWidget>

#include <algorithm>
#include <unordered_set>

namespace kesp::ui::composition {

namespace {

using LayerPtr = std::shared_ptr<ledra::AbstractLayer>;

// Wraps one field change of one layer in a command and pushes it on the model. Callers that change
// several layers hold a CommandTransaction open around their calls.
void PushField(const std::shared_ptr<common::CommonModel>& model, int kind, const LayerPtr& layer, int field,
               const boost::any& value)
{
    common::CommonModel::Push(
        model, new common::SetFieldCmd(model, kind, boost::any(layer), field, value, boost::any(), nullptr));
}

/// Starts at the beginning of its media and runs to its end.
bool SpansWholeMedia(const ledra::AssetLayer& layer, const ledra::AssetList& assets, double frameRate)
{
    // The length is compared with MaxLength asked with false, while InputsFor reports a maximum
    // asked with true, so the two values must not be swapped.
    return layer.AssetStartFrame() == 0 && layer.Length() == layer.MaxLength(assets, frameRate, false);
}

// Condenses the selected layers into the values the dialog starts from. The set must not be empty,
// since its first element is read straight away; SpeedDurationInputsOf checks that before calling.
CompositionActions::SpeedDurationInputs InputsFor(const std::set<LayerPtr>& layers, const ledra::AssetList& assets,
                                                  double frameRate)
{
    CompositionActions::SpeedDurationInputs in;
    in.single = layers.size() == 1;
    const LayerPtr& first = *layers.begin();
    const auto* firstAsset = dynamic_cast<const ledra::AssetLayer*>(first.get());
    if (in.single) {
        in.duration = static_cast<int>(first->Length());
        // A layer that is not an asset layer has no speed or media length to report, so just its
        // duration is filled in and the other fields keep their defaults.
        if (!firstAsset) {
            in.durationOnly = true;
            return in;
        }
        in.speed = firstAsset->Speed();
        in.maximum = static_cast<int>(firstAsset->MaxLength(assets, frameRate, true));
        in.spansWholeMedia = SpansWholeMedia(*firstAsset, assets, frameRate);
        return in;
    }
    bool sameLength = true;
    bool allAssets = true;
    bool sameSpeed = true;
    bool sameMaximum = true;
    bool allSpan = true;
    // These stay 0 when the first layer is not an asset layer. In that case allAssets turns false
    // on the first pass of the loop, so they are not compared with anything.
    double firstSpeed = 0.0;
    int firstMaximum = 0;
    if (firstAsset) {
        firstSpeed = firstAsset->Speed();
        firstMaximum = static_cast<int>(firstAsset->MaxLength(assets, frameRate, true));
    }
    for (const LayerPtr& layer : layers) {
        sameLength = sameLength && layer->Length() == first->Length();
        const auto* asset = dynamic_cast<const ledra::AssetLayer*>(layer.get());
        // Once false this stays false, and the test below then skips the media comparisons for the
        // remaining layers, which also keeps a null asset from being dereferenced. The lengths are
        // still compared for every layer.
        allAssets = allAssets && asset;
        if (!allAssets)
            continue;
        sameSpeed = sameSpeed && asset->Speed() == firstSpeed;
        sameMaximum = sameMaximum && asset->MaxLength(assets, frameRate, true) == firstMaximum;
        allSpan = allSpan && SpansWholeMedia(*asset, assets, frameRate);
    }
    // 0 stands for "no common value": lengths 100, 100 and 80 give 0, while three times 100 gives
    // 100. SlotApplySpeedDuration likewise reads 0 as leaving the duration alone.
    in.duration = sameLength ? static_cast<int>(first->Length()) : 0;
    // A mixed selection can change its duration alone. The speed and maximum passed along are
    // those of the first layer, or 0 if that is not an asset layer.
    if (!allAssets) {
        in.durationOnly = true;
        in.speed = firstSpeed;
        in.maximum = firstMaximum;
        return in;
    }
    in.speed = sameSpeed ? firstSpeed : 0.0;
    // Both conditions are needed: two layers that each run over their whole media, with maxima of
    // 100 and 200 frames, have no shared maximum, so this is false and the maximum below becomes
    // 0.
    in.spansWholeMedia = sameMaximum && allSpan;
    in.maximum = in.spansWholeMedia ? firstMaximum : 0;
    return in;
}

} // namespace

// Takes the values from the current selection. Without a project or a selected layer it returns
// default inputs, which also upholds the non-empty precondition of InputsFor.
CompositionActions::SpeedDurationInputs CompositionActions::SpeedDurationInputsOf(const CompositionModel& model)
{
    const auto project = model.Project();
    const auto layers = CompositionTools::SelectedLayers(model);
    if (!project || layers.empty())
        return {};
    return InputsFor(layers, project->Assets(), model.Settings().FrameRate());
}

// Creates the Speed/Duration action first, since it needs no document. The rest depends on the
// document's services, and a service that is absent leaves its member null, which the Update
// functions further down test for.
void CompositionActions::BuildLayerServiceActions(const std::function<void(QAction*, quint32)>& bind)
{
    d->layerActions.speedDuration = new QAction(tr("Speed/Duration"), this);
    d->layerActions.speedDuration->setObjectName(QStringLiteral("Speed/Duration"));
    bind(d->layerActions.speedDuration, 1119);
    connect(d->layerActions.speedDuration, &QAction::triggered, this, &CompositionActions::SlotEditSpeedDuration);
    if (d->panel)
        d->panel->addAction(d->layerActions.speedDuration);

    const auto model = d->model.lock();
    const auto document = model ? model->Document() : nullptr;
    if (!document)
        return;
    if (document->ProxyMediaManager())
        d->layerActions.proxyMenu = new proxy::ProxyMediaMenu(d->panel);
    if (document->PreRenderManager())
        d->layerActions.preRenderMenu = new common::AssetPreRenderMenu(d->panel);
    // The callback looks the document up when it is called and holds the model weakly, so the
    // connection does not prolong the model's life. It returns null once the model is gone.
    prerender::ConnectServiceMenus(ProxyMenu(), PreRenderMenu(), [weakModel = d->model] {
        const auto shown = weakModel.lock();
        return shown ? shown->Document() : nullptr;
    });
    // Either service is enough for the action to exist.
    if (document->ProxyMediaManager() || document->PreRenderManager()) {
        // Its shortcut context stays Qt's default.
        d->layerActions.useProxy = new QAction(tr("Use Proxy"), d->panel);
        d->layerActions.useProxy->setObjectName(QStringLiteral("Use Proxy"));
        d->layerActions.useProxy->setCheckable(true);
        connect(d->layerActions.useProxy, &QAction::triggered, this, &CompositionActions::SetUseProxies);
    }
    if (const auto labels = document->ColorLabelManager()) {
        auto* menu = new common::ColorLabelMenu(d->panel);
        d->layerActions.labelMenu = menu;
        // The model is set before the menu's actions are copied to the panel below. That copy is a
        // snapshot: an action added to the menu later would not reach the panel by itself.
        menu->SetModel(labels);
        connect(menu, &common::ColorLabelMenu::ColorLabelWasChanged, this, &CompositionActions::SetLabels);
        connect(menu, &common::ColorLabelMenu::SelectMatchingLabels, this, &CompositionActions::SelectLayersWithLabel);
        // The label keys work inside the panel.
        if (d->panel)
            d->panel->addActions(menu->actions());
    }
}

// The cast is unchecked and relies on BuildLayerServiceActions storing this very menu type in the
// member. The guarded pointer gives null when the menu was not built or has since been destroyed,
// so callers test the result.
proxy::ProxyMediaMenu* CompositionActions::ProxyMenu() const
{
    return static_cast<proxy::ProxyMediaMenu*>(d->layerActions.proxyMenu.data());
}

// Follows the same rule as ProxyMenu: the member has to hold an AssetPreRenderMenu or null.
common::AssetPreRenderMenu* CompositionActions::PreRenderMenu() const
{
    return static_cast<common::AssetPreRenderMenu*>(d->layerActions.preRenderMenu.data());
}

// Null when the document had no colour label manager at build time.
common::ColorLabelMenu* CompositionActions::LabelMenu() const
{
    return static_cast<common::ColorLabelMenu*>(d->layerActions.labelMenu.data());
}

// Opens the dialog on values read from the selection; the edit itself arrives through the dialog's
// finished signal and not from the result of exec.
void CompositionActions::SlotEditSpeedDuration()
{
    const auto model = d->model.lock();
    const auto project = model ? model->Project() : nullptr;
    if (!project)
        return;
    // Tested here because an empty selection would otherwise open the dialog on default inputs.
    if (CompositionTools::SelectedLayers(*model).empty())
        return;
    const double frameRate = model->Settings().FrameRate();
    const SpeedDurationInputs in = SpeedDurationInputsOf(*model);
    auto* dialog =
        new common::SpeedDurationDialog(model->Document(), in.single, in.durationOnly, in.spansWholeMedia, in.speed,
                                        in.duration, in.maximum, frameRate, d->panel ? d->panel->window() : nullptr);
    // The connection must be in place before exec, which does not return until the dialog closes.
    connect(dialog, &common::SpeedDurationDialog::SignalFinished, this,
            [this](double speed, int frames) { SlotApplySpeedDuration(speed, frames); });
    dialog->exec();
}

// Applies the dialog's values to the layers selected at this moment, which are read again and not
// handed over from the opening of the dialog. A value of 0 or less leaves that property alone:
// speed 0 with 48 frames changes just the duration.
void CompositionActions::SlotApplySpeedDuration(double newSpeed, int newFrameCount)
{
    const bool changeSpeed = newSpeed > 0;
    const bool changeDuration = newFrameCount > 0;
    const auto model = d->model.lock();
    if (!model || (!changeSpeed && !changeDuration))
        return;
    const auto selected = CompositionTools::SelectedLayers(*model);
    if (selected.empty())
        return;
    CompositionTools::EditSpeedDuration(model, std::vector<LayerPtr>(selected.begin(), selected.end()), newSpeed,
                                        newFrameCount, changeSpeed, changeDuration);
}

void CompositionActions::SetUseProxies(bool useProxy)
{
    const auto model = d->model.lock();
    const auto project = model ? model->Project() : nullptr;
    if (!project)
        return;
    const auto self = std::static_pointer_cast<common::CommonModel>(model);
    // The transaction is a named local so that it lives until the function returns, past the last
    // push; an unnamed temporary would end before the loop began.
    const common::CommandTransaction step(self, tr("Set Layers(s) Use Proxies"));
    for (const auto& layer : CompositionTools::SelectedAssetLayers(*model)) {
        // Listed media with a picture; whether it has proxy media yet is not asked.
        const auto asset = project->Assets().GetByID(layer->AssetID());
        // Skipped layers keep their setting, so a mixed selection is changed in part and not
        // refused.
        if (!asset || asset->Type() != ledra::AssetType_Media || !asset->HasVideo() || asset->IsHidden())
            continue;
        PushField(self, common::TypeAssetLayer, layer, common::FieldLayerUseProxyMedia, boost::any(useProxy));
    }
}

// Stores a label on the selected layers as its position in the manager's list: the third label is
// written as number 2. A null label, a missing manager or a label not in the list leaves the
// number at None, which takes the label off the layers.
void CompositionActions::SetLabels(const std::shared_ptr<common::ColorLabel>& label)
{
    const auto model = d->model.lock();
    if (!model)
        return;
    const auto document = model->Document();
    int number = ledra::LabelNumber_None;
    if (label && document && document->ColorLabelManager()) {
        const auto& labels = document->ColorLabelManager()->Labels();
        const auto found = std::find(labels.begin(), labels.end(), label);
        if (found != labels.end())
            number = static_cast<int>(found - labels.begin());
    }
    const auto self = std::static_pointer_cast<common::CommonModel>(model);
    const common::CommandTransaction step(self, tr("Set Layer Label(s)"));
    // The selection may mix layer types, so the data type of the command is worked out for every
    // layer from its own type.
    for (const LayerPtr& layer : CompositionTools::SelectedLayers(*model))
        PushField(self, common::DataUtilities::LayerDataType(layer->Type()), layer, common::FieldLayerLabel,
                  boost::any(ledra::LabelNumber(number)));
}

// Selects the unlocked layers of the composition whose label is the given one, replacing the
// search through the current selection with one through all its layers.
void CompositionActions::SelectLayersWithLabel(const std::shared_ptr<common::ColorLabel>& label)
{
    const auto model = d->model.lock();
    const auto composition = model ? model->Composition() : nullptr;
    const auto project = model ? model->Project() : nullptr;
    const auto document = model ? model->Document() : nullptr;
    const auto manager = document ? document->ColorLabelManager() : nullptr;
    if (!composition || !project)
        return;
    QHash<int, QList<qvtl::QvID>> selection;
    for (std::size_t i = 0; i < composition->Layers().size(); ++i) {
        const auto& layer = composition->Layers().At(i);
        // Without a label manager every layer is skipped, and the message below goes out with an
        // empty selection.
        if (!layer || layer->IsLocked() || !manager)
            continue;
        // Labels are compared by identity, so the given label has to be the manager's own object
        // and not an equal copy. The IDs are grouped by data type, the form the selection message
        // takes.
        if (manager->LabelForLayer(layer, project->Assets()) == label)
            selection[common::DataUtilities::LayerDataType(layer->Type())].append(layer->ID());
    }
    common::SelectionChangedMsg message(selection, 1000, qvtl::QvID::Null(), 0, 0);
    // Set before Notify, since the model receives the message as it stands at that call.
    message.broadcast = true;
    model->Notify(message);
}

// --- The context menu's service entries, set from the selection before the menu opens ---

void CompositionActions::UpdateUseProxy()
{
    if (!d->layerActions.useProxy)
        return;
    // A neutral state is set before anything is looked up, so an early return below leaves the
    // entry visible, disabled and unchecked instead of showing the previous selection's state.
    d->layerActions.useProxy->setVisible(true);
    d->layerActions.useProxy->setEnabled(false);
    d->layerActions.useProxy->setChecked(false);
    const auto model = d->model.lock();
    const auto project = model ? model->Project() : nullptr;
    if (!project)
        return;
    int using_ = 0;
    int eligible = 0;
    for (const auto& layer : CompositionTools::SelectedAssetLayers(*model)) {
        // The cast gives null for an asset that is missing or is not media, and CanUseProxy is
        // asked about that null as well.
        const auto asset = std::dynamic_pointer_cast<ledra::MediaAsset>(project->Assets().GetByID(layer->AssetID()));
        if (!prerender::CanUseProxy(asset.get()))
            continue;
        // Three eligible layers of which two use their proxy give an enabled, unchecked entry.
        // Layers that are not eligible count on neither side.
        ++eligible;
        using_ += layer->UseProxyMedia() ? 1 : 0;
    }
    d->layerActions.useProxy->setEnabled(eligible > 0);
    // Checked only when every such layer uses its proxy.
    d->layerActions.useProxy->setChecked(eligible > 0 && using_ == eligible);
}

// Hands the composite shots behind the selected layers to the pre-render menu. Without the menu or
// a project it leaves everything as it was.
void CompositionActions::UpdatePreRenderMenu()
{
    common::AssetPreRenderMenu* menu = PreRenderMenu();
    const auto model = d->model.lock();
    const auto project = model ? model->Project() : nullptr;
    if (!menu || !project)
        return;
    std::vector<std::shared_ptr<ledra::CompositionAsset>> shots;
    for (const auto& layer : CompositionTools::SelectedAssetLayers(*model)) {
        // Layers whose asset is not a composite shot are passed over.
        if (auto shot = std::dynamic_pointer_cast<ledra::CompositionAsset>(project->Assets().GetByID(layer->AssetID())))
            shots.push_back(std::move(shot));
    }
    // Called even with an empty list, so the menu does not keep the shots of an earlier selection.
    menu->Update(shots);
    menu->menuAction()->setVisible(true);
}

void CompositionActions::UpdateProxyMenu()
{
    proxy::ProxyMediaMenu* menu = ProxyMenu();
    const auto model = d->model.lock();
    const auto project = model ? model->Project() : nullptr;
    if (!menu || !project)
        return;
    std::vector<ledra::MediaAssetPtr> media;
    // Raw pointers are enough for the duplicate test because the media list holds a shared pointer
    // to every asset recorded here.
    std::unordered_set<const ledra::MediaAsset*> met;
    for (const auto& layer : CompositionTools::SelectedAssetLayers(*model)) {
        auto asset = std::dynamic_pointer_cast<ledra::MediaAsset>(project->Assets().GetByID(layer->AssetID()));
        // Several layers may show the same media: layers on A, A and B give the list A, B. The
        // pointer is recorded before the asset is moved from, as it would be null afterwards.
        if (asset && met.insert(asset.get()).second)
            media.push_back(std::move(asset));
    }
    menu->SetMediaAssets(media);
    menu->menuAction()->setVisible(true);
}

void CompositionActions::UpdateColorLabelMenu()
{
    common::ColorLabelMenu* menu = LabelMenu();
    const auto model = d->model.lock();
    const auto project = model ? model->Project() : nullptr;
    if (!menu || !project)
        return;
    // The result of the menu's update decides whether its entry can be opened; the entry itself
    // stays visible either way.
    menu->menuAction()->setEnabled(menu->Update(CompositionTools::SelectedLayers(*model), project->Assets()));
    menu->menuAction()->setVisible(true);
}

} // namespace kesp::ui::composition
