#pragma once

#include "engines/ledra/plugin/AbstractCustomControl.h"
#include "engines/ledra/plugin/AbstractPluginObject.h"

#include <functional>
#include <memory>
#include <set>
#include <string>

namespace kesp::zelk {

/// One image handed to an effect's render operation: a GL texture and the part of it in use.
struct ImageRecord {
    unsigned int texture = 0;
    int pixelType = 0;
    int internalFormat = 0;
    int width = 0;
    int height = 0;
    int usedWidth = 0;
    int usedHeight = 0;
    int xOffset = 0;
    int yOffset = 0;
    float usedWidthFraction = 1.0f;
    float usedHeightFraction = 1.0f;
    float reserved1 = 1.0f;
    float reserved2 = 1.0f;
};

/// The entry points an effect plug-in offers for one effect instance, as the runtime loaded
/// them; an empty entry is one the plug-in does not have. The arguments are those of
/// `ledra::AbstractCustomControl` (the instance, the control's key, the host's handle, ...).
struct EffectEntryPoints {
    using InstancePtr = std::shared_ptr<ledra::EffectInstance>;
    using Lifetime = std::function<void(const InstancePtr&, const std::string& key, const void* handle)>;
    using Draw = std::function<void(const InstancePtr&, const std::string& key, const void* handle, int time,
                                    const qvtl::matl::QvMatrix<4, 4, float>& projection, int viewportWidth,
                                    int viewportHeight, double pixelScaleX, double pixelScaleY, double pixelScaleZ,
                                    double red, double green, double blue, bool cachedFrame)>;
    using Pen = std::function<void(const InstancePtr&, const std::string& key, const void* handle, int time, int action,
                                   int width, int height, double pixelScaleX, double pixelScaleY, double pixelScaleZ,
                                   double x, double y, double pressure, double penX, double penY, int penWidth,
                                   int penHeight, int reserved, int& cursorShape)>;
    using Key = std::function<void(const InstancePtr&, const std::string& key, const void* handle, int time, int action,
                                   int keySymbol, const std::string& text)>;
    using Focus = std::function<void(const InstancePtr&, const std::string& key, const void* handle, int time)>;
    using Trigger =
        std::function<void(const InstancePtr&, const char* name, const ledra::PropertyValue* value, bool interactive)>;
    /// Draws the effect of `source` into the frame buffer `frameBuffer` (the destination's
    /// texture is its colour attachment), over its `width` x `height` corner; false when nothing
    /// was drawn.
    using Render = std::function<bool(const InstancePtr&, unsigned int frameBuffer, const ImageRecord& source,
                                      const ImageRecord& destination, int width, int height,
                                      const qvtl::matl::QvMatrix<4, 4, float>& projection)>;

    // The custom control, in the order of the plug-in's table.
    Lifetime create;
    Lifetime destroy;
    Draw draw;
    Pen pen;
    Key key;
    Focus gainFocus;
    Focus loseFocus;
    /// The triggered-property entry (buttons such as saving a preset).
    Trigger trigger;
    /// The render operation of effects that the viewer's panels run themselves.
    Render render;
};

/// The runtime's object for one effect instance: the plug-in's own properties (the preset
/// list among them) and its entry points. A plug-in without a draw entry has no custom control.
///
/// The runtime keeps the control's life in order for each host handle, whatever the host does:
/// nothing reaches the plug-in for a handle before its create (a draw creates first), and after
/// its destroy nothing but a new create does; a second create or destroy is not passed on.
class EffectPluginObject : public ledra::AbstractPluginObject,
                           public ledra::AbstractCustomControl,
                           public std::enable_shared_from_this<EffectPluginObject> {
public:
    /// The name of the text property that lists the plug-in's presets ("a|b|c").
    static constexpr const char* PresetListKey = "presetList";

    static std::shared_ptr<EffectPluginObject> Create(EffectEntryPoints entries);

    /// Replaces the preset list (the plug-in calls it after saving or deleting a preset).
    void SetPresetList(const std::wstring& list);
    /// How many handles have a created control.
    std::size_t LiveControls() const { return m_live.size(); }
    /// Runs the plug-in's render operation; false without one.
    bool Render(const std::shared_ptr<ledra::EffectInstance>& instance, unsigned int frameBuffer,
                const ImageRecord& source, const ImageRecord& destination, int width, int height,
                const qvtl::matl::QvMatrix<4, 4, float>& projection) const
    {
        return m_entries.render
            && m_entries.render(instance, frameBuffer, source, destination, width, height, projection);
    }

    // AbstractPluginObject
    ledra::PropertyManagerPtr Properties() const override { return m_properties; }
    void TriggerProperty(const std::shared_ptr<ledra::EffectInstance>& instance, const char* name,
                         const ledra::PropertyValue* value, bool interactive) override;
    std::shared_ptr<ledra::AbstractCustomControl> CustomControl(const void* handle) override;

    // AbstractCustomControl
    void Create(const std::shared_ptr<ledra::EffectInstance>& instance, const std::string& key,
                const void* handle) override;
    void Destroy(const std::shared_ptr<ledra::EffectInstance>& instance, const std::string& key,
                 const void* handle) override;
    void Draw(const std::shared_ptr<ledra::EffectInstance>& instance, const std::string& key, const void* handle,
              int time, const qvtl::matl::QvMatrix<4, 4, float>& projection, int viewportWidth, int viewportHeight,
              double pixelScaleX, double pixelScaleY, double pixelScaleZ, double backgroundRed, double backgroundGreen,
              double backgroundBlue, bool cachedFrame) override;
    void Pen(const std::shared_ptr<ledra::EffectInstance>& instance, const std::string& key, const void* handle,
             int time, int action, int width, int height, double pixelScaleX, double pixelScaleY, double pixelScaleZ,
             double x, double y, double pressure, double penX, double penY, int penWidth, int penHeight, int reserved,
             int& cursorShape) override;
    void Key(const std::shared_ptr<ledra::EffectInstance>& instance, const std::string& key, const void* handle,
             int time, int action, int keySymbol, const std::string& text) override;
    void GainFocus(const std::shared_ptr<ledra::EffectInstance>& instance, const std::string& key, const void* handle,
                   int time) override;
    void LoseFocus(const std::shared_ptr<ledra::EffectInstance>& instance, const std::string& key, const void* handle,
                   int time) override;

private:
    explicit EffectPluginObject(EffectEntryPoints entries);
    bool IsLive(const void* handle) const { return m_live.count(handle) != 0; }

    EffectEntryPoints m_entries;
    ledra::PropertyManagerPtr m_properties;
    std::set<const void*> m_live;
};

} // namespace kesp::zelk
