#include "common/MimeFormat.h"

#include <QCoreApplication>

namespace kesp::ui::common::MimeFormat {

namespace {

QString Versioned(const char* name) { return QLatin1String(name) + QCoreApplication::applicationVersion(); }

} // namespace

QString MediaTree() { return Versioned("application/kesp-media-tree-"); }
QString SequenceObject() { return Versioned("application/kesp-sequence-object-"); }
QString SequenceVisualEffectInstance() { return Versioned("application/kesp-sequence-visual-effect-instance-"); }
QString SequenceBehaviorEffectInstance() { return Versioned("application/kesp-sequence-behavior-effect-instance-"); }
QString SequenceAudioEffectInstance() { return Versioned("application/kesp-sequence-audio-effect-instance-"); }
QString AudioPresetCompOnly() { return Versioned("application/kesp-effects-resource-audiopreset-componly-"); }
QString VisualEffectInstance() { return Versioned("application/kesp-composition-visual-effect-instance-"); }
QString AudioEffectInstance() { return Versioned("application/kesp-composition-audio-effect-instance-"); }
QString GeometryInstance() { return Versioned("application/kesp-composition-geometry-instance-"); }
QString BehaviorInstance() { return Versioned("application/kesp-composition-behavior-instance-"); }
QString Mask() { return Versioned("application/kesp-mask-"); }
QString RootEmitterSystem() { return Versioned("application/kesp-composition-root-emitter-system-"); }
QString ParticleSystem() { return Versioned("application/kesp-composition-particle-system-"); }
QString FreeEmitterSystem() { return Versioned("application/kesp-composition-free-emitter-system-"); }
QString ModelInstance() { return Versioned("application/kesp-composition-model-instance-"); }
QString ModelAnimationInstance() { return Versioned("application/kesp-composition-model-animation-instance-"); }
QString CompositionLayer() { return Versioned("application/kesp-composition-layer-"); }
QString Deflector() { return Versioned("application/kesp-composition-deflector-"); }
QString Force() { return Versioned("application/kesp-composition-force-"); }
QString SingleLayer() { return Versioned("application/kesp-composition-single-layer-"); }
QString Tracker() { return Versioned("application/kesp-composition-tracker-"); }
QString EffectPluginId() { return Versioned("application/kesp-effect-plugin-id-"); }
QString MaskMotionPath() { return Versioned("application/kesp-mask-motion-path"); }
QString CurveMotionPath() { return Versioned("application/kesp-curve-motion-path"); }
QString PropertyManager() { return Versioned("application/kesp-property-manager"); }

QString EffectsResource(const char* kind)
{
    return QLatin1String("application/kesp-effects-resource-") + QLatin1String(kind) + QLatin1Char('-')
        + QCoreApplication::applicationVersion();
}

QStringList EffectIdentifierListFormats()
{
    QStringList formats;
    for (const char* kind : {"visualeffect", "visualeffect-componly", "audioeffect", "audioeffect-componly", "geometry",
                             "geometry-componly", "behavior", "behavior-componly", "behavior-textonly"})
        formats.append(EffectsResource(kind));
    return formats;
}

} // namespace kesp::ui::common::MimeFormat
