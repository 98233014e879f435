#pragma once

#include "common/QvIDMetaType.h"
#include "common/rows/PluginHost.h"
#include "engines/ledra/plugin/AbstractPluginManager.h"
#include "engines/ledra/properties/PropertyValue.h"

#include <QObject>

#include <functional>
#include <memory>
#include <string>

Q_DECLARE_METATYPE(kesp::ui::common::PluginHost::PluginServicesPtr)
Q_DECLARE_METATYPE(kesp::ledra::AbstractPlugin::PluginType)
Q_DECLARE_METATYPE(std::string)
Q_DECLARE_METATYPE(kesp::ledra::PropertyValue)
Q_DECLARE_METATYPE(std::shared_ptr<kesp::ledra::AbstractPlugin>)
Q_DECLARE_METATYPE(std::function<void(bool)>)

namespace kesp::ui::common {
class KespDocument;
}

namespace kesp::ui::common::PluginHost {

/// The editor's side of the effect runtime: what plug-in instances may ask of the editor
/// (show and hide their rows, commit values and key frames as undo steps, edit layers, open a
/// popup menu, move the playhead). One exists per run; start-up makes it before the plug-in
/// manager and hands the manager its `Callbacks` part.
///
/// Threads: SetPropertyIsVisible, NotifyPropertyChanged, CommitPropertyValue,
/// SetDefaultPropertyValue and UpdateDazezovDisplays may be called from any thread; their work
/// runs on the GUI thread (at once when called there). InitializePlugin is for other threads and
/// blocks until the plug-in was initialised on the GUI thread. AttachServices may run anywhere;
/// everything else belongs to the GUI thread.
class UICallbacks : public QObject, public ledra::AbstractPluginManager::Callbacks {
    Q_OBJECT

public:
    UICallbacks();
    ~UICallbacks() override;

    /// The routine that refreshes the effect lists when the runtime's plug-in list changed; it
    /// is told whether loading the effects has finished.
    void SetUpdateDazezovDisplaysCallback(std::function<void(bool)> callback);
    /// What that routine does in the editor: `document`'s effect menu is built anew, then the
    /// panels are told through its signal hub. Nothing once the document has gone.
    static void RefreshDocumentEffectLists(const std::weak_ptr<KespDocument>& document, bool hasFinishedLoadingDazezov);

