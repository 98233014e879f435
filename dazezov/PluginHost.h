#pragma once

#include "engines/ledra/plugin/AbstractPluginUIServices.h"
#include "qvtl/QvID.h"

#include <memory>
#include <mutex>
#include <vector>

namespace kesp::ui::common {

class CommonModel;

namespace PluginHost {

class UIServices;

/// What the plug-ins of one composite shot's effects reach the editor through: the shot's model
/// (held weakly; the model sets it when it is made) and, by effect instance, the services
/// records of the effects' plug-in user interfaces.
class PluginServices {
public:
    PluginServices();
    ~PluginServices();
    PluginServices(const PluginServices&) = delete;
    PluginServices& operator=(const PluginServices&) = delete;

    /// The model; empty once it is gone.
    std::shared_ptr<CommonModel> Model() const;
    void SetModel(const std::weak_ptr<CommonModel>& model);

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

/// The services record of one effect instance's plug-in user interface: the services object that
/// the plug-in is handed, replaced and read under the record's mutex (plug-in callbacks may run
/// on other threads).
class UIServices : public ledra::AbstractPluginUIServices {
public:
    std::shared_ptr<PluginServices> CurrentObject() const;
    void SetCurrentObject(const std::shared_ptr<PluginServices>& services);

private:
    mutable std::mutex m_mutex;
    std::weak_ptr<PluginServices> m_current;
};

} // namespace PluginHost
} // namespace kesp::ui::common
