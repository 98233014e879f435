#pragma once

#include "common/rows/EditorDescriptors.h"
#include "engines/ledra/properties/PropertyValue.h"

#include <QString>

#include <memory>

namespace kesp::ledra {
class AbstractLayer;
class AssetLayer;
class CameraLayer;
class Effect3DLayer;
class LightLayer;
} // namespace kesp::ledra

namespace kesp::ledra {
class Abstract3DEffect;
}

namespace kesp::pyxa {
class Deflector;
class DeflectorShape;
class DirectionStrategy;
class EmitterShape;
class Force;
class ForceShape;
class ForceStrategy;
class FrameStrategy;
class FreeEmitterSystem;
class ParticleSystem;
class ParticleTexture;
class RootEmitterSystem;
} // namespace kesp::pyxa

namespace qvtl {
class QvID;
}

namespace kesp::ui::common {

class TreeItem;

/// Turns a property's value range into the descriptor of the editor its row opens. Each builder
/// reads one alternative from both ends of the range (boost::bad_get for another) and copies the
/// values unchanged: no ordering, clamping or widening.
///
/// Also builds the groups of the layer kinds that have a group of their own. Each returns a
/// detached group row (flags 4099) keyed by the layer's identifier text and the group's word,
/// with every row of its table built in order; a range of the wrong alternative fails the call
/// with boost::bad_get and nothing is returned.
class PropertyGroupFactory {
public:
    /// "Clip Window" of a 3D model layer (2703, "clipWindow"), labelled in "AssetLayerGroupFactory".
    static std::shared_ptr<TreeItem> Model3DLayerClipWindowGroup(std::shared_ptr<ledra::AbstractLayer> layer);
    /// The same nine rows for a 3D effect layer (1713), labelled in "Effect3DLayerGroupFactory".
    static std::shared_ptr<TreeItem> Effect3DLayerClipWindowGroup(const std::shared_ptr<ledra::Effect3DLayer>& layer);
    /// "Audio" (2102, "audio"): the level in dB.
    static std::shared_ptr<TreeItem> AssetLayerAudioGroup(const std::shared_ptr<ledra::AssetLayer>& layer);
    /// "Lens" (2102, "lens").
    static std::shared_ptr<TreeItem> CameraLayerLensGroup(const std::shared_ptr<ledra::CameraLayer>& layer);
    /// "Light" (2102, "light"): the light's type (a field row) and its properties, whatever the type.
    static std::shared_ptr<TreeItem> LightLayerLightGroup(const std::shared_ptr<ledra::LightLayer>& layer);

    /// "General" (2102, "general") of the particle effect: preview, time shift and time scale.
    /// Labelled in "Particle3DEffectGroupFactory", like the emitters' rows.
    static std::shared_ptr<TreeItem> Particle3DEffectGeneralGroup(
        const std::shared_ptr<ledra::Abstract3DEffect>& effect);
    /// The object row "Root Emitter" (1700) of a root emitter with its "General" group and its
    /// empty "Particle Systems" (2108) and "Mobile Emitters" (2109) groups, which the composition
    /// model fills.
    static std::shared_ptr<TreeItem> RootEmitterItem(const std::shared_ptr<pyxa::RootEmitterSystem>& emitter);

    /// The object row "Free Emitter" (1712) of a mobile emitter: its empty "Particle Systems"
    /// group (2108) first, then "General" (its activation rows around a particle system's),
    /// "Appearance" (the texture's rows first), "Appearance Variation", "Movement" and
    /// "Movement Variation".
    static std::shared_ptr<TreeItem> FreeEmitterItem(const std::shared_ptr<pyxa::FreeEmitterSystem>& emitter);
    /// The "Shape" row (1701, flags 4115) of an emitter's shape with the rows of its type; under a
    /// mobile emitter the "Attach to Layer" row is kept out of every view (flags 8).
    static std::shared_ptr<TreeItem> Particle3DShapeGroup(const std::shared_ptr<pyxa::EmitterShape>& shape,
                                                          bool mobileEmitter);
    /// The "Trajectory" row (1702, flags 4115) with the rows of the trajectory's type.
    static std::shared_ptr<TreeItem> Particle3DTrajectoryGroup(
        const std::shared_ptr<pyxa::DirectionStrategy>& trajectory);
    /// A particle system's row, labelled with its name, with its "General", "Appearance" (the
    /// texture's rows first), "Appearance Variation", "Movement" and "Movement Variation" groups.
    static std::shared_ptr<TreeItem> Particle3DGeneralGroup(const std::shared_ptr<pyxa::ParticleSystem>& system);

