/*
 * Connects plug-in instances to the services of the timeline model that serves them. A plug-in's
 * UIServices points weakly to a PluginServices, which in turn points weakly to the model, so
 * neither link keeps its target alive. GetPluginServices follows the first link and throws when it
 * is broken.
 */
#include "common/rows/PluginHost.h"

#include <stdexcept>
#include <unordered_map>

namespace kesp::ui::common::PluginHost {

struct PluginServices::Private {
    std::weak_ptr<TimelineModel> model;
    std::unordered_map<qvtl::QvID, std::shared_ptr<PropertyUIState>> uiStates;
    std::unordered_multimap<qvtl::QvID, std::shared_ptr<UIServices>> services;
};

PluginServices::PluginServices()
    : d(std::make_unique<Private>())
{
}

PluginServices::~PluginServices() = default;

std::shared_ptr<TimelineModel> PluginServices::Model() const { return d->model.lock(); }

void PluginServices::SetModel(const std::weak_ptr<TimelineModel>& model) { d->model = model; }

// The lookup inserts a null entry for an unknown instance, which is then filled in place. Later
// calls return the same shared record, even when they pass another property name.
std::shared_ptr<PropertyUIState> PluginServices::UIState(const qvtl::QvID& instanceID, const std::string& propertyName)
{
    std::shared_ptr<PropertyUIState>& record = d->uiStates[instanceID];
    if (!record) {
        record = std::make_shared<PropertyUIState>();
        record->instanceID = instanceID;
        record->propertyName = propertyName;
    }
    return record;
}

void PluginServices::Insert(const qvtl::QvID& effectId, const std::shared_ptr<UIServices>& services)
{
    d->services.emplace(effectId, services);
}

void PluginServices::Remove(const qvtl::QvID& effectId) { d->services.erase(effectId); }

// Returns shared copies, so the entries found outlive a later Remove. An unknown instance gives an
// empty list.
std::vector<std::shared_ptr<UIServices>> PluginServices::Find(const qvtl::QvID& effectId) const
{
    std::vector<std::shared_ptr<UIServices>> found;
    const auto range = d->services.equal_range(effectId);
    for (auto it = range.first; it != range.second; ++it)
        found.push_back(it->second);
    return found;
}

// Counts entries, so an instance inserted twice adds two.
int PluginServices::Count() const { return static_cast<int>(d->services.size()); }

bool UIServices::IsAvailable() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_current.lock() != nullptr;
}

// The strong pointer returned keeps the services alive while the caller uses them, even if they
// are replaced meanwhile.
std::shared_ptr<PluginServices> UIServices::CurrentObject() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_current.lock();
}

void UIServices::SetCurrentObject(const std::shared_ptr<PluginServices>& services)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_current = services;
}

std::shared_ptr<PluginServices> GetPluginServices(ledra::AbstractPluginInstance& instance)
{
    const std::shared_ptr<ledra::AbstractPluginInstance::Services> held = instance.HostServices();
    if (!held)
        throw std::runtime_error("Host services are not set on plugin instance.");
    // A services object of another type casts to null and ends in the second exception, as does an
    // expired reference.
    const auto services = std::dynamic_pointer_cast<UIServices>(held);
    std::shared_ptr<PluginServices> current = services ? services->CurrentObject() : nullptr;
    if (!current)
        throw std::runtime_error("Plugin services are not available.");
    return current;
}

std::vector<std::string> SplitNonEmpty(const std::string& text, char separator)
{
    std::vector<std::string> pieces;
    std::size_t start = 0;
    // Runs one step past the last character to flush the final piece; the size test comes first so
    // that the end is not compared as a separator. With ',' the text "a,,b," gives "a" and "b".
    for (std::size_t i = 0; i <= text.size(); ++i) {
        if (i == text.size() || text[i] == separator) {
            if (i > start)
                pieces.emplace_back(text, start, i - start);
            start = i + 1;
        }
    }
    return pieces;
}

} // namespace kesp::ui::common::PluginHost
