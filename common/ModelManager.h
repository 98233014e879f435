#pragma once

#include "qvtl/QvID.h"

#include <map>
#include <memory>

namespace kesp::ui::composition {
class CompositionModel;
} // namespace kesp::ui::composition

namespace kesp::ui::common {

class KespDocument;

/// The cache of composite-shot models of the document's current project: one model per
/// composite shot, keyed by the composite shot's identifier. GUI thread only.
class ModelManager {
public:
    /// Orders identifiers by their fields, as the system orders GUIDs.
    struct IdLess {
        bool operator()(const qvtl::QvID& a, const qvtl::QvID& b) const;
    };
    using Models = std::map<qvtl::QvID, std::shared_ptr<composition::CompositionModel>, IdLess>;

    explicit ModelManager(std::weak_ptr<KespDocument> document);
    ModelManager(const ModelManager&) = delete;
    ModelManager& operator=(const ModelManager&) = delete;
    ~ModelManager();

    /// Drops every cached model, then creates one for each composite shot of the current project.
    /// Throws std::bad_weak_ptr when the document is gone and std::runtime_error when two
    /// composite shots share an identifier (the cache is then partly filled).
    void Rebuild();
    /// Throws std::runtime_error "CompositionModel is already cached." for a cached identifier.
    void Add(std::shared_ptr<composition::CompositionModel> model);

    /// Throws std::out_of_range for an identifier that is not cached.
    const std::shared_ptr<composition::CompositionModel>& At(const qvtl::QvID& id) const;
    bool Contains(const qvtl::QvID& id) const;
    /// Drops one entry; true when there was one.
    bool Remove(const qvtl::QvID& id);
    const Models& All() const;

private:
    std::weak_ptr<KespDocument> m_document;
    Models m_models;
};

} // namespace kesp::ui::common