    /// Appends to `parent` the texture's object row ("Particle Texture", 1710, flags 27: in the
    /// tree, in no view) and then its "Texture Source", "Source Layer" and "Texture" rows, and
    /// returns the object row, whose owner the caller sets. `ownerKind` is the type GUID of the
    /// owner's effect: a muzzle flash lists its own textures, every other owner the particle
    /// textures. Labelled in "ParticleTextureFactory".
    static std::shared_ptr<TreeItem> ParticleTextureGroup(const std::shared_ptr<TreeItem>& parent,
                                                          const std::shared_ptr<pyxa::ParticleTexture>& texture,
                                                          const qvtl::QvID& ownerKind);
    /// The "Frame" row (1711, flags 4115) of a frame choice with the rows of its type; a type
    /// without rows gives the row alone. No parent yet.
    static std::shared_ptr<TreeItem> TextureFrameGroup(const std::shared_ptr<pyxa::FrameStrategy>& frame);

    /// The groups of the built-in 3D effects other than the particle effect: each returns one
    /// group row (2102, flags 4099) owned by the effect and keyed by its identifier text and the
    /// group's word, with every row of its table, labelled in the kind's own context
    /// ("Bonfire3DEffectGroupFactory" ...). The muzzle flash's "Appearance" begins with its
    /// texture's rows (the muzzle-flash textures), the texture row owned by the effect's layer.
    static std::shared_ptr<TreeItem> MuzzleFlash3DAppearanceGroup(
        const std::shared_ptr<ledra::Abstract3DEffect>& effect);
    static std::shared_ptr<TreeItem> MuzzleFlash3DCoreFlareGroup(
        const std::shared_ptr<ledra::Abstract3DEffect>& effect);
    static std::shared_ptr<TreeItem> MuzzleFlash3DSideFlaresGroup(
        const std::shared_ptr<ledra::Abstract3DEffect>& effect);
    static std::shared_ptr<TreeItem> Smoke3DGeneralGroup(const std::shared_ptr<ledra::Abstract3DEffect>& effect);
    static std::shared_ptr<TreeItem> Smoke3DSmokeGroup(const std::shared_ptr<ledra::Abstract3DEffect>& effect);
    static std::shared_ptr<TreeItem> Bonfire3DGeneralGroup(const std::shared_ptr<ledra::Abstract3DEffect>& effect);
    static std::shared_ptr<TreeItem> Bonfire3DFireGroup(const std::shared_ptr<ledra::Abstract3DEffect>& effect);
    static std::shared_ptr<TreeItem> Bonfire3DSmokeGroup(const std::shared_ptr<ledra::Abstract3DEffect>& effect);
    static std::shared_ptr<TreeItem> Bonfire3DEmbersGroup(const std::shared_ptr<ledra::Abstract3DEffect>& effect);
    static std::shared_ptr<TreeItem> FlameExplosion3DGeneralGroup(
        const std::shared_ptr<ledra::Abstract3DEffect>& effect);
    static std::shared_ptr<TreeItem> FlameExplosion3DFireExplosionGroup(
        const std::shared_ptr<ledra::Abstract3DEffect>& effect);
    static std::shared_ptr<TreeItem> SciFiShockwave3DGeneralGroup(
        const std::shared_ptr<ledra::Abstract3DEffect>& effect);
    static std::shared_ptr<TreeItem> SciFiShockwave3DBandGroup(const std::shared_ptr<ledra::Abstract3DEffect>& effect);
    static std::shared_ptr<TreeItem> SciFiShockwave3DTrailGroup(const std::shared_ptr<ledra::Abstract3DEffect>& effect);
    static std::shared_ptr<TreeItem> FallingDebris3DGeneralGroup(
        const std::shared_ptr<ledra::Abstract3DEffect>& effect);
    static std::shared_ptr<TreeItem> FallingDebris3DDebrisGroup(const std::shared_ptr<ledra::Abstract3DEffect>& effect);
    static std::shared_ptr<TreeItem> FallingDebris3DDustGroup(const std::shared_ptr<ledra::Abstract3DEffect>& effect);
    static std::shared_ptr<TreeItem> Sparks3DGeneralGroup(const std::shared_ptr<ledra::Abstract3DEffect>& effect);
    static std::shared_ptr<TreeItem> Sparks3DSparksGroup(const std::shared_ptr<ledra::Abstract3DEffect>& effect);
    static std::shared_ptr<TreeItem> FluffyCloud3DCloudGroup(const std::shared_ptr<ledra::Abstract3DEffect>& effect);
    static std::shared_ptr<TreeItem> StormCloud3DCloudGroup(const std::shared_ptr<ledra::Abstract3DEffect>& effect);
    static std::shared_ptr<TreeItem> Rain3DRainGroup(const std::shared_ptr<ledra::Abstract3DEffect>& effect);
    static std::shared_ptr<TreeItem> MissileSmoke3DGeneralGroup(const std::shared_ptr<ledra::Abstract3DEffect>& effect);
    static std::shared_ptr<TreeItem> MissileSmoke3DSmokeGroup(const std::shared_ptr<ledra::Abstract3DEffect>& effect);

