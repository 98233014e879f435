#include "composition/tools/CompositionTools.h"

#include "app/KespDocument.h"

#include "commands/InsertLayerCmd.h"
#include "commands/SetFieldCmd.h"
#include "commands/SetLayerDimensionsCmd.h"
#include "commands/SetParentLayerCmd.h"
#include "common/CommandTransaction.h"
#include "common/DataField.h"
#include "common/DataUtilities.h"
#include "composition/CompositionModel.h"
#include "engines/ledra/assets/AbstractAsset.h"
#include "engines/ledra/assets/AssetType.h"
#include "engines/ledra/assets/CompositionAsset.h"
#include "engines/ledra/assets/MediaAsset.h"
#include "engines/ledra/core/Enumerations.h"
#include "engines/ledra/layers/AbstractLayer.h"
#include "engines/ledra/layers/AssetLayer.h"
#include "engines/ledra/layers/CameraLayer.h"

#include <QApplication>
#include <QCoreApplication>
#include <QMessageBox>
#include <algorithm>
#include <climits>
#include <functional>

namespace kesp::ui::composition::CompositionTools {

namespace {

QString Tr(const char* text) { return QCoreApplication::translate("CompositionTools", text); }

void Warn(const std::shared_ptr<CompositionModel>& model, const QString& text)
{
    WarningBox(MessageParent(model), text, QMessageBox::Ok, QString());
}

/// Whether following `next` from `start` reaches `layer` (a step limit guards against a chain
/// that already loops without it).
bool ChainReaches(const std::shared_ptr<ledra::AbstractLayer>& start,
                  const std::shared_ptr<ledra::AbstractLayer>& layer,
                  const std::function<std::shared_ptr<ledra::AbstractLayer>(const ledra::AbstractLayer&)>& next,
                  std::size_t limit)
{
    std::shared_ptr<ledra::AbstractLayer> at = start;
    for (std::size_t step = 0; at && step <= limit; ++step) {
        if (at == layer)
            return true;
        at = next(*at);
    }
    return false;
}

bool HasCamera(const ledra::CompositionAsset& composition)
{
    for (const ledra::LayerPtr& layer : composition.Layers()) {
        if (layer && layer->Type() == ledra::LayerType_Camera)
            return true;
    }
    return false;
}

} // namespace

void DefaultWarningBox(QWidget* parent, const QString& text, QMessageBox::StandardButtons buttons,
                       const QString& /*rememberKey*/)
{
    QMessageBox box(parent);
    box.setIcon(QMessageBox::Warning);
    box.setStandardButtons(buttons);
    box.setText(text);
    box.exec();
}

int DefaultQuestionBox(QWidget* parent, const QString& text, QMessageBox::StandardButtons buttons,
                       QMessageBox::StandardButton defaultButton, const QString& rememberKey)
{
    QMessageBox box(parent);
    box.setIcon(QMessageBox::Question);
    // The application's event filter adds "Do not show this again" and answers a box whose
    // choice is remembered without showing it.
    if (!rememberKey.isEmpty())
        box.setProperty("add-messagebox-auto-accept", QVariant(rememberKey));
    box.setStandardButtons(buttons);
    box.setDefaultButton(defaultButton);
    box.setText(text);
    return box.exec();
}

QWidget* MessageParent(const std::shared_ptr<common::CommonModel>& model)
{
    const std::shared_ptr<common::KespDocument> document = model ? model->Document() : nullptr;
    return document ? document->MainWindow() : nullptr;
}

void SetLayerParents(const std::shared_ptr<CompositionModel>& model,
                     const QList<std::shared_ptr<ledra::AbstractLayer>>& layers, const qvtl::QvID& parentId)
{
    const std::shared_ptr<ledra::CompositionAsset> composition = model ? model->Composition() : nullptr;
    if (!composition || layers.isEmpty())
        return;
    std::shared_ptr<ledra::AbstractLayer> parent;
    if (!parentId.IsNull()) {
        parent = composition->FindLayerByID(parentId);
        if (!parent)
            return;
    }
    const auto self = std::static_pointer_cast<common::CommonModel>(model);
    const std::size_t limit = composition->Layers().Count();
    bool refused = false;
    {
        const common::CommandTransaction step(self, Tr("Set Layer Parent(s)"));
        for (const std::shared_ptr<ledra::AbstractLayer>& layer : layers) {
            if (!layer || layer->ParentLayerID() == parentId)
                continue;
            // Each change runs as it is pushed, so a later layer is checked against the chain
            // the earlier ones left.
            if (parent
                && ChainReaches(
                    parent, layer, [](const ledra::AbstractLayer& at) { return at.ParentLayer(); }, limit)) {
                refused = true;
                continue;
            }
            common::CommonModel::Push(self, new common::SetParentLayerCmd(self, layer, parent, nullptr));
        }
    }
    if (refused)
        Warn(model, Tr("At least one parent layer could not be set as this would have led to a cyclical dependency."));
}

void SetTargetLayer(const std::shared_ptr<CompositionModel>& model,
                    const QList<std::shared_ptr<ledra::AbstractLayer>>& layers, const qvtl::QvID& targetId)
{
    const std::shared_ptr<ledra::CompositionAsset> composition = model ? model->Composition() : nullptr;
    if (!composition || layers.isEmpty())
        return;
    std::shared_ptr<ledra::AbstractLayer> target;
    if (!targetId.IsNull()) {
        target = composition->FindLayerByID(targetId);
        if (!target)
            return;
    }
    const auto self = std::static_pointer_cast<common::CommonModel>(model);
    const std::size_t limit = composition->Layers().Count();
    const auto nextTarget = [&composition](const ledra::AbstractLayer& at) {
        const qvtl::QvID id = at.AutoOrientationLayerID();
        return id.IsNull() ? nullptr : composition->FindLayerByID(id);
    };
    bool refused = false;
    {
        const common::CommandTransaction step(self, Tr("Set Target Layer"));
        for (const std::shared_ptr<ledra::AbstractLayer>& layer : layers) {
            if (!layer)
                continue;
            if (target && ChainReaches(target, layer, nextTarget, limit)) {
                refused = true;
                continue;
            }
            const int kind = common::DataUtilities::LayerDataType(layer->Type());
            const boost::any object = std::shared_ptr<ledra::AbstractLayer>(layer);
            if (!(layer->AutoOrientationLayerID() == targetId))
                common::CommonModel::Push(self,
                                          new common::SetFieldCmd(self, kind, object, common::FieldLayerAlignmentLayer,
                                                                  boost::any(targetId), boost::any(), nullptr));
            const ledra::AutoOrient alignment = layer->AutoOrientation();
            if (target && alignment != ledra::AutoOrient_TowardsLayer)
                common::CommonModel::Push(self,
                                          new common::SetFieldCmd(self, kind, object, common::FieldLayerAlignment,
                                                                  boost::any(ledra::AutoOrient_TowardsLayer),
                                                                  boost::any(), nullptr));
            else if (!target && alignment == ledra::AutoOrient_TowardsLayer)
                common::CommonModel::Push(self,
                                          new common::SetFieldCmd(self, kind, object, common::FieldLayerAlignment,
                                                                  boost::any(ledra::AutoOrient_None), boost::any(),
                                                                  nullptr));
        }
    }
    if (refused)
        Warn(model, Tr("At least one target layer could not be set as this would have led to a cyclical dependency."));
}

void AddCamera(const std::shared_ptr<CompositionModel>& model)
{
    const std::shared_ptr<ledra::CompositionAsset> composition = model->Composition();
    const int length = static_cast<int>(composition->Settings().FrameCount());
    const std::shared_ptr<ledra::CameraLayer> camera =
        ledra::CameraLayer::Create(Tr("Camera").toStdWString(), 0, length);
    // The new camera stands its zoom in front of the frame's plane (towards the viewer, +z),
    // looking along -z, where one unit there covers one pixel: layers at depth 0 stay in view as
    // they were.
    const float zoom = boost::get<float>(camera->Properties()->StaticValue("zoom"));
    camera->Properties()->SetStaticValue("position",
                                         ledra::PropertyValue(qvtl::matl::QvPoint<3, float>{0.0f, 0.0f, zoom}));
    const auto self = std::static_pointer_cast<common::CommonModel>(model);
    common::CommonModel::Push(self, new common::InsertLayerCmd(self, camera, composition, 0));
}

void SetLayerDimensions(const std::shared_ptr<CompositionModel>& model,
                        const QList<std::shared_ptr<ledra::AbstractLayer>>& layers, int dimension)
{
    const std::shared_ptr<ledra::CompositionAsset> composition = model ? model->Composition() : nullptr;
    if (!composition || dimension < ledra::LayerDimensions_2D || dimension > ledra::LayerDimensions_3DUnrolled)
        return;
    const auto dimensions = static_cast<ledra::LayerDimensions>(dimension);
    QList<std::shared_ptr<ledra::AbstractLayer>> changed;
    for (const std::shared_ptr<ledra::AbstractLayer>& layer : layers) {
        if (layer && layer->Dimension() != dimensions)
            changed << layer;
    }
    if (changed.isEmpty())
        return;
    bool addCamera = false;
    if (dimensions != ledra::LayerDimensions_2D && !HasCamera(*composition)) {
        const int answer = QuestionBox(
            MessageParent(model),
            Tr("Composite shots cannot contain 3D layers without a camera. \n\nDo you want to add a camera?"),
            QMessageBox::Yes | QMessageBox::Cancel, QMessageBox::Yes, QStringLiteral("ShowAddCameraDialog"));
        if (answer != QMessageBox::Yes)
            return;
        addCamera = true;
    }
    const auto self = std::static_pointer_cast<common::CommonModel>(model);
    const common::CommandTransaction step(self, Tr("Set Layer Dimension(s)"));
    if (addCamera)
        AddCamera(model);
    for (const std::shared_ptr<ledra::AbstractLayer>& layer : changed)
        common::CommonModel::Push(self, new common::SetLayerDimensionsCmd(self, layer, dimensions, nullptr));
}

namespace {

void SetInOut(const std::shared_ptr<CompositionModel>& model, int in, int out, const char* text)
{
    common::CommandTransaction transaction(model, Tr(text));
    model->SetInPoint(in);
    model->SetOutPoint(out);
}

int AssetLength(const ledra::AbstractAsset& asset, int shotLength)
{
    switch (asset.Type()) {
    case ledra::AssetType_Media: return static_cast<const ledra::MediaAsset&>(asset).FrameCount();
    case ledra::AssetType_Composition:
        return static_cast<int>(static_cast<const ledra::CompositionAsset&>(asset).Settings().FrameCount());
    default: return shotLength;
    }
}

} // namespace

void SetInOutToContents(const std::shared_ptr<CompositionModel>& model)
{
    const auto shot = model->Composition();
    if (!shot || shot->Layers().IsEmpty())
        return;
    int first = INT_MAX;
    int last = INT_MIN;
    for (const auto& layer : shot->Layers()) {
        first = std::min<int>(first, layer->StartFrame());
        last = std::max<int>(last, layer->EndFrame());
    }
    SetInOut(model, first, last, QT_TRANSLATE_NOOP("CompositionTools", "Set In/Out Points To Contents"));
}

void SetInOutToView(const std::shared_ptr<CompositionModel>& model, int firstFrame, int lastFrame)
{
    SetInOut(model, firstFrame, lastFrame, QT_TRANSLATE_NOOP("CompositionTools", "Set In/Out Points To View"));
}

void InsertLayer(const std::shared_ptr<CompositionModel>& model, const std::shared_ptr<ledra::AbstractAsset>& asset,
                 int startFrame, int at)
{
    const auto shot = model->Composition();
    if (!shot || !asset)
        return;
    const int shotLength = static_cast<int>(shot->Settings().FrameCount());
    int endFrame = startFrame + std::max(1, AssetLength(*asset, shotLength));
    if ((asset->Type() == ledra::AssetType_Image || asset->Type() == ledra::AssetType_Solid) && endFrame > shotLength)
        endFrame = std::max(startFrame + 1, shotLength);
    const auto layer = ledra::AssetLayer::Create(asset->ID(), asset->Name(), startFrame, endFrame, asset->HasVideo(),
                                                 asset->HasAudio());
    // Above the top-most selected layer, unless told where.
    std::size_t index = at >= 0 ? static_cast<std::size_t>(at) : 0;
    bool found = at >= 0;
    const auto selected = model->SelectionLayers();
    for (std::size_t i = 0; i < shot->Layers().size() && !found; ++i) {
        if (selected.count(shot->Layers().At(i))) {
            index = i;
            found = true;
        }
    }
    if (index > shot->Layers().size())
        throw std::out_of_range("Index to insert layer is out of range.");
    common::CommonModel::Push(model, new common::InsertLayerCmd(model, layer, shot, index));
}

} // namespace kesp::ui::composition::CompositionTools
