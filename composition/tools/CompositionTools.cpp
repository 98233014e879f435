/*
 * Edits the layers of a composite shot: parent and target links, dimensions, single fields, frame
 * alignment, in and out points, and the insertion of layers, 3D model instances and animations.
 * Layers an edit does not apply to are filtered out first, and the rest are changed by commands
 * given to CommonModel::Push. A pushed command has already run when Push returns, so the loops
 * read the model afresh between pushes and the order of pushes matters. Where several changes
 * belong together, a CommandTransaction held for the scope makes them one step. Nothing here keeps
 * state of its own; the functions that insert lists add the new identifiers to a selection hash
 * owned by the caller.
 */
#include "composition/tools/CompositionTools.h"

#include "commands/NewLayers.h"
#include "common/application/KespDocument.h"

#include "commands/CompositionContentsRange.h"
#include "commands/InsertLayerCmd.h"
#include "commands/ModelInstanceCommands.h"
#include "commands/RemoveAllKeyFramesCmd.h"
#include "commands/SetFieldCmd.h"
#include "commands/SetLayerDimensionsCmd.h"
#include "commands/SetParentLayerCmd.h"
#include "commands/SetPropertyCmd.h"
#include "common/CommandTransaction.h"
#include "common/DataField.h"
#include "common/DataUtilities.h"
#include "common/SelectionChangedMsg.h"
#include "composition/CompositionModel.h"
#include "composition/dragdrop/LayerFactory.h"
#include "engines/ledra/assets/AbstractAsset.h"
#include "engines/ledra/assets/AssetType.h"
#include "engines/ledra/assets/CompositionAsset.h"
#include "engines/ledra/assets/MediaAsset.h"
#include "engines/ledra/core/Enumerations.h"
#include "engines/ledra/layers/AbstractLayer.h"
#include "engines/ledra/layers/AssetLayer.h"
#include "engines/ledra/layers/CameraLayer.h"
#include "engines/ledra/layers/Model3DLayer.h"
#include "engines/ledra/layers/TransformationHelper.h"
#include "engines/ledra/model3d/Model3DAnimationAssetInstance.h"
#include "engines/ledra/model3d/Model3DAssetInstance.h"
#include "engines/ledra/project/Project.h"
#include "engines/ledra/properties/PropertyManager.h"
#include "timeline/CanSetAsParent.h"

#include <QApplication>
#include <QCoreApplication>
#include <QMessageBox>
#include <algorithm>
#include <functional>

