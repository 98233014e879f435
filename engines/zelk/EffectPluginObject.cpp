/*
 * Passes an effect's events on to the optional entry points it was given, and drops those with no
 * entry. Handles of custom controls are tracked in m_live: the first Draw or Create records one,
 * Destroy removes it, and pen, key and focus events need IsLive to accept it. Draw therefore has
 * to come before input if nobody calls Create.
 */
#include "engines/zelk/EffectPluginObject.h"

namespace kesp::zelk {

std::shared_ptr<EffectPluginObject> EffectPluginObject::Create(EffectEntryPoints entries)
{
    // CustomControl calls shared_from_this, which needs a shared_ptr to own the object already, so
    // objects are to be made through this function.
    return std::shared_ptr<EffectPluginObject>(new EffectPluginObject(std::move(entries)));
}

EffectPluginObject::EffectPluginObject(EffectEntryPoints entries)
    : m_entries(std::move(entries))
    , m_properties(ledra::PropertyManager::Create())
{
    // The property has to exist before SetPresetList writes to it. It starts as an empty text
    // without flags.
    m_properties->CreateProperty(PresetListKey, ledra::PropertyValue(std::wstring()), 0);
}

void EffectPluginObject::SetPresetList(const std::wstring& list)
{
    m_properties->SetStaticValue(PresetListKey, ledra::PropertyValue(list));
}

void EffectPluginObject::TriggerProperty(const std::shared_ptr<ledra::EffectInstance>& instance, const char* name,
                                         const ledra::PropertyValue* value, bool interactive)
{
    // Entries may take the name as given, as Invert's turns it into a std::string, so a null name
    // stops here. The value is passed on even when null.
    if (m_entries.trigger && name)
        m_entries.trigger(instance, name, value, interactive);
}

std::shared_ptr<ledra::AbstractCustomControl> EffectPluginObject::CustomControl(const void*)
{
    if (!m_entries.draw)
        return nullptr;
    // Shares ownership with this object but points at its control base, so a held control keeps
    // the whole object alive.
    return std::shared_ptr<ledra::AbstractCustomControl>(shared_from_this(),
                                                         static_cast<ledra::AbstractCustomControl*>(this));
}

void EffectPluginObject::Create(const std::shared_ptr<ledra::EffectInstance>& instance, const std::string& key,
                                const void* handle)
{
    // The handle is recorded before the entry runs, so a repeated call, or a Draw from within the
    // entry, does not create it twice.
    if (!m_live.insert(handle).second)
        return;
    if (m_entries.create)
        m_entries.create(instance, key, handle);
}

void EffectPluginObject::Destroy(const std::shared_ptr<ledra::EffectInstance>& instance, const std::string& key,
                                 const void* handle)
{
    // An unknown or already destroyed handle ends here, so the destroy entry runs once per
    // creation. The same handle may be created again later.
    if (m_live.erase(handle) == 0)
        return;
    if (m_entries.destroy)
        m_entries.destroy(instance, key, handle);
}

void EffectPluginObject::Draw(const std::shared_ptr<ledra::EffectInstance>& instance, const std::string& key,
                              const void* handle, int time, const qvtl::matl::QvMatrix<4, 4, float>& projection,
                              int viewportWidth, int viewportHeight, double pixelScaleX, double pixelScaleY,
                              double pixelScaleZ, double backgroundRed, double backgroundGreen, double backgroundBlue,
                              bool cachedFrame)
{
    if (!m_entries.draw)
        return;
    // Does nothing if the handle is live already.
    Create(instance, key, handle);
    m_entries.draw(instance, key, handle, time, projection, viewportWidth, viewportHeight, pixelScaleX, pixelScaleY,
                   pixelScaleZ, backgroundRed, backgroundGreen, backgroundBlue, cachedFrame);
}

void EffectPluginObject::Pen(const std::shared_ptr<ledra::EffectInstance>& instance, const std::string& key,
                             const void* handle, int time, int action, int width, int height, double pixelScaleX,
                             double pixelScaleY, double pixelScaleZ, double x, double y, double pressure, double penX,
                             double penY, int penWidth, int penHeight, int reserved, int& cursorShape)
{
    // A dropped event leaves cursorShape as it was, so the caller has to set it beforehand. Unlike
    // Draw, input does not create a missing handle.
    if (m_entries.pen && IsLive(handle))
        m_entries.pen(instance, key, handle, time, action, width, height, pixelScaleX, pixelScaleY, pixelScaleZ, x, y,
                      pressure, penX, penY, penWidth, penHeight, reserved, cursorShape);
}

void EffectPluginObject::Key(const std::shared_ptr<ledra::EffectInstance>& instance, const std::string& key,
                             const void* handle, int time, int action, int keySymbol, const std::string& text)
{
    if (m_entries.key && IsLive(handle))
        m_entries.key(instance, key, handle, time, action, keySymbol, text);
}

void EffectPluginObject::GainFocus(const std::shared_ptr<ledra::EffectInstance>& instance, const std::string& key,
                                   const void* handle, int time)
{
    if (m_entries.gainFocus && IsLive(handle))
        m_entries.gainFocus(instance, key, handle, time);
}

void EffectPluginObject::LoseFocus(const std::shared_ptr<ledra::EffectInstance>& instance, const std::string& key,
                                   const void* handle, int time)
{
    if (m_entries.loseFocus && IsLive(handle))
        m_entries.loseFocus(instance, key, handle, time);
}

} // namespace kesp::zelk
