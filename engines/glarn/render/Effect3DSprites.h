#pragma once

#include <QImage>

#include <functional>
#include <vector>

namespace kesp::ledra {
class Effect3DLayer;
} // namespace kesp::ledra

namespace kesp::glarn {

/// One textured quad of a 3D effect layer, facing the eye: its centre in the layer's space, its
/// side in the layer's units, its turn about the line of sight in degrees and its straight colour.
struct Effect3DSprite {
    float position[3] = {0, 0, 0};
    float size = 1.0f;
    float angle = 0.0f;
    float colour[4] = {1, 1, 1, 1};
};

/// Sprites that share an image (null: flat quads of their colour) and a blend mode.
struct Effect3DSpriteBatch {
    QImage image;
    int blend = 0;
    std::vector<Effect3DSprite> sprites;
};

/// What a 3D effect layer shows `layerTimeMs` after its start; the engine of the effects answers.
using Effect3DSpriteSource =
    std::function<std::vector<Effect3DSpriteBatch>(const ledra::Effect3DLayer& layer, double layerTimeMs)>;

} // namespace kesp::glarn