namespace kesp::ui::composition::CompositionTools {

namespace {

// The context has to match the one in the QT_TRANSLATE_NOOP marks further down, because Qt looks
// texts up by context and source. A text without a translation comes back unchanged.
QString Tr(const char* text) { return QCoreApplication::translate("CompositionTools", text); }

void Warn(const std::shared_ptr<CompositionModel>& model, const QString& text)
{
    WarningBox(MessageParent(model), text, QMessageBox::Ok, QString());
}

/// An asset layer whose asset had no picture: links, dimensions and pictures do not apply.
bool IsAudioOnly(const ledra::AbstractLayer& layer)
{
    // The type test must stay in front of the cast: static_cast checks nothing at run time, so the
    // asset accessor may only be reached for a real asset layer.
    return layer.Type() == ledra::LayerType_Asset && !static_cast<const ledra::AssetLayer&>(layer).AssetHadVideo();
}

/// Whether the layer's kind can take the dimension: asset layers only with a picture, and
/// unrolled only for a nested composite shot; 3D effect and 3D model layers any; the others any
/// but unrolled.
bool TakesDimension(const CompositionModel& model, const ledra::AbstractLayer& layer, ledra::LayerDimensions dimensions)
{
    switch (layer.Type()) {
    case ledra::LayerType_Asset: {
        const auto& assetLayer = static_cast<const ledra::AssetLayer&>(layer);
        // Tested before the dimension, so a sound-only layer is refused even for plain 2D.
        if (!assetLayer.AssetHadVideo())
            return false;
        if (dimensions != ledra::LayerDimensions_3DUnrolled)
            return true;
        // Unrolling depends on what the asset is, so it has to be looked up. Without a project, or
        // with an asset ID the project does not know, the answer is no.
        const auto project = model.Project();
        const auto asset = project ? project->Assets().GetByID(assetLayer.AssetID()) : nullptr;
        return asset && asset->Type() == ledra::AssetType_Composition;
    }
    case ledra::LayerType_Effect3D:
    case ledra::LayerType_Model3D: return true;
    default: return dimensions != ledra::LayerDimensions_3DUnrolled;
    }
}

} // namespace

void DefaultWarningBox(QWidget* parent, const QString& text, QMessageBox::StandardButtons buttons,
                       const QString& /*rememberKey*/)
{
    // A null parent is allowed and gives a box without an owner window. The call blocks until the
    // user closes the box.
    QMessageBox box(parent);
    box.setIcon(QMessageBox::Warning);
    box.setStandardButtons(buttons);
    box.setText(text);
    box.exec();
}

// Returns the pressed standard button as an int. Callers here compare it with Yes only, so Cancel
// or closing the box counts as a refusal.
int DefaultQuestionBox(QWidget* parent, const QString& text, QMessageBox::StandardButtons buttons,
                       QMessageBox::StandardButton defaultButton, const QString& rememberKey)
{
    QMessageBox box(parent);
    box.setIcon(QMessageBox::Question);
    // The application's event filter adds "Do not show this again" and answers a box whose
    // choice is remembered without showing it.
    if (!rememberKey.isEmpty())
        box.setProperty("add-messagebox-auto-accept", QVariant(rememberKey));
    // The default button is chosen among buttons the box already has, so the standard buttons must
    // be set before it.
    box.setStandardButtons(buttons);
    box.setDefaultButton(defaultButton);
    box.setText(text);
    return box.exec();
}

// Finds the window that dialogs belong to by going from the model to its document. A null model or
// a model without a document gives null, which the message boxes accept.
QWidget* MessageParent(const std::shared_ptr<common::CommonModel>& model)
{
    const std::shared_ptr<common::KespDocument> document = model ? model->Document() : nullptr;
    return document ? document->MainWindow() : nullptr;
}

// SetLayerParents also asks this with a null parentId, when links are being removed, so the check
// must be able to answer for no parent at all.
bool CanSetLayerParent(const std::shared_ptr<CompositionModel>& model, const qvtl::QvID& layerId,
                       const qvtl::QvID& parentId)
{
    return CanSetAsParent(model, layerId, parentId);
}

// A null parentId removes the parent from the layers. An ID that is not in the composition ends
// the call before a step is opened, so nothing changes. Layers that cannot take the link are
// passed over while the others still get it.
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
    bool refused = false;
    {
        const common::CommandTransaction step(self, Tr("Set Layer Parent(s)"));
        for (const std::shared_ptr<ledra::AbstractLayer>& layer : layers) {
            // Skipped without a warning: the parent itself when it is among the layers, sound-only
            // layers, and layers already linked as asked. With a null parentId the last test drops
            // the layers that have no parent.
            if (!layer || layer->ID() == parentId || IsAudioOnly(*layer) || layer->ParentLayerID() == parentId)
                continue;
            // Each change runs as it is pushed, so a later layer is checked against the links
            // the earlier ones left.
            if (!CanSetLayerParent(model, layer->ID(), parentId)) {
                // Only noted here, so that the user sees one message after the loop however many
                // layers were refused. For example, with A already a child of B, making A the
                // parent of B would close a circle.
                refused = true;
                continue;
            }
            common::CommonModel::Push(self, new common::SetParentLayerCmd(self, layer, parent, nullptr));
        }
        if (refused)
            Warn(model,
                 Tr("At least one parent layer could not be set as this would have led to a cyclical dependency."));
    }
}

