#include "commands/RemoveAssetCmd.h"

#include "common/CommonModel.h"
#include "common/DataUtilities.h"
#include "common/InsertMsg.h"
#include "common/RemoveMsg.h"
#include "engines/ledra/assets/AbstractAsset.h"
#include "engines/ledra/assets/BinFolder.h"
#include "engines/ledra/project/Project.h"

#include <QCoreApplication>

namespace kesp::ui::common {

RemoveAssetCmd::RemoveAssetCmd(const std::shared_ptr<CommonModel>& model, std::shared_ptr<ledra::AbstractAsset> asset,
                               std::shared_ptr<ledra::BinFolder> folder, std::size_t index, QUndoCommand* parent)
    : CommonModelCmd(model, parent)
    , m_asset(std::move(asset))
    , m_folder(std::move(folder))
    , m_index(index)
{
    setText(QCoreApplication::translate("RemoveAssetCmd", "Remove Asset"));
}

QString RemoveAssetCmd::Key() const { return QString::fromStdString(m_asset->ID().ToStdString()); }

int RemoveAssetCmd::KeyKind() const { return 4; }

void RemoveAssetCmd::OnRedo()
{
    auto& assets = model->Project()->Assets().All();
    m_listIndex = assets.IndexOf(m_asset);
    if (m_listIndex != assets.npos)
        assets.Erase(m_listIndex);
    if (m_folder)
        m_folder->RemoveAsset(m_asset->ID());
    RemoveMsg message(DataUtilities::AssetDataType(m_asset->Type()), m_asset,
                      m_folder ? m_folder->ID() : qvtl::QvID::Null(), m_index, 0);
    model->Notify(message);
}

void RemoveAssetCmd::OnUndo()
{
    auto& assets = model->Project()->Assets().All();
    if (m_listIndex != assets.npos)
        assets.Insert(std::min<std::size_t>(m_listIndex, assets.Count()), m_asset);
    if (m_folder)
        m_folder->InsertAsset(std::min(m_index, m_folder->Assets().size()), m_asset);
    InsertMsg message(DataUtilities::AssetDataType(m_asset->Type()), m_asset,
                      m_folder ? m_folder->ID() : qvtl::QvID::Null(), m_index);
    model->Notify(message);
}

} // namespace kesp::ui::common
