#pragma once

#include "engines/ledra/testing/TestControlsPlugin.h"

#include <array>
#include <memory>
#include <string>
#include <vector>

namespace kesp::ledra::testkit {

/// An effect plug-in that draws its own controls over the viewer and writes down every call the
/// host makes to them, with its arguments. It draws one filled square of `QuadSide` viewport
/// pixels in `QuadColor`, centred where the viewport matrix puts its 2D point property "center"
/// (effect units); its answers to pointer, key and menu calls are set by the test.
class TestInteractPlugin : public TestControlsPlugin {
public:
    struct Call {
        enum Kind { Attach, Detach, Draw, Pointer, Key, HasMenu, ShowMenu };
        Kind kind = Attach;
        const EffectInstance* instance = nullptr;
        int view = 0;
        int time = 0;
        std::array<float, 16> viewport{};
        int effectWidth = 0;
        int effectHeight = 0;
        double pixelScaleX = 0.0;
        double pixelScaleY = 0.0;
        double devicePixelRatio = 0.0;
        /// Pointer: the pen state, its position in effect units, the pressure and the viewport.
        int penState = 0;
        int penX = 0;
        int penY = 0;
        double pressure = 0.0;
        int viewportX = 0;
        int viewportY = 0;
        int viewportWidth = 0;
        int viewportHeight = 0;
        /// Pointer: the cursor shape handed in; -1 when no cursor was offered.
        int cursorShape = -1;
        /// Key: the state, the key symbol and the text.
        int keyState = 0;
        int keySymbol = 0;
        std::string text;
        /// Draw: the constant trailing arguments.
        double reserved = -1.0;
        int reserved2 = -1;
        int reserved3 = -1;
        bool reserved4 = true;
    };

    static constexpr int QuadSide = 8;
    static constexpr float QuadColor[3] = {0.0f, 1.0f, 0.0f};
    static constexpr const char* CenterKey = "center";

    /// `type` is the plug-in's type (0 a visual effect, 5 a behaviour effect).
    explicit TestInteractPlugin(int type = 0);

    PluginType Type() const override { return static_cast<PluginType>(m_type); }

    /// What the plug-in answers: whether it handles pointer events and consumes keys, the
    /// cursor shape it writes on pointer events that offer one (-1: none), whether it has a menu.
    bool handlesPointer = true;
    bool consumesKeys = true;
    int cursorShapeToSet = -1;
    bool hasContextMenu = false;
    /// Whether drawing asks for its controls to be drawn again.
    bool redrawWhileDrawing = false;
    /// The property the plug-in names as its reference layer; empty for none.
    std::string referenceProperty;

    const std::vector<Call>& Calls() const { return m_calls; }
    std::vector<Call> CallsOf(Call::Kind kind) const;
    void ClearCalls() { m_calls.clear(); }

    int HasCustomControls(const EffectInstance& instance) const override;
    void AttachCustomControls(EffectInstance& instance, int view, int time) override;
    void DetachCustomControls(EffectInstance& instance, int view, int time) override;
    void DrawCustomControls(EffectInstance& instance, int view, int time, const float* viewport, int effectWidth,
                            int effectHeight, double pixelScaleX, double pixelScaleY, double devicePixelRatio,
                            double reserved, int reserved2, int reserved3, bool reserved4) override;
    bool CustomControlsPointerEvent(EffectInstance& instance, int view, int time, int penState, int effectWidth,
                                    int effectHeight, double pixelScaleX, double pixelScaleY, double devicePixelRatio,
                                    int penX, int penY, double pressure, int viewportX, int viewportY,
                                    int viewportWidth, int viewportHeight, const float* viewport,
                                    int* cursorShape) override;
    bool CustomControlsKeyEvent(EffectInstance& instance, int view, int time, int keyState, int keySymbol,
                                const std::string& text) override;
    bool HasContextMenu(EffectInstance& instance, int time) override;
    void ShowContextMenu(EffectInstance& instance, int time) override;
    std::string CustomControlsReferenceLayerProperty() const override { return referenceProperty; }

private:
    Call& Record(Call::Kind kind, const EffectInstance& instance, int view, int time);

    int m_type = 0;
    std::vector<Call> m_calls;
};

} // namespace kesp::ledra::testkit