// Makes the layers orient themselves towards another layer, or clears that link when targetId is
// null. It follows the same pattern as SetLayerParents, but a new target also resets the layer's
// own rotation.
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
    bool refused = false;
    {
        const common::CommandTransaction step(self, Tr("Set Target Layer"));
        for (const std::shared_ptr<ledra::AbstractLayer>& layer : layers) {
            if (!layer || layer->ID() == targetId || IsAudioOnly(*layer) || layer->AutoOrientationLayerID() == targetId)
                continue;
            // Clearing a target cannot create a circle, so the check runs only when there is a
            // target. It sees the links left by the commands pushed for earlier layers.
            if (target && !ledra::TransformationHelper::CanSetAsParent(model->Project(), composition, layer, target)) {
                refused = true;
                continue;
            }
            const int kind = common::DataUtilities::LayerDataType(layer->Type());
            // boost::any remembers the exact type it holds, so the layer is wrapped as a pointer
            // to AbstractLayer, whatever its real class. The same object and kind then serve the
            // three commands below.
            const boost::any object = std::shared_ptr<ledra::AbstractLayer>(layer);
            common::CommonModel::Push(self,
                                      new common::SetFieldCmd(self, kind, object, common::FieldLayerAlignmentLayer,
                                                              boost::any(targetId),
                                                              boost::any(layer->AutoOrientationLayerID()), nullptr));
            // When the target is cleared, the layer keeps the rotation value it has now; only the
            // link changes.
            if (!target)
                continue;
            // The target now turns the layer; its own rotation goes back to the default.
            const std::string key = layer->Dimension() != ledra::LayerDimensions_2D ? "orientation" : "rotationZ";
            // Layers without properties, or without the property of that name, keep the new target
            // and are left otherwise untouched.
            const auto properties = layer->Properties();
            if (!properties || !properties->HasProperty(key))
                continue;
            // An animated rotation loses its key frames first. The removal command is filled by
            // Build before it is pushed, since pushing runs it. The static value read below for
            // the second command is therefore the one found after the removal.
            if (!properties->IsStatic(key)) {
                auto* removal = new common::RemoveAllKeyFramesCmd(self, nullptr);
                common::RemoveAllKeyFramesCmd::Build(removal, kind, object, key,
                                                     common::RemoveAllKeyFramesCmd::ValueAtTime, 0);
                common::CommonModel::Push(self, removal);
            }
            common::CommonModel::Push(self,
                                      new common::SetPropertyCmd(self, kind, object, key, QString(),
                                                                 properties->DefaultValue(key),
                                                                 properties->StaticValue(key), nullptr));
        }
        if (refused)
            Warn(model,
                 Tr("At least one target layer could not be set as this would have led to a cyclical dependency."));
    }
}

// Pushes a new camera at index 0, the top of the layer list. The model and its composition must
// exist; both callers here check that before they ask the user. No transaction is opened, so the
// camera joins whatever step the caller holds.
void AddCamera(const std::shared_ptr<CompositionModel>& model)
{
    const std::shared_ptr<ledra::CompositionAsset> composition = model->Composition();
    const std::shared_ptr<ledra::CameraLayer> camera =
        common::NewLayers::NewCamera(composition->Settings(), 17.72f, 100.0f);
    const auto self = std::static_pointer_cast<common::CommonModel>(model);
    auto* insert = new common::InsertLayerCmd(self, camera, composition, 0);
    insert->setText(Tr("Insert Layer"));
    common::CommonModel::Push(self, insert);
}

// Tells the caller how to go on: 0 when no camera is needed or there is no composition, 1 when the
// user declined and the insertion should be dropped, 2 when a camera was added. In the last case
// the camera sits at index 0, so layer indices worked out earlier are one too low.
int InsertLayerNeedingCamera(const std::shared_ptr<CompositionModel>& model,
                             const QList<std::shared_ptr<ledra::AbstractLayer>>& layers)
{
    const std::shared_ptr<ledra::CompositionAsset> composition = model ? model->Composition() : nullptr;
    if (!composition || composition->Is3D())
        return 0;
    // Null entries are ignored, and an empty list counts as having no 3D layer, so no question is
    // asked.
    const bool any3D =
        std::any_of(layers.begin(), layers.end(), [](const std::shared_ptr<ledra::AbstractLayer>& layer) {
            return layer && layer->Dimension() != ledra::LayerDimensions_2D;
        });
    if (!any3D)
        return 0;
    // SetLayerDimensions uses the same key, so an answer the user chose to remember at one
    // question also settles the other.
    const int answer = QuestionBox(
        MessageParent(model), Tr("To create this layer you must first add a camera.\n\nDo you want to add a camera?"),
        QMessageBox::Yes | QMessageBox::Cancel, QMessageBox::Yes, QStringLiteral("ShowAddCameraDialog"));
    if (answer != QMessageBox::Yes)
        return 1;
    AddCamera(model);
    return 2;
}

