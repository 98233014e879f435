/*
 * Turns the canvas's overlay callbacks into OpenFX interact actions. Each handler fills a fresh
 * property set with the action's arguments and sends it through OfxRuntime, which is also asked
 * for the instance's interact properties and its attachment count. Draw and pointer events share
 * CommonArgs with the focus actions, while key events build a shorter set of their own. Pointer
 * and key handlers return true only when the action answers kOfxStatOK, so any other status counts
 * as not handled.
 */
#include "engines/zelk/ofx/OfxOverlayPlugin.h"

#include "engines/zelk/ofx/OfxRuntime.h"

#include <QOpenGLContext>
#include <QOpenGLFunctions>

#include <cmath>

namespace kesp::zelk::ofx {

namespace {

/// What every interact action but the keys' gets: time, render scale, pixel scale, background
/// colour and, when given, the viewport matrix.
void CommonArgs(OfxPropertySet& inArgs, const ledra::EffectInstance& instance, int time, double pixelScaleX,
                double pixelScaleY, const float* viewport)
{
    // A non-null `viewport` must point at 16 floats, which are copied and widened to double. With
    // null, as for focus actions, the matrix property is not declared at all.
    inArgs.DeclareDouble(kOfxPropTime, {static_cast<double>(time)});
    inArgs.DeclareDouble(kOfxImageEffectPropRenderScale, {1.0, 1.0});
    inArgs.DeclareDouble(kOfxInteractPropPixelScale, {pixelScaleX, pixelScaleY});
    std::vector<double> background = {0.0, 0.0, 0.0};
    // The pixel scale is written to the interact's own properties as well as to the arguments, so
    // both places agree during the action. Without interact properties the background stays black.
    if (OfxPropertySet* props = OfxRuntime::Instance().InteractProperties(instance)) {
        props->DeclareDouble(kOfxInteractPropPixelScale, {pixelScaleX, pixelScaleY});
        background = props->Doubles(kOfxInteractPropBackgroundColour);
    }
    inArgs.DeclareDouble(kOfxInteractPropBackgroundColour, background);
    if (viewport)
        inArgs.DeclareDouble(kZdInteractPropViewportMatrix, std::vector<double>(viewport, viewport + 16));
}

// Focus changes have no view of their own, so they go out with a pixel scale of 1 and no matrix.
void FocusAction(const ledra::EffectInstance& instance, int time, const char* action)
{
    OfxPropertySet inArgs;
    CommonArgs(inArgs, instance, time, 1.0, 1.0, nullptr);
    OfxRuntime::Instance().InteractAction(instance, action, inArgs);
}

} // namespace

int OfxOverlayPlugin::HasCustomControls(const ledra::EffectInstance&) const { return 1; }

void OfxOverlayPlugin::AttachCustomControls(ledra::EffectInstance& instance, int, int time)
{
    // Focus comes with the first attach and goes with the last detach: a rebuild of the canvas
    // may attach the new control before the old one detaches.
    if (OfxRuntime::Instance().AttachInteract(instance) && OfxRuntime::Instance().InteractAttachments(instance) == 1)
        FocusAction(instance, time, kOfxInteractActionGainFocus);
}

void OfxOverlayPlugin::DetachCustomControls(ledra::EffectInstance& instance, int, int time)
{
    // The count is read before detaching, so 1 means this is the last control. The action must go
    // out first, while the interact is still attached.
    if (OfxRuntime::Instance().InteractAttachments(instance) == 1)
        FocusAction(instance, time, kOfxInteractActionLoseFocus);
    OfxRuntime::Instance().DetachInteract(instance);
}

void OfxOverlayPlugin::DrawCustomControls(ledra::EffectInstance& instance, int, int time, const float* viewport, int,
                                          int, double pixelScaleX, double pixelScaleY, double, double, int, int, bool)
{
    // Reading the viewport needs a current OpenGL context, and the plug-in draws into that same
    // context, so without one, or without a matrix, nothing is sent.
    QOpenGLContext* context = QOpenGLContext::currentContext();
    if (!context || !viewport)
        return;
    // GL_VIEWPORT yields x, y, width and height; only the last two are passed on as the size.
    GLint box[4] = {0, 0, 0, 0};
    context->functions()->glGetIntegerv(GL_VIEWPORT, box);
    if (OfxPropertySet* props = OfxRuntime::Instance().InteractProperties(instance))
        props->DeclareInt(kOfxInteractPropViewportSize, {box[2], box[3]});
    OfxPropertySet inArgs;
    CommonArgs(inArgs, instance, time, pixelScaleX, pixelScaleY, viewport);
    inArgs.DeclareInt(kOfxInteractPropViewportSize, {box[2], box[3]});
    OfxRuntime::Instance().InteractAction(instance, kOfxInteractActionDraw, inArgs);
}

bool OfxOverlayPlugin::CustomControlsPointerEvent(ledra::EffectInstance& instance, int, int time, int penState, int,
                                                  int, double pixelScaleX, double pixelScaleY, double, int penX,
                                                  int penY, double pressure, int, int, int viewportWidth,
                                                  int viewportHeight, const float* viewport, int*)
{
    // Pen state 1 is down and 2 is up; any other value is sent as motion.
    const char* action = penState == 1 ? kOfxInteractActionPenDown
        : penState == 2                ? kOfxInteractActionPenUp
                                       : kOfxInteractActionPenMotion;
    OfxPropertySet inArgs;
    CommonArgs(inArgs, instance, time, pixelScaleX, pixelScaleY, viewport);
    inArgs.DeclareDouble(kOfxInteractPropPenPosition, {static_cast<double>(penX), static_cast<double>(penY)});
    inArgs.DeclareDouble(kOfxInteractPropPenPressure, {pressure});
    // The pen in viewport pixels from the viewport's bottom-left corner, through the matrix.
    int viewportPen[2] = {0, 0};
    if (viewport) {
        const float* m = viewport;
        // The matrix is column-major, so the pen at (penX, penY, 0, 1) takes its w from elements
        // 3, 7 and 15. A w of zero cannot be divided by, and the position then stays at 0, 0, as
        // it does without a matrix.
        const double w = m[3] * penX + m[7] * penY + m[15];
        if (w != 0.0) {
            const double x = (m[0] * penX + m[4] * penY + m[12]) / w;
            const double y = (m[1] * penX + m[5] * penY + m[13]) / w;
            // Rounded: the float matrix lands a whole pixel a hair below itself.
            viewportPen[0] = static_cast<int>(std::lround((x + 1.0) * 0.5 * viewportWidth));
            viewportPen[1] = static_cast<int>(std::lround((y + 1.0) * 0.5 * viewportHeight));
        }
    }
    inArgs.DeclareInt(kOfxInteractPropPenViewportPosition, {viewportPen[0], viewportPen[1]});
    return OfxRuntime::Instance().InteractAction(instance, action, inArgs) == kOfxStatOK;
}

// Key states are numbered differently from pen states: 0 is down, 2 is repeat, and anything else,
// including 1, is sent as up. The arguments carry no pixel scale, background colour or matrix.
bool OfxOverlayPlugin::CustomControlsKeyEvent(ledra::EffectInstance& instance, int, int time, int keyState,
                                              int keySymbol, const std::string& text)
{
    OfxPropertySet inArgs;
    inArgs.DeclareDouble(kOfxPropTime, {static_cast<double>(time)});
    inArgs.DeclareDouble(kOfxImageEffectPropRenderScale, {1.0, 1.0});
    inArgs.DeclareInt(kOfxPropKeySym, {keySymbol});
    inArgs.DeclareString(kOfxPropKeyString, {text});
    const char* action = keyState == 0 ? kOfxInteractActionKeyDown
        : keyState == 2                ? kOfxInteractActionKeyRepeat
                                       : kOfxInteractActionKeyUp;
    return OfxRuntime::Instance().InteractAction(instance, action, inArgs) == kOfxStatOK;
}

} // namespace kesp::zelk::ofx
