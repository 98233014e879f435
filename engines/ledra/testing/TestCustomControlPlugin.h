#pragma once

#include "engines/ledra/plugin/AbstractCustomControl.h"
#include "engines/ledra/plugin/AbstractPluginObject.h"

#include <memory>
#include <string>
#include <vector>

namespace kesp::ledra::testkit {

/// The plug-in object of an effect with one custom control and a list of presets, for tests of
/// the editors that host them. The control fills its viewport with `FillColor` and draws a
/// one-pixel cross of `CrossColor` through the last pen position; every entry point is written
/// down. The preset list is the text property "presets" ("Default|Warm|Cold" at first); the
/// triggered property "savePreset" appends "Preset <n>", "deletePreset" removes the last name.
class TestCustomControlPlugin : public AbstractPluginObject,
                                public AbstractCustomControl,
                                public std::enable_shared_from_this<TestCustomControlPlugin> {
public:
    /// One call of an entry point, with the arguments that were passed.
    struct Call {
        enum Kind { Create, Destroy, Draw, Pen, Key, GainFocus, LoseFocus, Trigger };
        Kind kind = Create;
        const EffectInstance* instance = nullptr;
        std::string key;
        const void* handle = nullptr;
        int time = 0;
        int action = 0;
        /// Draw: the viewport; pen: the widget size.
        int width = 0;
        int height = 0;
        double pixelScale = 0.0;
        /// Pen: position and pressure.
        double x = 0.0;
        double y = 0.0;
        double pressure = 0.0;
        /// Key: the keysym and the text; trigger: the property name in `text`.
        int keySymbol = 0;
        std::string text;
        /// Draw: the background colour and the cached-frame flag.
        double background[3] = {0.0, 0.0, 0.0};
        bool cachedFrame = false;
        /// Draw: whether a GL context was current.
        bool contextCurrent = false;
        qvtl::matl::QvMatrix<4, 4, float> projection;
    };

    static constexpr float FillColor[3] = {0.2f, 0.4f, 0.6f};
    static constexpr float CrossColor[3] = {1.0f, 0.0f, 0.0f};
    static constexpr const char* PresetsKey = "presets";
    static constexpr const char* SaveKey = "savePreset";
    static constexpr const char* DeleteKey = "deletePreset";

    TestCustomControlPlugin();

    /// Whether the plug-in offers a control at all (true at first).
    void SetHasControl(bool has) { m_hasControl = has; }
    /// A cursor shape the control asks for on every pen event; -1 (the default) leaves it.
    void SetCursorShapeOnPen(int shape) { m_cursorShape = shape; }

    const std::vector<Call>& Calls() const { return m_calls; }
    void ClearCalls() { m_calls.clear(); }
    std::vector<Call> CallsOf(Call::Kind kind) const;

    /// The drawing of `Draw` alone: fills the current framebuffer's viewport and draws the cross
    /// at (x, y) in device pixels from the bottom left (no cross for a negative x).
    static void DrawControl(int viewportWidth, int viewportHeight, double crossX, double crossY);

    // AbstractPluginObject
    PropertyManagerPtr Properties() const override { return m_properties; }
    void TriggerProperty(const std::shared_ptr<EffectInstance>& instance, const char* name, const PropertyValue* value,
                         bool interactive) override;
    std::shared_ptr<AbstractCustomControl> CustomControl(const void* handle) override;

    // AbstractCustomControl
    void Create(const std::shared_ptr<EffectInstance>& instance, const std::string& key, const void* handle) override;
    void Destroy(const std::shared_ptr<EffectInstance>& instance, const std::string& key, const void* handle) override;
    void Draw(const std::shared_ptr<EffectInstance>& instance, const std::string& key, const void* handle, int time,
              const qvtl::matl::QvMatrix<4, 4, float>& projection, int viewportWidth, int viewportHeight,
              double pixelScaleX, double pixelScaleY, double pixelScaleZ, double backgroundRed, double backgroundGreen,
              double backgroundBlue, bool cachedFrame) override;
    void Pen(const std::shared_ptr<EffectInstance>& instance, const std::string& key, const void* handle, int time,
             int action, int width, int height, double pixelScaleX, double pixelScaleY, double pixelScaleZ, double x,
             double y, double pressure, double penX, double penY, int penWidth, int penHeight, int reserved,
             int& cursorShape) override;
    void Key(const std::shared_ptr<EffectInstance>& instance, const std::string& key, const void* handle, int time,
             int action, int keySymbol, const std::string& text) override;
    void GainFocus(const std::shared_ptr<EffectInstance>& instance, const std::string& key, const void* handle,
                   int time) override;
    void LoseFocus(const std::shared_ptr<EffectInstance>& instance, const std::string& key, const void* handle,
                   int time) override;

private:
    Call& Record(Call::Kind kind, const std::shared_ptr<EffectInstance>& instance, const std::string& key,
                 const void* handle, int time);

    PropertyManagerPtr m_properties;
    std::vector<Call> m_calls;
    bool m_hasControl = true;
    int m_cursorShape = -1;
    int m_saved = 0;
    /// The last pen position in device pixels from the bottom left; none yet while x < 0.
    double m_crossX = -1.0;
    double m_crossY = -1.0;
};

} // namespace kesp::ledra::testkit