void SetLayerDimensions(const std::shared_ptr<CompositionModel>& model,
                        const QList<std::shared_ptr<ledra::AbstractLayer>>& layers, int dimension)
{
    const std::shared_ptr<ledra::CompositionAsset> composition = model ? model->Composition() : nullptr;
    // The range test makes the cast below valid. It relies on 2D being the lowest and 3DUnrolled
    // the highest enumerator, so a new kind of dimension must fit between them or move these
    // bounds.
    if (!composition || dimension < ledra::LayerDimensions_2D || dimension > ledra::LayerDimensions_3DUnrolled)
        return;
    const auto dimensions = static_cast<ledra::LayerDimensions>(dimension);
    const auto self = std::static_pointer_cast<common::CommonModel>(model);
    // Opened before the question so that the added camera and the dimension changes belong to one
    // step.
    const common::CommandTransaction step(self, Tr("Set Layer Dimension(s)"));
    // Asked before the layers are looked at: a yes adds the camera even when no layer changes.
    if (dimensions != ledra::LayerDimensions_2D && !composition->Is3D()) {
        const int answer = QuestionBox(
            MessageParent(model),
            Tr("Composite shots cannot contain 3D layers without a camera. \n\nDo you want to add a camera?"),
            QMessageBox::Yes | QMessageBox::Cancel, QMessageBox::Yes, QStringLiteral("ShowAddCameraDialog"));
        if (answer != QMessageBox::Yes)
            return;
        AddCamera(model);
    }
    const std::shared_ptr<ledra::Project> project = model->Project();
    for (const std::shared_ptr<ledra::AbstractLayer>& layer : layers) {
        if (!layer || layer->Dimension() == dimensions || !TakesDimension(*model, *layer, dimensions))
            continue;
        // Checked layer by layer against the state the previous pushes left. A refused layer
        // brings up its own warning at once, and the loop goes on with the next.
        if (!ledra::TransformationHelper::CanSetDimension(project, composition, layer, dimensions)) {
            Warn(model, Tr("Could not change layer dimension as this would have led to a cyclical dependency."));
            continue;
        }
        common::CommonModel::Push(self, new common::SetLayerDimensionsCmd(self, layer, dimensions, nullptr));
    }
}

namespace {

/// The common frame of the one-field edits: one step named `text`, a `SetFieldCmd` of `field`
/// for every layer `applies` accepts.
template <typename Layers, typename Value>
void SetLayersField(const std::shared_ptr<CompositionModel>& model, const Layers& layers, const char* text, int field,
                    const Value& value, const std::function<bool(const ledra::AbstractLayer&)>& applies)
{
    // Layers is a template parameter because callers pass either a QList or a std::vector. The
    // text arrives untranslated and is translated here. Accepted layers are tested and changed one
    // after another, so `applies` sees the effect of earlier commands.
    if (!model)
        return;
    const auto self = std::static_pointer_cast<common::CommonModel>(model);
    const common::CommandTransaction step(self, Tr(text));
    for (const std::shared_ptr<ledra::AbstractLayer>& layer : layers) {
        if (!layer || !applies(*layer))
            continue;
        // The wrapped value has exactly the type the caller passed: a ledra::Blend for the blend
        // mode, a bool for the three switches. Changing a caller's parameter type changes what the
        // command receives. The previous value is passed as an empty any.
        common::CommonModel::Push(self,
                                  new common::SetFieldCmd(self, common::DataUtilities::LayerDataType(layer->Type()),
                                                          boost::any(layer), field, boost::any(value), boost::any(),
                                                          nullptr));
    }
}

// The opposite of IsAudioOnly: layers that are not asset layers count as having a picture.
bool HadVideo(const ledra::AbstractLayer& layer)
{
    return layer.Type() != ledra::LayerType_Asset || static_cast<const ledra::AssetLayer&>(layer).AssetHadVideo();
}

// Layers that are not asset layers count as having sound, so muting applies to them too. Only an
// asset layer whose asset had no audio is left out.
bool HadAudio(const ledra::AbstractLayer& layer)
{
    return layer.Type() != ledra::LayerType_Asset || static_cast<const ledra::AssetLayer&>(layer).AssetHadAudio();
}

} // namespace

