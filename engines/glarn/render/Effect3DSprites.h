#pragma once

#include "qvtl/QvID.h"

#include <QImage>
#include <QString>

#include <functional>
#include <vector>

namespace kesp::ledra {
class Effect3DLayer;
} // namespace kesp::ledra

namespace kesp::glarn {

/// One textured quad of a 3D effect layer: its place in the layer's space, its side in the
/// layer's units, its turn in its own plane in degrees and its straight colour. A billboarded
/// quad faces the eye; any other lies in the layer's x-y plane turned by `orientation` (degrees
/// about x, y and z, as a layer's rotations turn it). `centreOfMass` is the point of the turned
/// quad, in its own frame (layer units), that stands at `position`, so that the quad turns about it.
struct Effect3DSprite {
    float position[3] = {0, 0, 0};
    float size = 1.0f;
    float angle = 0.0f;
    float colour[4] = {1, 1, 1, 1};
    bool billboard = true;
    float orientation[3] = {0, 0, 0};
    float centreOfMass[3] = {0, 0, 0};
};

/// Sprites that share an image (null: flat quads of their colour) and a blend mode.
struct Effect3DSpriteBatch {
    QImage image;
    int blend = 0;
    std::vector<Effect3DSprite> sprites;
};

/// What the shot around a 3D effect layer tells its sprite source.
class Effect3DScene {
public:
    virtual ~Effect3DScene() = default;
    /// The picture of the shot's layer `layer` when the effect layer is `layerTimeMs` after its
    /// start: its centre and the halves of its two sides, in the effect layer's space. False
    /// when the layer is not in the shot or shows no picture.
    virtual bool LayerPlane(const qvtl::QvID& layer, double layerTimeMs, float centre[3], float halfWidth[3],
                            float halfHeight[3]) const = 0;
    /// A text that changes whenever what `LayerPlane` answers for `layer` may change.
    virtual QString LayerRevision(const qvtl::QvID& layer) const = 0;
};

/// What a 3D effect layer shows `layerTimeMs` after its start; the engine of the effects answers.
using Effect3DSpriteSource = std::function<std::vector<Effect3DSpriteBatch>(
    const ledra::Effect3DLayer& layer, double layerTimeMs, const Effect3DScene& scene)>;

} // namespace kesp::glarn
