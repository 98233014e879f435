#include "media/BinFolderTreeWidget.h"

#include "common/DataType.h"
#include "engines/ledra/assets/BinFolder.h"

namespace kesp::ui::media {

BinFolderTreeWidget::BinFolderTreeWidget(const std::shared_ptr<ledra::BinFolder>& folder, const QString& fixedName,
                                         QWidget* parent)
    : AbstractMediaWidget(folder ? folder->ID() : qvtl::QvID::Null(), common::TypeBinFolder, parent)
    , m_folder(folder)
    , m_fixedName(fixedName)
{
    setObjectName(QStringLiteral("BinFolderTreeWidget"));
    setFixedHeight(23);
    Refresh();
}

BinFolderTreeWidget::~BinFolderTreeWidget() = default;

bool BinFolderTreeWidget::IsFixed() const { return !m_folder; }

void BinFolderTreeWidget::BeginRename()
{
    if (!IsFixed())
        AbstractMediaWidget::BeginRename();
}

QString BinFolderTreeWidget::StoredName() const
{
    return m_folder ? QString::fromStdWString(m_folder->Name()) : m_fixedName;
}

} // namespace kesp::ui::media