void SetLayersBlendMode(const std::shared_ptr<CompositionModel>& model,
                        const QList<std::shared_ptr<ledra::AbstractLayer>>& layers, ledra::Blend blend)
{
    // Unrolled 3D layers are left out as well as sound-only ones. Layers that already use the mode
    // get no command, so setting it twice pushes nothing the second time.
    SetLayersField(model, layers, QT_TRANSLATE_NOOP("CompositionTools", "Set Layer Blend Mode(s)"),
                   common::FieldLayerBlendMode, blend, [blend](const ledra::AbstractLayer& layer) {
                       return layer.BlendMode() != blend && layer.Dimension() != ledra::LayerDimensions_3DUnrolled
                           && HadVideo(layer);
                   });
}

void SetLayersMotionBlur(const std::shared_ptr<CompositionModel>& model,
                         const QList<std::shared_ptr<ledra::AbstractLayer>>& layers, bool motionBlur)
{
    SetLayersField(model, layers, QT_TRANSLATE_NOOP("CompositionTools", "Set Layer Motion Blur"),
                   common::FieldLayerMotionBlur, motionBlur, [motionBlur](const ledra::AbstractLayer& layer) {
                       return layer.IsMotionBlurEnabled() != motionBlur && HadVideo(layer);
                   });
}

void SetLayersVisible(const std::shared_ptr<CompositionModel>& model,
                      const QList<std::shared_ptr<ledra::AbstractLayer>>& layers, bool visible)
{
    SetLayersField(model, layers, QT_TRANSLATE_NOOP("CompositionTools", "Set Layer(s) Visible"),
                   common::FieldLayerVisibility, visible, [visible](const ledra::AbstractLayer& layer) {
                       return layer.IsVisible() != visible && HadVideo(layer);
                   });
}

void SetLayersMuted(const std::shared_ptr<CompositionModel>& model,
                    const std::vector<std::shared_ptr<ledra::AbstractLayer>>& layers, bool muted)
{
    SetLayersField(model, layers, QT_TRANSLATE_NOOP("CompositionTools", "Set Layer(s) Muted"), common::FieldLayerMuting,
                   muted,
                   [muted](const ledra::AbstractLayer& layer) { return layer.IsMuted() != muted && HadAudio(layer); });
}

// Moves each layer so that it starts at the frame and keeps its length. A layer of length 30
// aligned to frame 100 gets start 100 and end 130. Sound-only layers are moved too.
void AlignLayersToFrame(const std::shared_ptr<CompositionModel>& model,
                        const QList<std::shared_ptr<ledra::AbstractLayer>>& layers, int frame)
{
    if (!model)
        return;
    const auto self = std::static_pointer_cast<common::CommonModel>(model);
    const common::CommandTransaction step(self, Tr("Align Layer(s) to Frame"));
    for (const std::shared_ptr<ledra::AbstractLayer>& layer : layers) {
        if (!layer || layer->StartFrame() == frame)
            continue;
        const int kind = common::DataUtilities::LayerDataType(layer->Type());
        // Read before the first push, because that command changes the start, and a length taken
        // afterwards could no longer be the original one.
        const int length = layer->Length();
        // The old start is cast to int so that both wrapped values have the same type; an any
        // holding another integer type would not match a cast to int.
        common::CommonModel::Push(self,
                                  new common::SetFieldCmd(self, kind, boost::any(layer), common::FieldLayerStart,
                                                          boost::any(frame),
                                                          boost::any(static_cast<int>(layer->StartFrame())), nullptr));
        common::CommonModel::Push(self,
                                  new common::SetFieldCmd(self, kind, boost::any(layer), common::FieldLayerEnd,
                                                          boost::any(frame + length),
                                                          boost::any(static_cast<int>(layer->EndFrame())), nullptr));
    }
}

