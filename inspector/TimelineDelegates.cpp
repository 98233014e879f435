/*
 * Keeps one process-wide table from model kind to delegate maker, guarded by a mutex. Register
 * fills it and Make reads it, so a kind has to be registered before its first Make.
 */
#include "inspector/TimelineDelegates.h"

#include "common/TimelineModel.h"

#include <mutex>
#include <unordered_map>
#include <utility>

namespace kesp::ui::common::TimelineDelegates {

namespace {

struct Registry {
    std::mutex mutex;
    std::unordered_map<int, Maker> makers;
};

Registry& Makers()
{
    // Built on the first call, so Register also works during static initialisation.
    static Registry registry;
    return registry;
}

} // namespace

void Register(int modelKind, Maker maker)
{
    Registry& registry = Makers();
    const std::lock_guard<std::mutex> lock(registry.mutex);
    registry.makers[modelKind] = std::move(maker);
}

PropertyTreeItemDelegate* Make(const std::shared_ptr<TimelineModel>& model, TimelinePropertyTree* tree,
                               PropertyTreeItemDelegate::ValueGetterFn getter,
                               PropertyTreeItemDelegate::ValueSetterFn setter)
{
    if (!model)
        return nullptr;
    // The maker is copied under the lock and called after its release: a maker that itself calls
    // Make or Register would otherwise lock the same non-recursive mutex twice.
    Maker maker;
    {
        Registry& registry = Makers();
        const std::lock_guard<std::mutex> lock(registry.mutex);
        const auto found = registry.makers.find(model->ModelKind());
        if (found == registry.makers.end())
            return nullptr;
        maker = found->second;
    }
    return maker ? maker(model, tree, std::move(getter), std::move(setter)) : nullptr;
}

} // namespace kesp::ui::common::TimelineDelegates