    void AttachServices(ledra::AbstractPluginInstance& instance) override;
    /// Throws boost::bad_any_cast when the property has no row.
    bool PropertyFlag(ledra::AbstractPluginInstance& instance, const char* name) override;
    void SetPropertyIsVisible(ledra::AbstractPluginInstance& instance, const char* name, bool isVisible) override;
    void SetPropertyUIState(ledra::AbstractPluginInstance& instance, const char* name, int32_t state) override;
    void NotifyPropertyChanged(ledra::AbstractPluginInstance& instance, const char* name) override;
    void BeginTransaction(ledra::AbstractPluginInstance& instance, const char* text) override;
    void EndTransaction(ledra::AbstractPluginInstance& instance) override;
    void CommitPropertyValue(ledra::AbstractPluginInstance& instance, const qvtl::QvID& instanceID, const char* name,
                             ledra::TimeMs time, const ledra::PropertyValue& value, bool forceKeyframe,
                             bool useMergePropertyCmd) override;
    void SetDefaultPropertyValue(ledra::AbstractPluginInstance& instance, const qvtl::QvID& instanceID,
                                 const char* name, const ledra::PropertyValue& value) override;
    void SetKeyFrameTemporalType(ledra::AbstractPluginInstance& instance, const char* name, ledra::TimeMs time,
                                 ledra::KeyFrame::KeyFrameTemporalType type) override;
    void RemoveKeyFrame(ledra::AbstractPluginInstance& instance, const char* name, ledra::TimeMs time) override;
    void RemoveKeyFrames(ledra::AbstractPluginInstance& instance, const char* name) override;
    /// Throws std::runtime_error "source property is not animated" or "source keyframe does not
    /// exist".
    void CopyKeyFrames(ledra::AbstractPluginInstance& instance, const char* source, ledra::TimeMs sourceTime,
                       const char* target, ledra::TimeMs targetTime) override;
    void RenderControls(ledra::AbstractPluginInstance& instance) override;
    int ShowPopupMenu(const char* entries) override;
    void AddAsset(ledra::AbstractPluginInstance& instance, std::shared_ptr<void> unused,
                  std::shared_ptr<ledra::AbstractAsset> asset) override;
    void InsertLayer(ledra::AbstractPluginInstance& instance, std::shared_ptr<ledra::CompositionAsset> composition,
                     std::shared_ptr<ledra::AbstractLayer> layer) override;
    void RemoveLayer(ledra::AbstractPluginInstance& instance, std::shared_ptr<ledra::CompositionAsset> composition,
                     std::shared_ptr<ledra::AbstractLayer> layer) override;
    void SetLayerStartFrame(ledra::AbstractPluginInstance& instance, std::shared_ptr<ledra::AbstractLayer> layer,
                            int32_t frame) override;
    void SetLayerEndFrame(ledra::AbstractPluginInstance& instance, std::shared_ptr<ledra::AbstractLayer> layer,
                          int32_t frame) override;
    void SetLayerDimensions(ledra::AbstractPluginInstance& instance, std::shared_ptr<ledra::AbstractLayer> layer,
                            int32_t dimensionType) override;
    void SetLayerParent(ledra::AbstractPluginInstance& instance, std::shared_ptr<ledra::AbstractLayer> layer,
                        std::shared_ptr<ledra::AbstractLayer> parent) override;
    void SetLayerVisible(ledra::AbstractPluginInstance& instance, std::shared_ptr<ledra::AbstractLayer> layer,
                         bool visible) override;
    void SetLayerName(ledra::AbstractPluginInstance& instance, std::shared_ptr<ledra::AbstractLayer> layer,
                      std::wstring name) override;
    void MoveLayer(ledra::AbstractPluginInstance& instance, std::shared_ptr<ledra::CompositionAsset> composition,
                   std::shared_ptr<ledra::AbstractLayer> layer, int32_t index) override;
    void SetPlayhead(ledra::AbstractPluginInstance& instance, int32_t frame) override;
    void CallLater(const std::shared_ptr<ledra::AbstractPluginInstance>& instance, int32_t delay) override;
    void InitializePlugin(std::shared_ptr<ledra::AbstractPlugin> plugin) override;
    void UpdateDazezovDisplays(bool hasFinishedLoadingDazezov) override;

signals:
    void CallbackSetPropertyIsVisible(qvtl::QvID pluginInstanceID, PluginServicesPtr pluginServices,
                                      std::string propertyName, bool isVisible);
    void CallbackNotifyPropertyChanged(qvtl::QvID pluginInstanceID, ledra::AbstractPlugin::PluginType pluginType,
                                       PluginServicesPtr pluginServices, std::string propertyName);
    void CallbackSetDefaultPropertyValue(qvtl::QvID pluginInstanceID, PluginServicesPtr pluginServices,
                                         std::string propertyName, ledra::PropertyValue value);
    void CallbackCommitPropertyValue(qvtl::QvID pluginInstanceID, PluginServicesPtr pluginServices,
                                     std::string propertyName, ledra::TimeMs time, ledra::PropertyValue value,
                                     bool forceKeyframe, bool useMergePropertyCmd);
    void CallbackInitializePlugin(std::shared_ptr<ledra::AbstractPlugin> plugin);
    void CallbackUpdateDazezovDisplays(std::function<void(bool)> callback, bool hasFinishedLoadingDazezov);

private:
    static void OnSetPropertyIsVisible(const qvtl::QvID& pluginInstanceID, const PluginServicesPtr& pluginServices,
                                       const std::string& propertyName, bool isVisible);
    static void OnNotifyPropertyChanged(const qvtl::QvID& pluginInstanceID,
                                        ledra::AbstractPlugin::PluginType pluginType,
                                        const PluginServicesPtr& pluginServices, const std::string& propertyName);
    static void OnSetDefaultPropertyValue(const qvtl::QvID& pluginInstanceID, const PluginServicesPtr& pluginServices,
                                          const std::string& propertyName, const ledra::PropertyValue& value);
    static void OnCommitPropertyValue(const qvtl::QvID& pluginInstanceID, const PluginServicesPtr& pluginServices,
                                      const std::string& propertyName, int time, const ledra::PropertyValue& value,
                                      bool forceKeyframe, bool useMergePropertyCmd);
    static void OnInitializePlugin(const std::shared_ptr<ledra::AbstractPlugin>& plugin);
    static void OnUpdateDazezovDisplays(const std::function<void(bool)>& callback, bool hasFinishedLoadingDazezov);

    std::function<void(bool)> m_updateDazezovDisplaysCallback;
};

} // namespace kesp::ui::common::PluginHost
