/*
 * Keeps one composite-shot model per identifier in an ordered map and has the models built by the
 * factory passed to the constructor. Rebuild and Add fill the map, while Make only builds a model.
 * The document is held weakly, so it must still exist whenever a model is made.
 */
#include "common/ModelManager.h"

#include "common/TimelineModel.h"
#include "common/application/KespDocument.h"
#include "engines/ledra/assets/AssetList.h"
#include "engines/ledra/project/Project.h"

#include <cstring>
#include <stdexcept>
#include <tuple>

namespace kesp::ui::common {

bool ModelManager::IdLess::operator()(const qvtl::QvID& a, const qvtl::QvID& b) const
{
    if (std::tie(a.Data1, a.Data2, a.Data3) != std::tie(b.Data1, b.Data2, b.Data3))
        return std::tie(a.Data1, a.Data2, a.Data3) < std::tie(b.Data1, b.Data2, b.Data3);
    // Reached only when the first three fields are equal; memcmp then compares the remaining bytes
    // as unsigned values from the left.
    return std::memcmp(a.Data4, b.Data4, sizeof(a.Data4)) < 0;
}

ModelManager::ModelManager(std::weak_ptr<KespDocument> document, Factory factory)
    : m_document(std::move(document))
    , m_factory(std::move(factory))
{
    if (!m_factory)
        throw std::invalid_argument("The model cache needs a factory of composite-shot models.");
}

ModelManager::~ModelManager() = default;

void ModelManager::Rebuild()
{
    m_models.clear();
    // Throws for a document that is gone, with the cache already emptied. The strong pointer keeps
    // the document alive while the factory runs.
    const std::shared_ptr<KespDocument> document(m_document);
    const std::shared_ptr<ledra::Project>& project = document->Project();
    if (!project)
        return;
    for (const std::shared_ptr<ledra::AbstractAsset>& asset : project->Assets().GetByType(ledra::AssetType_Composition))
        Add(m_factory(document, asset));
}

std::shared_ptr<TimelineModel> ModelManager::Make(const std::shared_ptr<ledra::AbstractAsset>& composition) const
{
    return m_factory(std::shared_ptr<KespDocument>(m_document), composition);
}

void ModelManager::Add(std::shared_ptr<TimelineModel> model)
{
    // The model must not be null. Its identifier is read before the pointer is moved into the map.
    const qvtl::QvID id = model->ID();
    if (m_models.count(id) != 0)
        throw std::runtime_error("CompositionModel is already cached.");
    m_models.emplace(id, std::move(model));
}

const std::shared_ptr<TimelineModel>& ModelManager::At(const qvtl::QvID& id) const
{
    const auto it = m_models.find(id);
    if (it == m_models.end())
        throw std::out_of_range("invalid map<K, T> key");
    // The reference holds until this entry is removed or the cache is rebuilt.
    return it->second;
}

bool ModelManager::Contains(const qvtl::QvID& id) const { return m_models.count(id) != 0; }

bool ModelManager::Remove(const qvtl::QvID& id) { return m_models.erase(id) != 0; }

const ModelManager::Models& ModelManager::All() const { return m_models; }

} // namespace kesp::ui::common