namespace {

// Sets both points inside one transaction, so they form a single step. The values are used as
// given, with no check of their order or range here, and the model must not be null.
void SetInOut(const std::shared_ptr<CompositionModel>& model, int in, int out, const char* text)
{
    common::CommandTransaction transaction(model, Tr(text));
    model->SetInPoint(in);
    model->SetOutPoint(out);
}

} // namespace

void SetInOutToContents(const std::shared_ptr<CompositionModel>& model)
{
    const auto shot = model->Composition();
    if (!shot)
        return;
    int first = 0;
    int last = 0;
    // Fills both frames through references.
    common::CompositionContentsRange(*shot, first, last);
    SetInOut(model, first, last, QT_TRANSLATE_NOOP("CompositionTools", "Set In/Out Points To Contents"));
}

void SetInOutToView(const std::shared_ptr<CompositionModel>& model, int firstFrame, int lastFrame)
{
    SetInOut(model, firstFrame, lastFrame, QT_TRANSLATE_NOOP("CompositionTools", "Set In/Out Points To View"));
}

namespace {

/// Whether the layer covers the whole shot unless cut: a picture, a plane or a 3D model.
bool LastsAsLongAsTheShot(const ledra::AbstractLayer& layer, const ledra::Project* project)
{
    // Answered before the project is needed, so a 3D model layer qualifies even when the project
    // is null. An asset layer without a project, or with an unknown asset, does not.
    if (layer.Type() == ledra::LayerType_Model3D)
        return true;
    if (layer.Type() != ledra::LayerType_Asset || !project)
        return false;
    const auto asset = project->Assets().GetByID(static_cast<const ledra::AssetLayer&>(layer).AssetID());
    return asset && (asset->Type() == ledra::AssetType_Image || asset->Type() == ledra::AssetType_Solid);
}

/// Cuts the layer at the shot's end when it reaches past it and starts before it.
void CutAtShotEnd(ledra::AbstractLayer& layer, int startFrame, int frameCount)
{
    // In a shot of 100 frames, a layer from 20 to 250 is cut to end at 100. One starting at 120 is
    // left alone, since cutting it would put its end before its start.
    if (layer.EndFrame() >= frameCount && startFrame < frameCount)
        layer.SetEndFrame(frameCount);
}

} // namespace

// Creates a layer for the asset, inserts it and makes it the only selected one. A negative `at`
// lets the selection decide the place. Nothing happens without a composition or an asset, or when
// the factory returns no layer.
void InsertLayer(const std::shared_ptr<CompositionModel>& model, const std::shared_ptr<ledra::AbstractAsset>& asset,
                 int startFrame, int at)
{
    const auto shot = model->Composition();
    if (!shot || !asset)
        return;
    const auto layer = LayerFactory::NewAssetLayer(model->Project(), asset, shot, true);
    if (!layer)
        return;
    const int count = static_cast<int>(shot->Settings().FrameCount());
    // The move comes before the cut, since the cut compares the layer's end after moving. Both
    // change the layer directly, without commands, which works because it is not yet part of the
    // shot.
    layer->MoveLayer(startFrame);
    if (asset->Type() == ledra::AssetType_Image || asset->Type() == ledra::AssetType_Solid)
        CutAtShotEnd(*layer, startFrame, count);
    // Above the top-most selected layer (a selected layer missing from the list leaves the
    // bottom), at the top without a selection, unless told where.
    std::size_t index = 0;
    if (at >= 0) {
        index = static_cast<std::size_t>(at);
    } else {
        // With five layers and those at 1 and 3 selected, the loop stops at 1 and the new layer
        // goes there, pushing the old one down.
        const auto selected = SelectedLayers(*model);
        index = selected.empty() ? 0 : shot->Layers().size();
        for (std::size_t i = 0; i < shot->Layers().size() && !selected.empty(); ++i) {
            if (selected.count(shot->Layers().At(i))) {
                index = i;
                break;
            }
        }
    }
    // An index equal to the number of layers is valid and appends at the bottom. Anything larger
    // throws before a command is pushed, so the shot stays as it was.
    if (index > shot->Layers().size())
        throw std::out_of_range("Index to insert layer is out of range.");
    const auto self = std::static_pointer_cast<common::CommonModel>(model);
    common::CommonModel::Push(self, new common::InsertLayerCmd(self, layer, shot, index));

    // Held to the end of the function, so it covers both the playhead move and the selection
    // message.
    const common::TimelineModel::ReentrancyGuard guard(model);
    // The last frame of the shot is count - 1. In a shot of 100 frames, a layer ending at 60 puts
    // the playhead at 60, and one cut to end at 100 puts it at 99.
    model->SetPlayheadFrame(std::min(count - 1, static_cast<int>(layer->EndFrame())), false);
    QHash<int, QList<qvtl::QvID>> only;
    only[common::TypeAssetLayer].append(layer->ID());
    common::SelectionChangedMsg message(only, common::TypeNone, qvtl::QvID::Null(), 0, 0);
    model->Notify(message);
}

