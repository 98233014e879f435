#include "composition/dragdrop/PasteUtilities.h"

#include "commands/AssetUtilities.h"

#include "commands/InsertEffectInstanceCmd.h"
#include "commands/InsertLayerCmd.h"
#include "commands/InsertMaskCmd.h"
#include "common/CommandTransaction.h"
#include "composition/CompositionModel.h"
#include "engines/ledra/assets/AssetList.h"
#include "engines/ledra/assets/CompositionAsset.h"
#include "engines/ledra/effects/EffectInstance.h"
#include "engines/ledra/layers/AbstractLayer.h"
#include "engines/ledra/layers/AssetLayer.h"
#include "engines/ledra/layers/LayerPickers.h"
#include "engines/ledra/masks/Mask.h"
#include "engines/ledra/project/Project.h"
#include "timeline/TimelineSelection.h"

#include "common/DataType.h"
#include "common/DataUtilities.h"
#include "common/TimelineModel.h"
#include "dazezov/PropertyIndex.h"
#include "engines/kivo/EditorDescriptors.h"
#include "engines/kivo/Scale3DLinkedEditor.h"
#include "engines/ledra/masks/MotionPath.h"
#include "engines/ledra/properties/KeyFrame.h"
#include "engines/ledra/properties/PropertyManager.h"
#include "inspector/EditorDescriptors.h"
#include "inspector/TreeItem.h"

#include <QCoreApplication>
#include <QMessageBox>

#include <algorithm>
#include <unordered_set>

