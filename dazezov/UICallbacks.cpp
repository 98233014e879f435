#include "dazezov/UICallbacks.h"

#include <QMetaType>

Q_DECLARE_METATYPE(std::function<void(bool)>)

namespace kesp::ui::common::PluginHost {

UICallbacks::UICallbacks()
    : QObject(nullptr)
{
    qRegisterMetaType<std::function<void(bool)>>("std::function<void(bool)>");
    connect(this, &UICallbacks::CallbackUpdateDazezovDisplays, this, &UICallbacks::OnUpdateDazezovDisplays);
}

UICallbacks::~UICallbacks() = default;

void UICallbacks::SetUpdateDazezovDisplaysCallback(std::function<void(bool)> callback)
{
    m_updateDazezovDisplaysCallback = std::move(callback);
}

void UICallbacks::UpdateDazezovDisplays(bool hasFinishedLoadingDazezov)
{
    emit CallbackUpdateDazezovDisplays(m_updateDazezovDisplaysCallback, hasFinishedLoadingDazezov);
}

void UICallbacks::OnUpdateDazezovDisplays(const std::function<void(bool)>& callback, bool hasFinishedLoadingDazezov)
{
    if (callback)
        callback(hasFinishedLoadingDazezov);
}

} // namespace kesp::ui::common::PluginHost
