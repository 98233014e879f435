/*
 * Builds a tree of effects, masks and transform or audio properties for a set of layers or clips,
 * and on acceptance turns the checked rows into commands on the model. Both public constructors
 * delegate to the private one, which stores the model and the plug-in manager, then fill their
 * groups, call FinishTree() and connect the accepted signal to their own handler. A row carries
 * its object in Data(); the handlers read it back according to Kind() and look up the current
 * parent of a mask or effect by ID, in the composition or sequence kept in Private.
 */
#include "dialogs/RemoveAttributesDialog.h"

#include "commands/RemoveEffectInstanceCmd.h"
#include "commands/RemoveMaskCmd.h"
#include "commands/ResetPropertyValueCmd.h"
#include "common/CommonModel.h"
#include "common/application/KespDocument.h"
#include "common/rows/TreeItem.h"
#include "dialogs/AttributeRows.h"
#include "engines/ledra/assets/CompositionAsset.h"
#include "engines/ledra/effects/EffectInstance.h"
#include "engines/ledra/layers/AbstractLayer.h"
#include "engines/ledra/masks/Mask.h"
#include "engines/ledra/plugin/AbstractPlugin.h"
#include "engines/ledra/plugin/AbstractPluginManager.h"
#include "engines/ledra/properties/PropertyManager.h"
#include "engines/ledra/sequence/AbstractSequenceObject.h"
#include "engines/ledra/sequence/EditorSequence.h"
#include "engines/ledra/sequence/VisualObject.h"

#include <QCoreApplication>

