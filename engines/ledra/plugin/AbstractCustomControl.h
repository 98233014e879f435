#pragma once

#include "qvtl/matl/QvMatrix.h"

#include <memory>
#include <string>

namespace kesp::ledra {

class EffectInstance;

/// A parameter editor that an effect plug-in draws itself with OpenGL and drives with pen, key
/// and focus events. The editor hosts it in a GL widget and calls these entry points, always
/// with that widget's GL context current and on the GUI thread.
///
/// Every call passes the effect instance, the key of the property the control edits and an
/// opaque handle that stays the same for all calls from one host widget (one control may be
/// shown by several widgets at once). `time` is the owner-local frame the host shows (0 for
/// hosts not tied to a timeline).
class AbstractCustomControl {
public:
    /// Pen actions.
    enum PenAction : int { PenMove = 0, PenDown = 1, PenUp = 2 };
    /// Key actions.
    enum KeyAction : int { KeyDown = 0, KeyUp = 1, KeyRepeat = 2 };

    virtual ~AbstractCustomControl() = default;

    /// The host's GL resources may be created now.
    virtual void Create(const std::shared_ptr<EffectInstance>& instance, const std::string& key,
                        const void* handle) = 0;
    /// The host goes away; free what `Create` made.
    virtual void Destroy(const std::shared_ptr<EffectInstance>& instance, const std::string& key,
                         const void* handle) = 0;
    /// Draws into the bound framebuffer. `projection` maps widget coordinates (origin bottom
    /// left) to clip space; the viewport is in device pixels; the three scales are the device
    /// pixel ratio; the background is 0..1 per channel; `cachedFrame` tells whether the last
    /// render came from the frame cache.
    virtual void Draw(const std::shared_ptr<EffectInstance>& instance, const std::string& key, const void* handle,
                      int time, const qvtl::matl::QvMatrix<4, 4, float>& projection, int viewportWidth,
                      int viewportHeight, double pixelScaleX, double pixelScaleY, double pixelScaleZ,
                      double backgroundRed, double backgroundGreen, double backgroundBlue, bool cachedFrame) = 0;
    /// A pen event in widget coordinates (origin top left). The position and the size come
    /// twice (the second pair as the pen's own, unscaled position); `cursorShape` holds the
    /// host's cursor shape (a Qt::CursorShape) and may be changed by the control.
    virtual void Pen(const std::shared_ptr<EffectInstance>& instance, const std::string& key, const void* handle,
                     int time, int action, int width, int height, double pixelScaleX, double pixelScaleY,
                     double pixelScaleZ, double x, double y, double pressure, double penX, double penY, int penWidth,
                     int penHeight, int reserved, int& cursorShape) = 0;
    /// A key event; `keySymbol` is an X11 keysym (0 for keys without one), `text` UTF-8.
    virtual void Key(const std::shared_ptr<EffectInstance>& instance, const std::string& key, const void* handle,
                     int time, int action, int keySymbol, const std::string& text) = 0;
    virtual void GainFocus(const std::shared_ptr<EffectInstance>& instance, const std::string& key, const void* handle,
                           int time) = 0;
    virtual void LoseFocus(const std::shared_ptr<EffectInstance>& instance, const std::string& key, const void* handle,
                           int time) = 0;
};

} // namespace kesp::ledra
