#pragma once

#include "engines/ledra/core/Enumerations.h"
#include "engines/ledra/properties/ObjectPropertyNameList.h"
#include "qvtl/QvID.h"

#include <QHash>
#include <QList>
#include <QMessageBox>
#include <QSet>
#include <QString>

#include <functional>
#include <memory>
#include <set>
#include <vector>

class QMimeData;
class QWidget;

namespace kesp::ledra {
class AbstractAsset;
class AbstractLayer;
class AssetLayer;
class CameraLayer;
class CompositionAsset;
class EffectInstance;
class LightLayer;
class Mask;
class Model3DAnimationAssetInstance;
class Model3DAssetInstance;
class Model3DLayer;
class Model3DMaterialOverride;
class PathPoint;
class Project;
class TextLayer;
class Tracker;
} // namespace kesp::ledra

namespace kesp::pyxa {
class Deflector;
class EmitterShape;
class Force;
class FreeEmitterSystem;
class ParticleSystem;
class RootEmitterSystem;
} // namespace kesp::pyxa

namespace kesp::ui::common {
class CommonModel;
class TimelineModel;
class TreeItem;
} // namespace kesp::ui::common

namespace kesp::ui::composition {

class CompositionModel;

/// Edits of a composite shot started from its panel, tools and actions; each is one undo step
/// named with the plural of its text ("Remove Mask(s)"), whatever the count. An edit works on
/// one kind of the selection at a time, the first of its own priority with something selected.
/// Questions and warnings go through `QuestionBox` and `WarningBox`, parented to the document's
/// main window. GUI thread only.
namespace CompositionTools {

// Message functions. Replacing one changes how every tool asks or warns.

/// Shows a modal warning box (its remember key is not used by the default).
using WarningFunction = std::function<void(QWidget* parent, const QString& text, QMessageBox::StandardButtons buttons,
                                           const QString& rememberKey)>;
/// Asks with a modal question box and answers the pressed standard button. With a remember key
/// the box offers "Do not show this again"; a choice stored under the key in the preference
/// group "Options" answers at once without showing the box.
using QuestionFunction = std::function<int(QWidget* parent, const QString& text, QMessageBox::StandardButtons buttons,
                                           QMessageBox::StandardButton defaultButton, const QString& rememberKey)>;
void DefaultWarningBox(QWidget* parent, const QString& text, QMessageBox::StandardButtons buttons,
                       const QString& rememberKey);
int DefaultQuestionBox(QWidget* parent, const QString& text, QMessageBox::StandardButtons buttons,
                       QMessageBox::StandardButton defaultButton, const QString& rememberKey);
inline WarningFunction WarningBox = DefaultWarningBox;
inline QuestionFunction QuestionBox = DefaultQuestionBox;
/// The main window of the model's document (the parent of the tools' boxes); null without one.
QWidget* MessageParent(const std::shared_ptr<common::CommonModel>& model);

// Selection queries: every selected object of the query's kinds, once each, whatever its state
// (locked, hidden, muted). The order of a set is that of addresses and means nothing. An
// identifier the model cannot resolve ends the query with the lookup's exception
// (std::out_of_range or boost::bad_any_cast).

std::set<std::shared_ptr<ledra::AbstractLayer>> SelectedLayers(const common::TimelineModel& model);
std::set<std::shared_ptr<ledra::AssetLayer>> SelectedAssetLayers(const common::TimelineModel& model);
std::set<std::shared_ptr<ledra::CameraLayer>> SelectedCameraLayers(const common::TimelineModel& model);
std::set<std::shared_ptr<ledra::LightLayer>> SelectedLightLayers(const common::TimelineModel& model);
std::set<std::shared_ptr<ledra::TextLayer>> SelectedTextLayers(const common::TimelineModel& model);
std::set<std::shared_ptr<ledra::Model3DLayer>> SelectedModel3DLayers(const common::TimelineModel& model);
std::set<std::shared_ptr<ledra::Mask>> SelectedMasks(const common::TimelineModel& model);
std::set<std::shared_ptr<ledra::PathPoint>> SelectedPathPoints(const common::TimelineModel& model);
std::set<std::shared_ptr<pyxa::RootEmitterSystem>> SelectedEmitterSystems(const common::TimelineModel& model);
std::set<std::shared_ptr<pyxa::EmitterShape>> SelectedEmitterShapes(const common::TimelineModel& model);
std::set<std::shared_ptr<pyxa::ParticleSystem>> SelectedParticleSystems(const common::TimelineModel& model);
std::set<std::shared_ptr<pyxa::Deflector>> SelectedDeflectors(const common::TimelineModel& model);
std::set<std::shared_ptr<pyxa::Force>> SelectedForces(const common::TimelineModel& model);
std::set<std::shared_ptr<pyxa::FreeEmitterSystem>> SelectedMobileEmitterSystems(const common::TimelineModel& model);
/// Visual, audio, any-kind, geometry and behaviour effects; scope effects (1903) are not read.
std::set<std::shared_ptr<ledra::EffectInstance>> SelectedEffectInstances(const common::TimelineModel& model);
std::set<std::shared_ptr<common::TreeItem>> SelectedPropertyGroups(const common::TimelineModel& model);
std::set<std::shared_ptr<ledra::Tracker>> SelectedTrackers(const common::TimelineModel& model);
std::set<std::shared_ptr<ledra::Model3DAssetInstance>> SelectedModel3DInstances(const common::TimelineModel& model);
std::set<std::shared_ptr<ledra::Model3DAnimationAssetInstance>> SelectedModel3DAnimationInstances(
    const common::TimelineModel& model);
std::set<std::shared_ptr<ledra::Model3DMaterialOverride>> SelectedModel3DMaterialOverrides(
    const common::TimelineModel& model);

/// The kinds of every layer type (1500 to 1507), and of the effects removal takes (1900, 1901,
/// 1902, 1904, 1905).
const QSet<int>& LayerKinds();
const QSet<int>& RemovableEffectKinds();

/// One object per identifier, in the list's order and with its repeats (equal identifiers give
/// elements sharing one object), each asked of the model with kind 1000; the first identifier
/// that names nothing, or something that is not exactly a T, ends the call with
/// boost::bad_any_cast. An empty list asks the model nothing. Built for effects, forces,
/// deflectors, emitters, particle systems, mobile emitters, 3D model instances, their animation
/// instances and masks.
template <class T>
QList<std::shared_ptr<T>> ObjectsByID(const std::shared_ptr<CompositionModel>& model, const QList<qvtl::QvID>& ids);

/// One layer per identifier, in the list's order and with its repeats, each looked up with kind
/// 1000; the first identifier of something else ends the call with boost::bad_any_cast.
QList<std::shared_ptr<ledra::AbstractLayer>> LayersByID(const common::TimelineModel& model,
                                                        const QList<qvtl::QvID>& ids);
/// The same lookup for trackers and masks.
QList<std::shared_ptr<ledra::Tracker>> TrackersByID(const common::TimelineModel& model, const QList<qvtl::QvID>& ids);
QList<std::shared_ptr<ledra::Mask>> MasksByID(const common::TimelineModel& model, const QList<qvtl::QvID>& ids);
/// Whether the panel last made active in the project (metadata 11002 under the project's own
/// identifier) is of the type; false when the project records none.
bool IsActivePanelType(const std::shared_ptr<ledra::Project>& project, int panelType);

// Removal.

/// Removes the selected objects of the first kind with something selected, in this order:
/// path points (only with the viewer or the layer panel last active; the selection then shown
/// is posted), layers (with the camera rule of `RemoveLayers`), trackers, masks, effects,
/// emitters, mobile emitters, particle systems, deflectors, forces, 3D model instances, 3D
/// model animation instances, key frames. Anything else selected alone removes nothing.
void RemoveSelection(const std::shared_ptr<CompositionModel>& model);
/// The removal step of exactly these kinds (one of the steps after path points), whatever else
/// is selected.
void RemoveSelectionOfKind(const std::shared_ptr<CompositionModel>& model, const QSet<int>& kinds);
/// Removes the layers of the model's shot as one step "Remove Layer(s)". When a 3D shot would
/// lose its last camera while it holds lights or 3D layers (and not every layer goes), the user
/// is asked first ("ShowRemoveCameraDialog"); on yes the lights go too and the 3D layers
/// become 2D in the same step, anything else changes nothing. A layer of another shot: the
/// command's std::logic_error.
void RemoveLayers(const std::shared_ptr<CompositionModel>& model,
                  const std::vector<std::shared_ptr<ledra::AbstractLayer>>& layers);
/// Removes every effect of the layers as one step "Remove Effect(s)": per layer its behaviour
/// effects, then its geometry effects, then its 2D effects.
void RemoveDazezov(const std::shared_ptr<CompositionModel>& model,
                   const std::set<std::shared_ptr<ledra::AbstractLayer>>& layers);

// Copy and cut. Both return new mime data the caller owns (empty when nothing copyable is
// selected), in the formats of common::MimeFormat, each payload a QDataStream (Qt's default
// version): object lists as a qint32 count and one XML text per object, in tree order.

/// The selected text layer whose text is being edited in the viewer (the viewer last active);
/// null when none.
std::shared_ptr<ledra::TextLayer> EditedTextLayer(const std::shared_ptr<CompositionModel>& model);
/// Copies the first kind with something selected: layers (with exactly one layer also the
/// single-layer format), masks, trackers, effects (one effect format, with the list of their
/// plug-ins), 3D model instances, their animations, forces, deflectors, emitters, mobile
/// emitters, particle systems, and last the property rows. With a text being edited: its
/// selected tokens only.
QMimeData* CopyToClipboard(const std::shared_ptr<CompositionModel>& model);
/// The copy, then the removal of the copied kind, as one step "Cut Layer(s)", "Cut Mask(s)",
/// ... ("Cut KeyFrame(s)" for selected key frames). A removal the user declines leaves no step
/// and the copy is still returned.
QMimeData* CutToClipboard(const std::shared_ptr<CompositionModel>& model);
/// Sorts objects (by their identifiers) or rows (by their own identifiers) by the order number
/// of their rows, top first, as the last renumbering left them.
void SortByTreeOrder(const common::TimelineModel& model, QList<std::shared_ptr<ledra::AbstractLayer>>& list);
void SortByTreeOrder(const common::TimelineModel& model, QList<std::shared_ptr<common::TreeItem>>& list);
/// Numbers the model's rows depth-first from the root (0), parents before children.
void RenumberTree(const common::TimelineModel& model);
/// The writers of copy: true when something of the kinds was selected and written under the
/// format.
bool CopyLayers(const std::shared_ptr<common::TimelineModel>& model, const QSet<int>& kinds, const QString& format,
                QMimeData* mimeData);
bool CopyMasks(const std::shared_ptr<common::TimelineModel>& model, const QSet<int>& kinds, const QString& format,
               QMimeData* mimeData);
bool CopyTrackers(const std::shared_ptr<common::TimelineModel>& model, const QSet<int>& kinds, const QString& format,
                  QMimeData* mimeData);
/// Effects: count, then per effect its XML text and its plug-in's identifier.
bool CopyEffectInstances(const std::shared_ptr<common::TimelineModel>& model, const QSet<int>& kinds,
                         const QString& format, QMimeData* mimeData);
bool CopyEffectInstancesOfType(const std::shared_ptr<common::TimelineModel>& model, int kind, const QString& format,
                               QMimeData* mimeData);
/// The selected property rows whose values can travel: their curve paths under the curve-path
/// format, their values and selected key frames as one property manager.
void CopyPropertyRows(const std::shared_ptr<common::TimelineModel>& model, QMimeData* mimeData);
bool CopyModel3DInstances(const std::shared_ptr<common::TimelineModel>& model, const QSet<int>& kinds,
                          const QString& format, QMimeData* mimeData);
bool CopyModel3DAnimationInstances(const std::shared_ptr<common::TimelineModel>& model, const QSet<int>& kinds,
                                   const QString& format, QMimeData* mimeData);
bool CopyForces(const std::shared_ptr<common::TimelineModel>& model, const QSet<int>& kinds, const QString& format,
                QMimeData* mimeData);
bool CopyDeflectors(const std::shared_ptr<common::TimelineModel>& model, const QSet<int>& kinds, const QString& format,
                    QMimeData* mimeData);
bool CopyEmitterSystems(const std::shared_ptr<common::TimelineModel>& model, const QSet<int>& kinds,
                        const QString& format, QMimeData* mimeData);
bool CopyMobileEmitterSystems(const std::shared_ptr<common::TimelineModel>& model, const QSet<int>& kinds,
                              const QString& format, QMimeData* mimeData);
bool CopyParticleSystems(const std::shared_ptr<common::TimelineModel>& model, const QSet<int>& kinds,
                         const QString& format, QMimeData* mimeData);

// Duplicate.

/// Duplicates the selected objects of the first kind with something selected (3D model
/// instances, their animations, particle systems, emitters, mobile emitters, trackers, masks,
/// effects, forces, deflectors, and last layers) as one step; the copies become the selection
/// and their rows are expanded (the layer duplicate selects its copies itself).
void Duplicate(const std::shared_ptr<CompositionModel>& model);

// Paste and select all.

/// Makes the objects of the record the selection and expands their rows, in two messages;
/// nothing for an empty record or no model. A broadcast selection also reaches the panels that
/// do not show the model; `expand` false leaves the rows as they are.
void SelectAndExpand(const std::shared_ptr<common::CommonModel>& model, const QHash<int, QList<qvtl::QvID>>& created,
                     bool broadcast = false, bool expand = true);
/// Pastes one kind of the clipboard's objects into the shot, the first it holds of: layers,
/// masks, trackers, 3D model instances, their animation instances, visual (else audio) effects
/// ("Paste Effect(s)"), geometry effects ("Paste Geometry Effect(s)"), behaviour effects ("Paste
/// Behavior Effect(s)"), forces, deflectors, emitter systems, mobile emitter systems, particle
/// systems, and last the copied properties and motion paths together ("Paste Properties"); each
/// kind one step. Layers go to the top of the layer list in clipboard order, the earliest
/// starting at the playhead; the other kinds onto the selected rows. Exactly the new objects
/// become the selection and their rows are shown expanded. While a text layer is edited in the
/// viewer, the clipboard's text goes into it instead. Objects that cannot be read are told in
/// one warning after the others are pasted.
void Paste(const std::shared_ptr<CompositionModel>& model, const QMimeData* mimeData);
/// The layer list under `format`: true when the data has that format, whatever was pasted.
bool PasteLayerFormat(const std::shared_ptr<CompositionModel>& model, const QString& format, const QMimeData* mimeData,
                      QHash<int, QList<qvtl::QvID>>& selection);
/// The copied properties and motion paths onto the selected property rows, as one step "Paste
/// Properties"; what the payload or a pairing refuses is told in one warning. True when the
/// data had any of their formats.
bool PastePropertyFormats(const std::shared_ptr<common::TimelineModel>& model, const QMimeData* mimeData,
                          QHash<int, QList<qvtl::QvID>>& created);
/// The warning that tells what a paste could not read ("One or more items could not be pasted");
/// nothing for an empty text.
void WarnUnpasted(const std::shared_ptr<common::CommonModel>& model, const QString& failure);

/// Selects every unlocked layer of the shot whose row is in the tree, in one selection message
/// (no undo step); while a text layer is edited in the viewer, all of its text instead. Nothing
/// in a shot without layers, and the selection stays when every layer is locked.
void SelectAll(const std::shared_ptr<CompositionModel>& model);

/// "Set In/Out Points To Contents": the frames the layers cover (the whole shot without layers,
/// common::CompositionContentsRange); no step when both points are there already.
void SetInOutToContents(const std::shared_ptr<CompositionModel>& model);
/// "Set In/Out Points To View".
void SetInOutToView(const std::shared_ptr<CompositionModel>& model, int firstFrame, int lastFrame);
/// A layer of the asset (the layer factory's, from the trimmer) from `startFrame`, a picture or a
/// plane cut at the shot's end, inserted above the top-most selected layer, on top without a
/// selection, or at `index` (0 the top) when it is not negative; no transaction of its own.
/// Then the playhead stands at its end (at most the shot's last frame) and it alone is
/// selected. std::out_of_range "Index to insert layer is out of range." when that index is
/// beyond the layer list. Nothing when the factory gives no layer.
void InsertLayer(const std::shared_ptr<CompositionModel>& model, const std::shared_ptr<ledra::AbstractAsset>& asset,
                 int startFrame, int index = -1);

/// Inserts the layers at consecutive indices from `index` (the first at `index`) as one step
/// "Insert Layer(s)" (joining the caller's open transaction), each moved in time to start at
/// `startFrame` when that is not 0; a picture, plane or 3D model layer reaching past the shot's
/// end is cut there when `startFrame` is before it. Adds each identifier to `selection` under
/// its layer kind. std::out_of_range "Index to insert layer is out of range." when `index` is
/// beyond the layer list.
void InsertLayers(const std::shared_ptr<CompositionModel>& model,
                  const QList<std::shared_ptr<ledra::AbstractLayer>>& layers, qint64 index,
                  QHash<int, QList<qvtl::QvID>>& selection, int startFrame);
/// Inserts the instances into `layer` from `index` on and, when `layer` is one of the selected
/// 3D model layers, copies of them (fresh identifiers) after the instances of every other
/// selected one; identifiers join `selection` under 2700. No transaction of its own. A selected
/// layer of another class throws boost::bad_any_cast.
void InsertModel3DInstance(const std::shared_ptr<CompositionModel>& model,
                           const QList<std::shared_ptr<ledra::Model3DAssetInstance>>& instances,
                           const std::shared_ptr<ledra::Model3DLayer>& layer, std::size_t index,
                           QHash<int, QList<qvtl::QvID>>& selection);
/// The same one level down: animation instances into a 3D model instance, copies into the other
/// selected instances; identifiers under 3100.
void InsertModel3DAnimationInstance(const std::shared_ptr<CompositionModel>& model,
                                    const QList<std::shared_ptr<ledra::Model3DAnimationAssetInstance>>& animations,
                                    const std::shared_ptr<ledra::Model3DAssetInstance>& instance, std::size_t index,
                                    QHash<int, QList<qvtl::QvID>>& selection);
/// Whether the layer may take `parentId` as its parent: false when the link would close a
/// circle of parents (the candidate is the layer itself or lies below it at any depth). Both are
/// looked up in the model as layers (boost::bad_any_cast for another object); a null parent is
/// always allowed.
bool CanSetLayerParent(const std::shared_ptr<CompositionModel>& model, const qvtl::QvID& layerId,
                       const qvtl::QvID& parentId);
/// Gives the layers the parent layer `parentId` (null clears it) as one step "Set Layer
/// Parent(s)". A layer that would become its own ancestor keeps its parent; when any does, the
/// user is told once. An identifier that names no layer of the shot changes nothing.
void SetLayerParents(const std::shared_ptr<CompositionModel>& model,
                     const QList<std::shared_ptr<ledra::AbstractLayer>>& layers, const qvtl::QvID& parentId);
/// Makes the layers turn towards the layer `targetId` (null: towards none) as one step "Set
/// Target Layer": the alignment layer is set, and the alignment becomes "towards layer" (or,
/// cleared, no alignment where it was "towards layer"). A layer whose target chain would lead
/// back to itself keeps its target; when any does, the user is told once.
void SetTargetLayer(const std::shared_ptr<CompositionModel>& model,
                    const QList<std::shared_ptr<ledra::AbstractLayer>>& layers, const qvtl::QvID& targetId);
/// Inserts a new camera as long as the shot at the top of its layer list (one command; the
/// caller's transaction names the step).
void AddCamera(const std::shared_ptr<CompositionModel>& model);
/// Before new layers enter a shot that is not 3D: when one of them is not 2D, asks whether to
/// add a camera ("ShowAddCameraDialog"). 0 when no camera is needed, 1 when the user declined
/// (nothing inserted), 2 when a new camera now stands at index 0. Called inside the caller's
/// open transaction, before it inserts the layers.
int InsertLayerNeedingCamera(const std::shared_ptr<CompositionModel>& model,
                             const QList<std::shared_ptr<ledra::AbstractLayer>>& layers);
/// Gives the layers a dimension (ledra::LayerDimensions) as one step "Set Layer Dimension(s)".
/// Making layers 3D in a shot without a camera asks first whether to add one: yes adds a camera
/// at the top in the same step (even when no layer changes), anything else changes nothing.
/// Layers whose kind does not take the dimension are passed over; one that would close a circle
/// of nested shots is refused with a warning each.
void SetLayerDimensions(const std::shared_ptr<CompositionModel>& model,
                        const QList<std::shared_ptr<ledra::AbstractLayer>>& layers, int dimension);

// One attribute of several layers, each call one step; layers that have the value already, or
// to which it does not apply, are passed over, and a call that changes nothing leaves no step.

/// "Set Layer Blend Mode(s)": not for unrolled layers nor asset layers without a picture.
void SetLayersBlendMode(const std::shared_ptr<CompositionModel>& model,
                        const QList<std::shared_ptr<ledra::AbstractLayer>>& layers, ledra::Blend blend);
/// "Set Layer Motion Blur": not for asset layers without a picture.
void SetLayersMotionBlur(const std::shared_ptr<CompositionModel>& model,
                         const QList<std::shared_ptr<ledra::AbstractLayer>>& layers, bool motionBlur);
/// "Set Layer(s) Visible": not for asset layers without a picture.
void SetLayersVisible(const std::shared_ptr<CompositionModel>& model,
                      const QList<std::shared_ptr<ledra::AbstractLayer>>& layers, bool visible);
/// "Set Layer(s) Muted": not for asset layers without sound.
void SetLayersMuted(const std::shared_ptr<CompositionModel>& model,
                    const std::vector<std::shared_ptr<ledra::AbstractLayer>>& layers, bool muted);
/// "Align Layer(s) to Frame": each layer starts at `frame` and keeps its length.
void AlignLayersToFrame(const std::shared_ptr<CompositionModel>& model,
                        const QList<std::shared_ptr<ledra::AbstractLayer>>& layers, int frame);

// Fit and centre, written at the playhead through the property editing service (a keyframe
// where the property is animated); each changed property is its own step, equal values push
// nothing.

/// "Fit To Frame" (mode 0: width and height apart), "Fit To Frame Width" (1) and "Fit To Frame
/// Height" (2) of an asset, grade, text or 3D model layer: scale, link, rotation 0, anchor point
/// at the origin, and centred. Any other mode scales to 100 %. Layers of other kinds, without a
/// transform, or 0 wide or high, are left as they are.
void FitLayerToFrame(const std::shared_ptr<CompositionModel>& model, const std::shared_ptr<ledra::AbstractLayer>& layer,
                     int mode);
/// "Center In Frame": position (0, 0) keeping its depth; a text layer so that its box's centre
/// lands on the frame's centre. Nothing for a layer without a transform.
void CenterLayerInFrame(const std::shared_ptr<CompositionModel>& model,
                        const std::shared_ptr<ledra::AbstractLayer>& layer);

// Timing.

/// Cuts the layer in two at `frame`: the layer keeps the frames before it, a copy directly
/// below it in the layer list takes the frames from `frame` on, continuing the asset where the
/// first half stops (media and composite shots; other assets keep their start) and keeping its
/// keyframes at their shot time. One step "Slice Layer" (or part of the caller's step); the copy
/// is returned. A frame on or outside the layer's ends changes nothing and returns null. A layer
/// missing from the shot's list: std::logic_error "Index invalid".
std::shared_ptr<ledra::AbstractLayer> SliceLayer(const std::shared_ptr<CompositionModel>& model,
                                                 const std::shared_ptr<ledra::AbstractLayer>& layer, int frame);
/// Slices every layer of the shot at `frame` as one step "Slice All Layers"; second halves are
/// not cut again.
void SliceAllLayers(const std::shared_ptr<CompositionModel>& model, int frame);
/// Slices each layer at `frame` as one step "Slice Layer(s)": one entry per layer, in order, the
/// second half or null where the layer was not cut.
std::vector<std::shared_ptr<ledra::AbstractLayer>> SliceLayers(
    const std::shared_ptr<CompositionModel>& model, const std::vector<std::shared_ptr<ledra::AbstractLayer>>& layers,
    int frame);
/// One step "Edit Speed/Duration": with `setSpeed`, asset layers of another speed take `speed`,
/// their asset start and relative keyframe times scaled by old / new speed; with `setDuration`,
/// every layer ends `duration` frames after its start.
void EditSpeedDuration(const std::shared_ptr<CompositionModel>& model,
                       const std::vector<std::shared_ptr<ledra::AbstractLayer>>& layers, double speed, int duration,
                       bool setSpeed, bool setDuration);

// Camera data.

/// One step "Import 3D Camera Data (.fbx)": `target` (a camera layer of the shot) takes the depth
/// of field, clip distances, start and end frames of `imported` (a camera read from a file,
/// outside any shot), leaves its parent, alignment and focus layer, and takes every property of
/// it: a static value as the static value (the target's keys on it stay), each key frame onto the
/// target's key at that time (keeping its interpolation) or as a new key. `imported` is only read.
void ImportCameraData(const std::shared_ptr<CompositionModel>& model,
                      const std::shared_ptr<ledra::CameraLayer>& imported,
                      const std::shared_ptr<ledra::CameraLayer>& target);

// Nesting.

/// "Make Composite Shot": the selected layers move, by direct data-model calls, into a new
/// composite shot named `name`, and one layer showing it takes the place of the top-most of them;
/// the new shot comes into the project's root bin folder. One step; the new shot is returned
/// (null without a selection). `from` 1000 takes the new shot's settings from the single moved
/// layer, 1001 from the current shot; `attributes` 1003 moves the masks, effects and transform
/// of a single asset layer to the new layer, 1002 leaves them inside. A single layer's children
/// stay in the shot as children of the new layer, and effects that picked it pick the new layer.
/// Sizes are capped at the card's texture limit and at 8192. A selected layer the shot does not
/// hold: std::logic_error "Index invalid" before anything changes.
std::shared_ptr<ledra::CompositionAsset> MakeCompositeShot(const std::shared_ptr<CompositionModel>& model,
                                                           const QString& name, int from, int attributes);
/// The new shot's video, audio and render settings, written straight into `asset` (not yet in
/// the project); `layer` may be null with `from` 1001.
void ApplyCompositeShotSettings(const std::shared_ptr<CompositionModel>& model,
                                const std::shared_ptr<ledra::AbstractLayer>& layer,
                                const std::shared_ptr<ledra::CompositionAsset>& asset, int from);
/// The time scale of a single moved layer: its clip's or nested shot's frame rate over the
/// shot's; 1 for any other layer.
double SourceFrameRateRatio(const std::shared_ptr<CompositionModel>& model,
                            const std::shared_ptr<ledra::AbstractLayer>& layer);
/// Copies of an asset layer's masks, effects and properties (the transform included) onto
/// `target`, written directly; nothing for a source of another kind.
void MoveLayerAttributes(const std::shared_ptr<ledra::AbstractLayer>& source,
                         const std::shared_ptr<ledra::AbstractLayer>& target);
/// The layer pickers of the shot's other layers (their effects and 3D model nodes) that name
/// `layer`: one record per property, with the object's identifier and that key, ordered by
/// layer, object and key. A layer's own pickers are never reported, nor objects the shot's tree
/// has no row for.
ledra::ObjectPropertyNameList LayerPickerReferences(const std::shared_ptr<CompositionModel>& model,
                                                    const std::shared_ptr<ledra::AbstractLayer>& layer);
/// Points each of the references at `layerID`, one property command each where it differs.
void RetargetLayerPickers(const std::shared_ptr<CompositionModel>& model,
                          const ledra::ObjectPropertyNameList& references, const qvtl::QvID& layerID);

} // namespace CompositionTools

} // namespace kesp::ui::composition
