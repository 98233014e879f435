#pragma once

#include <QString>
#include <QStringList>

namespace kesp::ui::common {

/// The clipboard and drag-and-drop format names of the editor's own payloads: a fixed
/// "application/kesp-" name followed by the application version, so that data written by one
/// version of the program is never read by another. The version is read at every call.
namespace MimeFormat {

/// Items dragged or copied from the media bin.
QString MediaTree();
QString SequenceObject();
// Effect instances copied from the editing sequence.
QString SequenceVisualEffectInstance();
QString SequenceBehaviorEffectInstance();
QString SequenceAudioEffectInstance();
QString AudioPresetCompOnly();
QString VisualEffectInstance();
QString AudioEffectInstance();
QString GeometryInstance();
QString BehaviorInstance();
QString Mask();
QString RootEmitterSystem();
QString ParticleSystem();
QString FreeEmitterSystem();
QString ModelInstance();
QString ModelAnimationInstance();
// The formats of dragged composite-shot layers and particle parts.
QString CompositionLayer();
QString Deflector();
QString Force();
/// One copied layer: a single XML text, no count.
QString SingleLayer();
QString Tracker();
/// The identifiers of the plug-ins of copied effects.
QString EffectPluginId();
// The copied property formats: the version follows the kind word directly.
QString MaskMotionPath();
QString CurveMotionPath();
QString PropertyManager();
/// The formats of effects dragged from the effects browser: "application/kesp-effects-resource-"
/// + `kind` + "-" + version, e.g. kind "visualeffect" or "audioeffect-componly".
QString EffectsResource(const char* kind);
/// The effects-resource formats whose payload is an identifier list of effect plug-ins.
QStringList EffectIdentifierListFormats();

} // namespace MimeFormat

} // namespace kesp::ui::common
