#include "composition/dragdrop/PasteUtilities.h"

#include "commands/AssetUtilities.h"

#include "commands/InsertLayerCmd.h"
#include "common/CommandTransaction.h"
#include "composition/CompositionModel.h"
#include "engines/ledra/assets/AssetList.h"
#include "engines/ledra/assets/CompositionAsset.h"
#include "engines/ledra/layers/AbstractLayer.h"
#include "engines/ledra/layers/AssetLayer.h"
#include "engines/ledra/project/Project.h"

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
    const std::shared_ptr<ledra::CompositionAsset> shot = model->Composition();
    const std::shared_ptr<ledra::Project> project = model->Project();
    if (!shot || !project)
        return;
    QWidget* parent = CompositionTools::MessageParent(model);
    QList<std::shared_ptr<ledra::AbstractLayer>> accepted;
    bool refused = false;
    for (const std::shared_ptr<ledra::AbstractLayer>& layer : layers) {
        const std::shared_ptr<ledra::CompositionAsset> shown = layer ? ShotOf(*project, *layer) : nullptr;
        if (shown && common::AssetUtilities::CompositionContains(&project->Assets(), shot->ID(), shown->ID()))
            refused = true;
        else if (layer)
            accepted.append(layer);
    }
    if (refused)
        WarningBox(parent,
                   PasteTr("One or more layers could not be pasted as this would have led to a cyclical dependency."),
                   QMessageBox::Ok, QString());
    if (accepted.isEmpty())
        return;

    bool any3D = false;
    bool anyCamera = false;
    for (const auto& layer : accepted) {
        any3D = any3D || layer->Dimension() != ledra::LayerDimensions_2D;
        anyCamera = anyCamera || layer->Type() == ledra::LayerType_Camera;
    }
    const bool addCamera = any3D && !anyCamera && !shot->Is3D();
    if (addCamera
        && QuestionBox(parent,
                       PasteTr("The composite shot requires a camera to accommodate the layers to be pasted.\n\nDo "
                               "you want to add a camera?"),
                       QMessageBox::Yes | QMessageBox::Cancel, QMessageBox::Yes, QStringLiteral("ShowAddCameraDialog"))
            != QMessageBox::Yes)
        return;

    const common::CommandTransaction step(model, PasteTr("Paste Layer(s)"));
    if (addCamera)
        CompositionTools::AddCamera(model);
    QList<std::shared_ptr<ledra::AbstractLayer>> copies;
    ledra::LayerIdMap copied;
    ledra::FrameNumber earliest = accepted.front()->StartFrame();
    for (const auto& layer : accepted) {
        copies.append(ledra::AbstractLayer::Copy(*layer, 0));
        copied[layer->ID()] = copies.back()->ID();
        earliest = std::min(earliest, layer->StartFrame());
    }
    std::size_t index = addCamera ? 1 : 0;
    for (const auto& copy : copies) {
        copy->RemapLayerReferences(copied);
        copy->MoveLayer(static_cast<ledra::FrameNumber>(model->PlayheadFrame()) - earliest);
        common::CommonModel::Push(model, new common::InsertLayerCmd(model, copy, shot, index++));
        selection[common::DataUtilities::LayerDataType(copy->Type())].append(copy->ID());
    }
}

} // namespace kesp::ui::composition::PasteUtilities