    /// The object row of a deflector (1705), labelled with its name untranslated, with its
    /// "General" group (2102, "general") of five rows. Labelled in "Particle3DEffectGroupFactory",
    /// like the forces' rows.
    static std::shared_ptr<TreeItem> DeflectorGeneralGroup(const std::shared_ptr<pyxa::Deflector>& deflector);
    /// The "Shape" row (1800, flags 4115) of a deflector's shape with the rows of its type (layer
    /// or cuboid); another type gives the row alone.
    static std::shared_ptr<TreeItem> DeflectorShapeGroup(const std::shared_ptr<pyxa::DeflectorShape>& shape);
    /// The object row of a force (1706) with its "General" group (2102, "general") of three rows.
    static std::shared_ptr<TreeItem> ForceGeneralGroup(const std::shared_ptr<pyxa::Force>& force);
    /// The "Shape" row (1801, flags 4115) of a force's shape (global or cuboid).
    static std::shared_ptr<TreeItem> ForceShapeGroup(const std::shared_ptr<pyxa::ForceShape>& shape);
    /// The "Type" row (1802, flags 4115) of a force's type (direction, attraction, detraction or
    /// turbulence).
    static std::shared_ptr<TreeItem> ForceTypeGroup(const std::shared_ptr<pyxa::ForceStrategy>& type);

    /// Display range equal to the range, slider shown.
    static IntegerEditor MakeIntegerEditor(const ledra::PropertyValueRange& range, QString prefix, QString suffix);
    static UnsignedIntegerEditor MakeUnsignedIntegerEditor(const ledra::PropertyValueRange& range, QString prefix,
                                                           QString suffix);
    /// Display range equal to the range, one decimal place, slider shown.
    static FloatEditor MakeFloatEditor(const ledra::PropertyValueRange& range, QString prefix, QString suffix);
    /// Turns shown when the maximum is 360 or more, or not a number.
    static AngleEditor MakeAngleEditor(const ledra::PropertyValueRange& range);
    /// Z shown.
    static Point3DEditor MakePoint3DEditor(const ledra::PropertyValueRange& range);
    static Vector3DEditor MakeVector3DEditor(const ledra::PropertyValueRange& range);
    /// The 2D point ends of the range.
    static Point2DEditor MakePoint2DEditor(const ledra::PropertyValueRange& range);
};

} // namespace kesp::ui::common
