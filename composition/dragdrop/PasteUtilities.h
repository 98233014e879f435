#pragma once

#include <boost/any.hpp>

#include "engines/ledra/properties/PropertyValue.h"

#include "composition/tools/CompositionTools.h"

#include <QHash>
#include <QList>

#include <memory>
#include <set>
#include <vector>

namespace kesp::ledra {
class AbstractLayer;
class CompositionAsset;
class EffectInstance;
class KeyFrame;
class Mask;
class Model3DAnimationAssetInstance;
class Model3DAssetInstance;
class MotionPath;
class PropertyManager;
class Tracker;
} // namespace kesp::ledra

namespace kesp::pyxa {
class Deflector;
class Force;
class FreeEmitterSystem;
class ParticleSystem;
class RootEmitterSystem;
} // namespace kesp::pyxa

namespace kesp::ui::common {
class TimelineModel;
class TreeItem;
} // namespace kesp::ui::common

namespace kesp::ui::composition {

class CompositionModel;

/// What the property copy puts on the clipboard and paste reads back, and the paste operations.
namespace PasteUtilities {

/// The paste operations' own message functions (the tools hand theirs over before a paste).
inline CompositionTools::WarningFunction WarningBox = CompositionTools::DefaultWarningBox;
inline CompositionTools::QuestionFunction QuestionBox = CompositionTools::DefaultQuestionBox;
/// The names a caller assigns its own boxes through: the same two functions.
inline CompositionTools::QuestionFunction& QuestionFunction = QuestionBox;
inline CompositionTools::WarningFunction& MessageFunction = WarningBox;

/// Pastes detached layers into the model's shot as one step "Paste Layer(s)": copies with fresh
/// identifiers (their references among each other following the copies, references to layers
/// neither pasted nor in the shot cleared), moved in time so that the earliest starts at the
/// playhead and the others keep their distance, inserted at the top of the layer list in the
/// list's order. 3D layers without a camera among them (refused ones count), in a shot without
/// 3D, ask first whether to add a camera: yes inserts one at the top first, anything else pastes
/// nothing and shows nothing more. A composite-shot layer whose shot is or contains the target
/// is left out, with one warning after the question. Each copy is added to `selection` under its
/// layer kind. With `LayersGiven::Taken` the layers are the paste's own (just read, each given
/// once, referred to by nothing else): they get their fresh identifiers in place and are inserted
/// themselves, with the same result as copies.
enum class LayersGiven { Copied, Taken };
void PasteLayers(const std::shared_ptr<CompositionModel>& model,
                 const QList<std::shared_ptr<ledra::AbstractLayer>>& layers, QHash<int, QList<qvtl::QvID>>& selection,
                 LayersGiven given = LayersGiven::Copied);

/// The layers whose rows hold the rows of the identifiers (each layer once, in the order of
/// its first identifier); boost::bad_any_cast for a row under no layer.
QList<std::shared_ptr<ledra::AbstractLayer>> TargetLayers(const std::shared_ptr<CompositionModel>& model,
                                                          const QList<qvtl::QvID>& ids);
/// Copies of the masks at the end of the masks of every selected layer (a layer, mask or masks
/// group row selected) that takes masks, masks outer, layers inner; one step "Paste Mask(s)".
void PasteMasks(const std::shared_ptr<CompositionModel>& model, const QList<std::shared_ptr<ledra::Mask>>& masks,
                QHash<int, QList<qvtl::QvID>>& pasted);
/// Copies of the effects after the effects of their list on every selected layer (a layer,
/// effect or effect group row selected) that takes their plug-in, effects outer, layers inner;
/// one step "Paste Effect(s)". A copy loses the picks that make no sense on its layer.
void PasteDazezov(const std::shared_ptr<CompositionModel>& model, const std::shared_ptr<ledra::CompositionAsset>& shot,
                  const QList<std::shared_ptr<ledra::EffectInstance>>& effects, QHash<int, QList<qvtl::QvID>>& pasted);
/// Copies of the trackers at the end of the trackers of every selected layer (a layer, tracker
/// or tracks group row selected) that can be tracked; one step "Paste Tracker(s)". A copy whose
/// destination layer has no row in the shot is pasted without one. Returns the copies.
std::set<std::shared_ptr<ledra::Tracker>> PasteTrackers(const std::shared_ptr<CompositionModel>& model,
                                                        const std::set<std::shared_ptr<ledra::Tracker>>& trackers,
                                                        QHash<int, QList<qvtl::QvID>>& pasted);
/// Copies of the forces at the end of the forces of every selected particle layer (a 3D effect
/// layer, force or particle group row selected), layers outer; one step "Paste Force(s)".
void PasteForces(const std::shared_ptr<CompositionModel>& model, const QList<std::shared_ptr<pyxa::Force>>& forces,
                 QHash<int, QList<qvtl::QvID>>& pasted);
/// As PasteForces for deflectors; one step "Paste Deflector(s)".
void PasteDeflectors(const std::shared_ptr<CompositionModel>& model,
                     const QList<std::shared_ptr<pyxa::Deflector>>& deflectors, QHash<int, QList<qvtl::QvID>>& pasted);
/// Copies of the emitters at the end of the emitters of every selected 3D effect layer whose
/// effect is a particle effect (other layers are skipped), layers outer; a copy's picks of its
/// new layer are cleared; one step "Paste Emitter System(s)".
void PasteEmitterSystems(const std::shared_ptr<CompositionModel>& model,
                         const QList<std::shared_ptr<pyxa::RootEmitterSystem>>& emitters,
                         QHash<int, QList<qvtl::QvID>>& pasted);
/// Copies of the mobile emitters at the end of the mobile emitters of every selected emitter (an
/// emitter, one of its mobile emitters or its mobile emitters group selected); a copy's picks of
/// the emitter's layer are cleared; one step "Paste Mobile Emitter System(s)".
void PasteMobileEmitterSystems(const std::shared_ptr<CompositionModel>& model,
                               const QList<std::shared_ptr<pyxa::FreeEmitterSystem>>& emitters,
                               QHash<int, QList<qvtl::QvID>>& pasted);
/// Copies of the particle systems at the end of the particle systems of every selected emitter
/// and mobile emitter (also the one holding a selected particle system or particle systems
/// group), the emitters first; one step "Paste Particle System(s)".
void PasteParticleSystems(const std::shared_ptr<CompositionModel>& model,
                          const QList<std::shared_ptr<pyxa::ParticleSystem>>& systems,
                          QHash<int, QList<qvtl::QvID>>& pasted);
/// Copies of the 3D model instances at the end of the instances of every selected 3D model
/// layer; a copy's picks of its new layer are cleared; one step "Paste 3D Model Instance(s)".
void PasteModel3DInstances(const std::shared_ptr<CompositionModel>& model,
                           const QList<std::shared_ptr<ledra::Model3DAssetInstance>>& instances,
                           QHash<int, QList<qvtl::QvID>>& pasted);
/// Copies of the animation instances at the end of the animations of the 3D model instance at or
/// above every selected row; one step "Paste 3D Model Animation Instance(s)".
void PasteModel3DAnimationInstances(const std::shared_ptr<CompositionModel>& model,
                                    const QList<std::shared_ptr<ledra::Model3DAnimationAssetInstance>>& animations,
                                    QHash<int, QList<qvtl::QvID>>& pasted);

/// Whether a property row with this editor descriptor carries a value that can be copied: the
/// boolean, text, path, orientation, list, number, angle, point, vector, scale, colour, motion
/// path and matrix editors.
bool IsClipboardProperty(const boost::any& editor);
/// Whether the row's editor descriptor is one IsClipboardProperty accepts.
bool IsCopyablePropertyItem(const common::TreeItem& row);

/// Copies of the paths (fresh identifiers) whose point key frames are only those at the times of
/// `keyFrames` (the selected key frames of the paths' shape properties), counted from the
/// earliest of them on the timeline; without selected key frames the copies are static shapes.
std::vector<std::shared_ptr<ledra::MotionPath>> BuildMotionPathClipboard(
    const std::shared_ptr<common::TimelineModel>& model, const std::vector<std::shared_ptr<ledra::MotionPath>>& paths,
    const std::set<std::shared_ptr<ledra::KeyFrame>>& keyFrames);
/// One new property manager holding a property per copyable row, named "<key>_<owner>_<row
/// number>", with the row's static value and copies of its selected key frames, whose times
/// count from the earliest selected key frame on the timeline. A 3D scale brings its link flag
/// as "<name>Linked". Null when no row is copyable.
std::shared_ptr<ledra::PropertyManager> BuildPropertyClipboard(
    const std::shared_ptr<common::TimelineModel>& model, const std::set<std::shared_ptr<common::TreeItem>>& rows,
    const std::set<std::shared_ptr<ledra::KeyFrame>>& keyFrames);

/// Pastes copied properties onto the selected property rows (motion-path rows aside) as one
/// step "Paste Properties": one copied property goes onto every row; several pair with the rows
/// in tree order by the row numbers their names carry. Key frames land from the playhead on; a
/// static value also keys an animated row at the playhead. A pair whose values do not fit is
/// skipped silently. `created` receives the inserted key frames (2300) and the rows that got
/// key frames (2111). std::invalid_argument when a name of several carries no row number.
void PasteProperties(const std::shared_ptr<common::TimelineModel>& model,
                     const QList<std::shared_ptr<ledra::PropertyManager>>& managers,
                     QHash<int, QList<qvtl::QvID>>& created);
/// Whether the row takes the value: a combo row takes only the integers of its entries.
bool IsValueAllowed(const common::TreeItem& row, const ledra::PropertyValue& value);

/// Pastes copied paths onto the selected motion-path rows as one step "Paste Motion Path": one
/// path onto every row, several pair with the rows in tree order. A static shape adds the points
/// the target lacks; an animated one keys the target's points from the playhead on, and the
/// row's property is keyed where point key frames were added.
void PasteMotionPath(const std::shared_ptr<common::TimelineModel>& model,
                     const QList<std::shared_ptr<ledra::MotionPath>>& pasted, QHash<int, QList<qvtl::QvID>>& created);

} // namespace PasteUtilities

} // namespace kesp::ui::composition