// Inserts ready-made layers as one block, in list order, and adds their identifiers to the
// caller's selection by kind. Existing entries in the hash are kept, and no selection message is
// sent from here.
void InsertLayers(const std::shared_ptr<CompositionModel>& model,
                  const QList<std::shared_ptr<ledra::AbstractLayer>>& layers, qint64 index,
                  QHash<int, QList<qvtl::QvID>>& selection, int startFrame)
{
    const auto shot = model->Composition();
    if (!shot)
        return;
    // The sign is tested first, because a negative index cast to size_t would become a huge
    // number. The throw comes before the transaction is opened.
    if (index < 0 || static_cast<std::size_t>(index) > shot->Layers().size())
        throw std::out_of_range("Index to insert layer is out of range.");
    const common::CommandTransaction step(model, Tr("Insert Layer(s)"));
    const int count = static_cast<int>(shot->Settings().FrameCount());
    auto at = static_cast<std::size_t>(index);
    for (const auto& layer : layers) {
        if (!layer)
            continue;
        // MoveLayer takes a distance: a layer starting at 40 with startFrame 100 is moved by 60. A
        // startFrame of 0 means that the layers keep their own start frames.
        if (startFrame != 0)
            layer->MoveLayer(startFrame - layer->StartFrame());
        if (LastsAsLongAsTheShot(*layer, model->Project().get()))
            CutAtShotEnd(*layer, startFrame, count);
        // The index advances only for layers really inserted, so null entries leave no gap. Three
        // layers at index 2 land at 2, 3 and 4 in their original order.
        common::CommonModel::Push(model, new common::InsertLayerCmd(model, layer, shot, at++));
        selection[common::DataUtilities::LayerDataType(layer->Type())].append(layer->ID());
    }
}

namespace {

/// Inserts the items into `target` from `index` on; when `target` is among the selected objects
/// of `kind`, appends copies of them to every other selected object of that kind. Identifiers
/// join `selection` under `itemKind`.
template <class Item, class Target, class Lookup, class Copy, class Make, class CountOf>
void InsertWithCopies(const std::shared_ptr<CompositionModel>& model, const QList<std::shared_ptr<Item>>& items,
                      const std::shared_ptr<Target>& target, std::size_t index, int kind, int itemKind,
                      QHash<int, QList<qvtl::QvID>>& selection, const Lookup& lookup, const Copy& copy,
                      const Make& make, const CountOf& countOf)
{
    const auto self = std::static_pointer_cast<common::CommonModel>(model);
    // A copy taken before anything is pushed, so the list looped over below stays the same
    // whatever the insertions do to the model's selection. A kind with nothing selected gives an
    // empty list, and then no copies are made.
    const QList<qvtl::QvID> selected = model->Selection().value(kind);
    for (const auto& item : items) {
        // The originals go into `target`. Two items at index 1 land at 1 and 2.
        common::CommonModel::Push(self, make(item, target, index++));
        selection[itemKind].append(item->ID());
    }
    if (!target || !selected.contains(target->ID()))
        return;
    for (const qvtl::QvID& id : selected) {
        if (id == target->ID())
            continue;
        // A selected identifier that no longer leads to an object is skipped; a lookup may also
        // throw, which ends the call with the earlier insertions already pushed.
        const std::shared_ptr<Target> other = lookup(id);
        if (!other)
            continue;
        for (const auto& item : items) {
            // Every other object gets fresh copies, because the originals already sit in `target`.
            // The identifiers recorded are those of the copies.
            const auto copied = copy(*item);
            // The count is asked again for each item, since the previous push has made the list
            // longer. With three entries present, two copies land at 3 and 4.
            common::CommonModel::Push(self, make(copied, other, countOf(*other)));
            selection[itemKind].append(copied->ID());
        }
    }
}

} // namespace