namespace kesp::ui::composition::PasteUtilities {

namespace {

QString PasteTr(const char* text) { return QCoreApplication::translate("PasteUtilities", text); }

/// The composite shot an asset layer shows; null for other layers and other assets.
std::shared_ptr<ledra::CompositionAsset> ShotOf(const ledra::Project& project, const ledra::AbstractLayer& layer)
{
    const auto* assetLayer = dynamic_cast<const ledra::AssetLayer*>(&layer);
    if (!assetLayer)
        return nullptr;
    return std::dynamic_pointer_cast<ledra::CompositionAsset>(project.Assets().GetByID(assetLayer->AssetID()));
}

} // namespace

void PasteLayers(const std::shared_ptr<CompositionModel>& model,
                 const QList<std::shared_ptr<ledra::AbstractLayer>>& layers, QHash<int, QList<qvtl::QvID>>& selection)
{
    const common::CommandTransaction step(model, PasteTr("Paste Layer(s)"));
    const std::shared_ptr<ledra::CompositionAsset> shot = model->Composition();
    const std::shared_ptr<ledra::Project> project = model->Project();
    if (!shot || !project)
        return;
    QWidget* parent = CompositionTools::MessageParent(model);

    // The copies' references to pasted layers follow the copies; those to the shot's own
    // layers stay.
    ledra::LayerIdMap copied;
    for (const auto& existing : shot->Layers())
        copied[existing->ID()] = existing->ID();
    QList<std::shared_ptr<ledra::AbstractLayer>> copies;
    bool any3D = false;
    bool anyCamera = false;
    bool refused = false;
    for (const std::shared_ptr<ledra::AbstractLayer>& layer : layers) {
        if (!layer)
            continue;
        // A refused layer still counts: it was meant to be pasted with the others.
        any3D = any3D || layer->Dimension() != ledra::LayerDimensions_2D;
        anyCamera = anyCamera || layer->Type() == ledra::LayerType_Camera;
        const std::shared_ptr<ledra::CompositionAsset> shown = ShotOf(*project, *layer);
        if (shown && common::AssetUtilities::CompositionContains(&project->Assets(), shot->ID(), shown->ID())) {
            refused = true;
            continue;
        }
        copies.append(ledra::AbstractLayer::Copy(*layer, 0));
        copied[layer->ID()] = copies.back()->ID();
    }

    const bool addCamera = any3D && !anyCamera && !shot->Is3D();
    if (addCamera) {
        const int answer = QuestionFunction(
            parent,
            PasteTr("The composite shot requires a camera to accommodate the layers to be pasted.\n\nDo "
                    "you want to add a camera?"),
            QMessageBox::Yes | QMessageBox::Cancel, QMessageBox::Yes, QStringLiteral("ShowAddCameraDialog"));
        if (answer != QMessageBox::Yes)
            return;
        CompositionTools::AddCamera(model);
    }
    if (refused)
        MessageFunction(
            parent, PasteTr("One or more layers could not be pasted as this would have led to a cyclical dependency."),
            QMessageBox::Ok, QString());
    if (copies.isEmpty())
        return;

    ledra::FrameNumber earliest = copies.front()->StartFrame();
    for (const auto& copy : copies)
        earliest = std::min(earliest, copy->StartFrame());
    common::DataUtilities::LayerIdSet known = common::DataUtilities::CompositionLayerSets(shot).first;
    for (const auto& copy : copies)
        known.insert(copy->ID());

    std::size_t index = addCamera ? 1 : 0;
    const auto playhead = static_cast<ledra::FrameNumber>(model->PlayheadFrame());
    for (const auto& copy : copies) {
        copy->RemapLayerReferences(copied);
        ledra::ClearInvalidLayerPickerValues(*copy, known);
        // A parent that is neither pasted nor in the shot would be a dangling reference.
        if (!copy->ParentLayerID().IsNull() && !known.count(copy->ParentLayerID()))
            copy->SetParentLayerID(qvtl::QvID::Null());
        copy->MoveLayer(playhead - earliest);
        common::CommonModel::Push(model, new common::InsertLayerCmd(model, copy, shot, index++));
        selection[common::DataUtilities::LayerDataType(copy->Type())].append(copy->ID());
    }
}

QList<std::shared_ptr<ledra::AbstractLayer>> TargetLayers(const std::shared_ptr<CompositionModel>& model,
                                                          const QList<qvtl::QvID>& ids)
{
    QList<std::shared_ptr<ledra::AbstractLayer>> layers;
    std::unordered_set<qvtl::QvID> seen;
    for (const qvtl::QvID& id : ids) {
        const std::shared_ptr<common::TreeItem> row = model->Rows().FindByID(id);
        const std::shared_ptr<common::TreeItem> top = row ? common::TreeItem::TopLevelItem(row) : nullptr;
        if (!top)
            throw boost::bad_any_cast();
        auto layer = model->ObjectAs<ledra::AbstractLayer>(top->ID(), common::TypeNone);
        if (seen.insert(layer->ID()).second)
            layers.append(std::move(layer));
    }
    return layers;
}

void PasteMasks(const std::shared_ptr<CompositionModel>& model, const QList<std::shared_ptr<ledra::Mask>>& masks,
                QHash<int, QList<qvtl::QvID>>& pasted)
{
    using namespace common;
    const CommandTransaction step(model, PasteTr("Paste Mask(s)"));
    static const QSet<int> kinds{TypeAssetLayer,    TypeGradeLayer, TypeTextLayer, TypeModel3DLayer,
                                 TypeEffect3DLayer, TypeMask,       2103};
    const QList<qvtl::QvID> ids = TimelineSelection::ItemsOfTypes(model->Selection(), kinds);
    if (ids.isEmpty())
        return;
    const auto layers = TargetLayers(model, ids);
    for (const auto& mask : masks) {
        for (const auto& layer : layers) {
            if (!layer->SupportsMasks(false) || !layer->SupportsMasks(true))
                continue;
            const std::shared_ptr<ledra::Mask> copy = ledra::Mask::Copy(*mask, 0);
            CommonModel::Push(model, new InsertMaskCmd(model, copy, layer, layer->Masks().Count()));
            pasted[TypeMask].append(copy->ID());
        }
    }
}

void PasteDazezov(const std::shared_ptr<CompositionModel>& model, const std::shared_ptr<ledra::CompositionAsset>& shot,
                  const QList<std::shared_ptr<ledra::EffectInstance>>& effects, QHash<int, QList<qvtl::QvID>>& pasted)
{
    using namespace common;
    const CommandTransaction step(model, PasteTr("Paste Effect(s)"));
    static const QSet<int> kinds{1500,
                                 1501,
                                 1502,
                                 1503,
                                 1504,
                                 1505,
                                 1506,
                                 1507,
                                 TypeVisualEffect,
                                 TypeAudioEffect,
                                 TypeGeometryEffect,
                                 TypeBehaviorEffect,
                                 2104,
                                 2112,
                                 2113};
    const QList<qvtl::QvID> ids = TimelineSelection::ItemsOfTypes(model->Selection(), kinds);
    if (ids.isEmpty() || !shot)
        return;
    const auto layers = TargetLayers(model, ids);
    for (const auto& effect : effects) {
        for (const auto& layer : layers) {
            if (!layer->SupportsPlugin(effect->PluginType()))
                continue;
            // The insert's children clear the copy's picks of its own layer, of layers outside
            // the shot and of masks the layer does not hold.
            const std::shared_ptr<ledra::EffectInstance> copy = ledra::EffectInstance::Copy(*effect, 0);
            CommonModel::Push(model, new AppendEffectInstanceCmd(model, copy, layer));
            pasted[DataUtilities::PluginDataType(copy->PluginType())].append(copy->ID());
        }
    }
}

} // namespace kesp::ui::composition::PasteUtilities
