#pragma once

#include "qvtl/QvID.h"

#include <functional>
#include <map>
#include <memory>

namespace kesp::ledra {
class AbstractAsset;
} // namespace kesp::ledra

namespace kesp::ui::common {

class KespDocument;
class TimelineModel;

/// The cache of composite-shot models of the document's current project: one model per
/// composite shot, keyed by the composite shot's identifier. The models are made by the factory
/// the start-up gives the cache. GUI thread only.
class ModelManager {
public:
    /// Orders identifiers by their fields, as the system orders GUIDs.
    struct IdLess {
        bool operator()(const qvtl::QvID& a, const qvtl::QvID& b) const;
    };
    using Models = std::map<qvtl::QvID, std::shared_ptr<TimelineModel>, IdLess>;
    /// Makes the (silent, not yet reset) model of one composite shot of the document.
    using Factory = std::function<std::shared_ptr<TimelineModel>(const std::shared_ptr<KespDocument>&,
                                                                 const std::shared_ptr<ledra::AbstractAsset>&)>;

    /// Throws std::invalid_argument when `factory` is empty.
    ModelManager(std::weak_ptr<KespDocument> document, Factory factory);
    ModelManager(const ModelManager&) = delete;
    ModelManager& operator=(const ModelManager&) = delete;
    ~ModelManager();

    /// Drops every cached model, then creates one for each composite shot of the current project.
    /// Throws std::bad_weak_ptr when the document is gone and std::runtime_error when two
    /// composite shots share an identifier (the cache is then partly filled).
    void Rebuild();
    /// A new model of the composite shot, not cached. Throws std::bad_weak_ptr when the document
    /// is gone.
    std::shared_ptr<TimelineModel> Make(const std::shared_ptr<ledra::AbstractAsset>& composition) const;
    /// Throws std::runtime_error "CompositionModel is already cached." for a cached identifier.
    void Add(std::shared_ptr<TimelineModel> model);

    /// Throws std::out_of_range for an identifier that is not cached.
    const std::shared_ptr<TimelineModel>& At(const qvtl::QvID& id) const;
    bool Contains(const qvtl::QvID& id) const;
    /// Drops one entry; true when there was one.
    bool Remove(const qvtl::QvID& id);
    const Models& All() const;

private:
    std::weak_ptr<KespDocument> m_document;
    Factory m_factory;
    Models m_models;
};

} // namespace kesp::ui::common