namespace kesp::ui::common {

namespace {

// A free function, so it can be called in the constructor's initializer list before the object
// exists. The context string is the same one handed to AttributeRows for the property rows.
QString Tr(const char* text) { return QCoreApplication::translate("RemoveAttributesDialog", text); }

// Row kind whose Data() holds the layer or clip itself, with PropertyKey() naming the property to
// reset.
constexpr int kPropertyRowType = 2111;

} // namespace

// State shared by the constructors and the accepted handlers. A dialog fills either composition or
// sequence and leaves the other null, so a handler may run only in the form that connected it.
struct RemoveAttributesDialog::Private {
    std::shared_ptr<CommonModel> model;
    // Null when there is no model or document. The constructors then list no effects, but masks
    // and properties still appear.
    std::shared_ptr<ledra::AbstractPluginManager> plugins;
    std::shared_ptr<ledra::CompositionAsset> composition;
    std::shared_ptr<ledra::EditorSequence> sequence;
};

// Runs to its end before the body of a public constructor starts, so those bodies can rely on d
// and d->plugins being set.
RemoveAttributesDialog::RemoveAttributesDialog(std::shared_ptr<CommonModel> model, QWidget* parent)
    : AttributeDialog(Tr("Remove Attributes"), parent, Form::Remove,
                      Tr("Check the properties to reset and the effects to remove."), Tr("Reset / Remove"))
    , d(std::make_unique<Private>())
{
    // The parameter is empty after this move, so the lines below read d->model.
    d->model = std::move(model);
    const std::shared_ptr<KespDocument> document = d->model ? d->model->Document() : nullptr;
    d->plugins = document ? document->PluginManager() : nullptr;
}

RemoveAttributesDialog::RemoveAttributesDialog(std::shared_ptr<CommonModel> model,
                                               std::shared_ptr<ledra::CompositionAsset> composition,
                                               const std::set<std::shared_ptr<ledra::AbstractLayer>>& targets,
                                               QWidget* parent)
    : RemoveAttributesDialog(std::move(model), parent)
{
    d->composition = std::move(composition);
    // The groups are created before any row, so their order in the tree is fixed here and does not
    // depend on which layer has what.
    const auto behavior = AddGroup(Tr("Behavior Dazezov"), 2104);
    const auto geometry = AddGroup(Tr("Geometry Dazezov"), 2104);
    const auto video = AddGroup(Tr("Video Dazezov"), 2104);
    const auto masks = AddGroup(Tr("Masks"), 2103);
    const auto transforms = AddGroup(Tr("Video Transforms"), 2102);
    const auto audio = AddGroup(Tr("Audio Dazezov"), 2104);
    const auto audioProperties = AddGroup(Tr("Audio Properties"), 2102);

    const std::shared_ptr<ledra::AbstractPluginManager>& plugins = d->plugins;
    for (const std::shared_ptr<ledra::AbstractLayer>& layer : targets) {
        if (plugins && layer->SupportsPlugin(ledra::EffectInstance::GeometryEffect)) {
            for (const auto& effect : layer->GeometryDazezov())
                AttributeRows::AddEffectRow(geometry, effect, *plugins);
        }
        // A layer keeps visual and audio effects in one list, so the plug-in's type decides the
        // group. An effect whose plug-in cannot be found, or is of neither type, gets no row.
        if (plugins && layer->SupportsPlugin(ledra::EffectInstance::VisualEffect)) {
            for (const auto& effect : layer->Dazezov()) {
                const auto plugin = plugins->FindPlugin(effect->PluginID());
                if (!plugin)
                    continue;
                if (plugin->Type() == ledra::AbstractPlugin::VisualEffect)
                    AttributeRows::AddEffectRow(video, effect, *plugins);
                else if (plugin->Type() == ledra::AbstractPlugin::AudioEffect)
                    AttributeRows::AddEffectRow(audio, effect, *plugins);
            }
        }
        if (plugins) {
            for (const auto& effect : layer->BehaviorDazezov())
                AttributeRows::AddEffectRow(behavior, effect, *plugins);
        }
        if (layer->SupportsMasks(false)) {
            for (const auto& mask : layer->Masks())
                AttributeRows::AddMaskRow(masks, mask);
        }
        AttributeRows::AddLayerPropertyRows(transforms, audioProperties, layer, "RemoveAttributesDialog");
    }
    // Comes after the last row has been added; the accepted handler is connected once the tree is
    // complete.
    FinishTree();
    connect(this, &QDialog::accepted, this, &RemoveAttributesDialog::RemoveFromLayers);
}

RemoveAttributesDialog::RemoveAttributesDialog(std::shared_ptr<CommonModel> model,
                                               std::shared_ptr<ledra::EditorSequence> sequence,
                                               const std::set<std::shared_ptr<ledra::AbstractSequenceObject>>& targets,
                                               QWidget* parent)
    : RemoveAttributesDialog(std::move(model), parent)
{
    d->sequence = std::move(sequence);
    const auto video = AddGroup(Tr("Video Dazezov"), 2104);
    const auto masks = AddGroup(Tr("Masks"), 2103);
    const auto transforms = AddGroup(Tr("Video Transforms"), 2102);
    const auto audio = AddGroup(Tr("Audio Dazezov"), 2104);
    const auto audioProperties = AddGroup(Tr("Audio Properties"), 2102);

    const std::shared_ptr<ledra::AbstractPluginManager>& plugins = d->plugins;
    for (const std::shared_ptr<ledra::AbstractSequenceObject>& clip : targets) {
        // Kind 0 is a visual clip and kind 1 an audio clip; the kind picks the effect group below,
        // and a clip of another kind is left out entirely, properties included.
        const int kind = clip->ObjectKind();
        if (kind != 0 && kind != 1)
            continue;
        if (plugins) {
            for (const auto& effect : clip->Dazezov())
                AttributeRows::AddEffectRow(kind == 0 ? video : audio, effect, *plugins);
        }
        // Masks exist on visual objects alone; for an audio clip the cast gives null and the step
        // is skipped.
        if (const auto visual = std::dynamic_pointer_cast<ledra::VisualObject>(clip)) {
            for (const auto& mask : visual->Masks())
                AttributeRows::AddMaskRow(masks, mask);
        }
        AttributeRows::AddClipPropertyRows(transforms, audioProperties, clip, "RemoveAttributesDialog");
    }
    FinishTree();
    connect(this, &QDialog::accepted, this, &RemoveAttributesDialog::RemoveFromObjects);
}

// Defined here, where Private is a complete type; the unique_ptr could not delete it from the
// header.
RemoveAttributesDialog::~RemoveAttributesDialog() = default;

void RemoveAttributesDialog::RemoveFromObjects()
{
    const std::shared_ptr<CommonModel>& model = d->model;
    // The callback gets one checked row at a time, and the commands it pushes become parts of a
    // single undo step.
    ForEachCheckedRowInOneStep(model, Tr("Remove Attribute(s)"), [&](const TreeItem& row) {
        switch (row.Kind()) {
        case AttributeRows::MaskRowType: {
            // any_cast by value throws when the type differs, so the shared_ptr type named here
            // must be exactly the one stored in the row. The same holds for the other cases.
            const auto mask = boost::any_cast<std::shared_ptr<ledra::Mask>>(row.Data());
            // The mask command clears the pickers of the clip's effects that name the mask.
            if (const auto clip = d->sequence->FindVisualObjectByID(mask->ParentID()))
                CommonModel::Push(model, new RemoveMaskCmd(model, mask, clip));
            break;
        }
        case AttributeRows::EffectRowType: {
            const auto effect = boost::any_cast<std::shared_ptr<ledra::EffectInstance>>(row.Data());
            // Effects sit on audio clips too, hence the lookup among all objects and not just the
            // visual ones used for masks. An effect whose clip is no longer found is passed over.
            if (const auto clip = d->sequence->FindObjectByID(effect->ParentID()))
                CommonModel::Push(model, new RemoveEffectInstanceCmd(model, effect, clip));
            break;
        }
        case kPropertyRowType: {
            const auto clip = boost::any_cast<std::shared_ptr<ledra::AbstractSequenceObject>>(row.Data());
            CommonModel::Push(model,
                              new ResetPropertyValueCmd(model, std::weak_ptr<ledra::AbstractSequenceObject>(clip),
                                                        row.PropertyKey()));
            break;
        }
        // Rows of other kinds push no command.
        default: break;
        }
    });
}

void RemoveAttributesDialog::RemoveFromLayers()
{
    // Follows the same pattern as RemoveFromObjects(), but finds parents in the composition and
    // uses the layer forms of the commands.
    const std::shared_ptr<CommonModel>& model = d->model;
    ForEachCheckedRowInOneStep(model, Tr("Remove Attribute(s)"), [&](const TreeItem& row) {
        switch (row.Kind()) {
        case AttributeRows::MaskRowType: {
            const auto mask = boost::any_cast<std::shared_ptr<ledra::Mask>>(row.Data());
            // A mask whose layer is gone has nothing to be removed from.
            if (const auto layer = d->composition->FindLayerByID(mask->ParentID()))
                CommonModel::Push(model, new RemoveMaskCmd(model, mask, layer, nullptr));
            break;
        }
        case AttributeRows::EffectRowType: {
            const auto effect = boost::any_cast<std::shared_ptr<ledra::EffectInstance>>(row.Data());
            if (const auto layer = d->composition->FindLayerByID(effect->ParentID()))
                CommonModel::Push(model, new RemoveEffectInstanceCmd(model, effect, layer, nullptr));
            break;
        }
        case kPropertyRowType: {
            const auto layer = boost::any_cast<std::shared_ptr<ledra::AbstractLayer>>(row.Data());
            // A property already at its default is skipped, so the undo step gets no reset that
            // would change nothing.
            if (!layer->Properties()->IsDefault(row.PropertyKey()))
                CommonModel::Push(
                    model,
                    new ResetPropertyValueCmd(model, std::weak_ptr<ledra::AbstractLayer>(layer), row.PropertyKey()));
            break;
        }
        default: break;
        }
    });
}

} // namespace kesp::ui::common