// Supplies the 3D model layer versions of lookup, copy, command and count to InsertWithCopies. No
// transaction is opened here or there, so a caller that wants a single step has to hold one around
// the call.
void InsertModel3DInstance(const std::shared_ptr<CompositionModel>& model,
                           const QList<std::shared_ptr<ledra::Model3DAssetInstance>>& instances,
                           const std::shared_ptr<ledra::Model3DLayer>& layer, std::size_t index,
                           QHash<int, QList<qvtl::QvID>>& selection)
{
    const auto self = std::static_pointer_cast<common::CommonModel>(model);
    InsertWithCopies<ledra::Model3DAssetInstance, ledra::Model3DLayer>(
        model, instances, layer, index, common::TypeAssetLayer + 7, common::TypeModel3DInstance, selection,
        [&model](const qvtl::QvID& id) {
            // Any other class of layer selected as a 3D model layer: boost::bad_any_cast.
            const auto found = model->ObjectAs<ledra::AbstractLayer>(id, common::TypeAnyLayer);
            if (found && found->Type() != ledra::LayerType_Model3D)
                throw boost::bad_any_cast();
            // The type test above is what makes this unchecked cast valid. A null result passes
            // through and makes InsertWithCopies skip that identifier.
            return std::static_pointer_cast<ledra::Model3DLayer>(found);
        },
        [](const ledra::Model3DAssetInstance& item) { return ledra::Model3DAssetInstance::Copy(item, 0); },
        [&self](const std::shared_ptr<ledra::Model3DAssetInstance>& item,
                const std::shared_ptr<ledra::Model3DLayer>& into,
                std::size_t at) { return new common::InsertModelInstanceCmd(self, item, into, at); },
        [](const ledra::Model3DLayer& into) { return into.Model3DAssetInstances().Count(); });
}

// The same scheme one level down: animations are inserted into a model instance and copied to the
// other selected instances. Their identifiers are recorded under the animation kind, apart from
// the instances themselves.
void InsertModel3DAnimationInstance(const std::shared_ptr<CompositionModel>& model,
                                    const QList<std::shared_ptr<ledra::Model3DAnimationAssetInstance>>& animations,
                                    const std::shared_ptr<ledra::Model3DAssetInstance>& instance, std::size_t index,
                                    QHash<int, QList<qvtl::QvID>>& selection)
{
    const auto self = std::static_pointer_cast<common::CommonModel>(model);
    InsertWithCopies<ledra::Model3DAnimationAssetInstance, ledra::Model3DAssetInstance>(
        model, animations, instance, index, common::TypeModel3DInstance, common::TypeModel3DAnimationInstance,
        selection,
        [&model](const qvtl::QvID& id) {
            // The cast requires exactly this pointer type. An any that is empty or holds something
            // else throws boost::bad_any_cast, while a null pointer of the right type is skipped
            // by the caller.
            return boost::any_cast<std::shared_ptr<ledra::Model3DAssetInstance>>(
                model->Object(id, common::TypeModel3DInstance));
        },
        [](const ledra::Model3DAnimationAssetInstance& item) {
            return ledra::Model3DAnimationAssetInstance::Copy(item, 0);
        },
        [&self](const std::shared_ptr<ledra::Model3DAnimationAssetInstance>& item,
                const std::shared_ptr<ledra::Model3DAssetInstance>& into,
                std::size_t at) { return new common::InsertModelAnimationInstanceCmd(self, item, into, at); },
        [](const ledra::Model3DAssetInstance& into) { return into.AnimationInstances().Count(); });
}

} // namespace kesp::ui::composition::CompositionTools
