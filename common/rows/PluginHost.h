#pragma once

#include "engines/ledra/plugin/AbstractPluginInstance.h"
#include "qvtl/QvID.h"

#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace kesp::ui::common {

class TimelineModel;

namespace PluginHost {

class UIServices;

/// The UI state a plug-in gave one of its instances (the object of the FieldChangeMsg of
/// DataType 2800, field 6000).
struct PropertyUIState {
    qvtl::QvID instanceID;
    /// The property named when the record was made.
    std::string propertyName;
    int32_t state = 1;
};

/// What the plug-ins of one timeline model's effects reach the editor through: the model (held
/// weakly; the model sets it when it is made) and, by plug-in instance, their UI states. Each
/// timeline model owns one; the instances refer to it weakly, through their `UIServices`. GUI
/// thread only.
class PluginServices {
public:
    PluginServices();
    ~PluginServices();
    PluginServices(const PluginServices&) = delete;
    PluginServices& operator=(const PluginServices&) = delete;

    /// The model; empty once it is gone.
    std::shared_ptr<TimelineModel> Model() const;
    void SetModel(const std::weak_ptr<TimelineModel>& model);

    /// The instance's UI-state record, made (state 1) when missing. Keyed by the instance
    /// alone: the record keeps the property name it was made with.
    std::shared_ptr<PropertyUIState> UIState(const qvtl::QvID& instanceID, const std::string& propertyName);

    /// Adds an entry for the effect instance (an instance may have several).
    void Insert(const qvtl::QvID& effectId, const std::shared_ptr<UIServices>& services);
    /// Removes every entry of the effect instance.
    void Remove(const qvtl::QvID& effectId);
    std::vector<std::shared_ptr<UIServices>> Find(const qvtl::QvID& effectId) const;
    int Count() const;

private:
    struct Private;
    std::unique_ptr<Private> d;
};

using PluginServicesPtr = std::shared_ptr<PluginServices>;

/// The services record of one plug-in instance: which model's services serve it now, replaced
/// and read under the record's mutex (plug-ins call back from other threads).
class UIServices : public ledra::AbstractPluginInstance::Services {
public:
    /// Whether the current services are still alive. Any thread.
    bool IsAvailable() const override;
    std::shared_ptr<PluginServices> CurrentObject() const;
    void SetCurrentObject(const std::shared_ptr<PluginServices>& services);

private:
    mutable std::mutex m_mutex;
    std::weak_ptr<PluginServices> m_current;
};

/// The services of the model that serves the instance now; never empty. Throws
/// std::runtime_error "Host services are not set on plugin instance." or "Plugin services are
/// not available.". Any thread.
std::shared_ptr<PluginServices> GetPluginServices(ledra::AbstractPluginInstance& instance);

/// The non-empty pieces of `text` between the separators, in order.
std::vector<std::string> SplitNonEmpty(const std::string& text, char separator);

} // namespace PluginHost
} // namespace kesp::ui::common
