#pragma once

#include "engines/zelk/EffectPlugin.h"

namespace kesp::zelk::ofx {

/// The property of draw and pen in-args that holds the canvas's 16-float column-major matrix
/// from canonical coordinates to normalised device coordinates. The canvas's GL context has no
/// fixed-function matrix stack to set up for the plug-in, so the matrix is handed over.
#define kZdInteractPropViewportMatrix "ZavoraDazezovInteractPropViewportMatrix"

/// An OpenFX effect that describes an overlay interact: it draws its own controls on the canvas.
/// The canvas's calls become the interact's actions, run in this process on the GUI thread:
/// attach creates the interact and gives it focus, detach takes focus away and destroys it,
/// drawing is the draw action, pen press/move/release are pen down/motion/up, key press and
/// release are key down/up. An event counts as handled when the plug-in answers kOfxStatOK.
///
/// A redraw the interact asks for goes to the handler the canvas gave the instance.
///
/// In-args: time (the effect's time in milliseconds, as its renders get it), render scale 1, the pixel scale, the
/// background colour, the viewport matrix; pen actions add the pen's canonical and viewport positions and its pressure;
/// key actions the key symbol and its text in UTF-8.
class OfxOverlayPlugin : public EffectPlugin {
public:
    using EffectPlugin::EffectPlugin;

    int HasCustomControls(const ledra::EffectInstance& instance) const override;
    void AttachCustomControls(ledra::EffectInstance& instance, int view, int time) override;
    void DetachCustomControls(ledra::EffectInstance& instance, int view, int time) override;
    void DrawCustomControls(ledra::EffectInstance& instance, int view, int time, const float* viewport, int effectWidth,
                            int effectHeight, double pixelScaleX, double pixelScaleY, double devicePixelRatio,
                            double reserved, int reserved2, int reserved3, bool reserved4) override;
    bool CustomControlsPointerEvent(ledra::EffectInstance& instance, int view, int time, int penState, int effectWidth,
                                    int effectHeight, double pixelScaleX, double pixelScaleY, double devicePixelRatio,
                                    int penX, int penY, double pressure, int viewportX, int viewportY,
                                    int viewportWidth, int viewportHeight, const float* viewport,
                                    int* cursorShape) override;
    bool CustomControlsKeyEvent(ledra::EffectInstance& instance, int view, int time, int keyState, int keySymbol,
                                const std::string& text) override;
};

} // namespace kesp::zelk::ofx
