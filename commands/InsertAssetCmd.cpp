#include "commands/InsertAssetCmd.h"

#include "app/KespDocument.h"
#include "common/CommonModel.h"
#include "common/DataUtilities.h"
#include "common/InsertMsg.h"
#include "common/ModelManager.h"
#include "common/RemoveMsg.h"
#include "composition/CompositionModel.h"
#include "engines/ledra/assets/AbstractAsset.h"
#include "engines/ledra/assets/BinFolder.h"
#include "engines/ledra/assets/CompositionAsset.h"
#include "engines/ledra/project/Project.h"

#include <QCoreApplication>

#include <stdexcept>

namespace kesp::ui::common {
namespace {

/// "Insert Composite Shot Model": caches a model for a new composite shot in the document's model
/// manager (when there is one) and drops it on undo.
class InsertCompositionModelCmd : public CommonModelCmd {
public:
    InsertCompositionModelCmd(const std::shared_ptr<CommonModel>& model,
                              std::shared_ptr<ledra::CompositionAsset> composition, QUndoCommand* parent)
        : CommonModelCmd(model, parent)
        , m_composition(std::move(composition))
    {
        setText(QCoreApplication::translate("InsertAssetCmd", "Insert Composite Shot Model"));
    }
    void OnRedo() override
    {
        const auto manager = Manager();
        if (manager && !manager->Contains(m_composition->ID()))
            manager->Add(composition::CompositionModel::Create(model->Document(), m_composition));
    }
    void OnUndo() override
    {
        if (const auto manager = Manager())
            manager->Remove(m_composition->ID());
    }

private:
    std::shared_ptr<ModelManager> Manager() const
    {
        const auto document = model->Document();
        return document ? document->ModelManager() : nullptr;
    }
    std::shared_ptr<ledra::CompositionAsset> m_composition;
};

} // namespace

InsertAssetCmd::InsertAssetCmd(const std::shared_ptr<CommonModel>& model, std::shared_ptr<ledra::AbstractAsset> asset,
                               std::shared_ptr<ledra::BinFolder> folder, std::size_t index, int nestedAssets,
                               QUndoCommand* parent)
    : CommonModelCmd(model, parent)
    , m_asset(std::move(asset))
    , m_folder(std::move(folder))
    , m_index(index)
    , m_nestedAssets(nestedAssets)
{
    setText(QCoreApplication::translate("InsertAssetCmd", "Insert Asset"));
    const auto target = TargetFolder();
    if (target && m_index > target->Assets().size())
        throw std::out_of_range("Index to insert asset is out of range.");
    if (m_asset->Type() == ledra::AssetType_Composition)
        new InsertCompositionModelCmd(model, std::static_pointer_cast<ledra::CompositionAsset>(m_asset), this);
}

std::shared_ptr<ledra::BinFolder> InsertAssetCmd::TargetFolder() const
{
    if (m_asset->IsHidden())
        return nullptr;
    if (m_folder)
        return m_folder;
    const auto& project = model->Project();
    return project ? project->Bin() : nullptr;
}

QString InsertAssetCmd::Key() const { return QString::fromStdString(m_asset->ID().ToStdString()); }

int InsertAssetCmd::KeyKind() const { return 4; }

void InsertAssetCmd::OnRedo()
{
    auto& assets = model->Project()->Assets().All();
    if (assets.IndexOf(m_asset) == assets.npos)
        assets.PushBack(m_asset);
    const auto target = TargetFolder();
    if (target)
        target->InsertAsset(std::min(m_index, target->Assets().size()), m_asset);
    InsertMsg message(DataUtilities::AssetDataType(m_asset->Type()), m_asset,
                      target ? target->ID() : qvtl::QvID::Null(), m_index);
    model->Notify(message);
}

void InsertAssetCmd::OnUndo()
{
    auto& assets = model->Project()->Assets().All();
    const std::size_t at = assets.IndexOf(m_asset);
    if (at != assets.npos)
        assets.Erase(at);
    const auto target = TargetFolder();
    if (target)
        target->RemoveAsset(m_asset->ID());
    RemoveMsg message(DataUtilities::AssetDataType(m_asset->Type()), m_asset,
                      target ? target->ID() : qvtl::QvID::Null(), m_index, 0);
    model->Notify(message);
}

} // namespace kesp::ui::common
