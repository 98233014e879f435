#include "dazezov/EffectTreeItemModel.h"

#include "inspector/TreeItem.h"

#include <QCoreApplication>
#include <QMap>
#include <QMimeData>

namespace kesp::ui::effects {
namespace {

const common::TreeItem* RowOf(const QModelIndex& index)
{
    return index.isValid() ? static_cast<const common::TreeItem*>(index.internalPointer()) : nullptr;
}

} // namespace

EffectTreeItemModel::EffectTreeItemModel() = default;

EffectTreeItemModel::~EffectTreeItemModel() = default;

QString EffectTreeItemModel::ResourceFormat(int rowKind)
{
    QString kind;
    if (rowKind == EffectRow)
        kind = QStringLiteral("effect");
    else if (rowKind == PresetRow)
        kind = QStringLiteral("preset");
    else
        return QString();
    return QStringLiteral("application/kesp-effects-resource-%1-%2").arg(kind, QCoreApplication::applicationVersion());
}

Qt::ItemFlags EffectTreeItemModel::flags(const QModelIndex& index) const
{
    Qt::ItemFlags flags = common::PropertyTreeItemModel::flags(index);
    const common::TreeItem* row = RowOf(index);
    if (row && !ResourceFormat(row->Kind()).isEmpty())
        flags |= Qt::ItemIsDragEnabled;
    return flags;
}

QStringList EffectTreeItemModel::mimeTypes() const { return {ResourceFormat(EffectRow), ResourceFormat(PresetRow)}; }

QMimeData* EffectTreeItemModel::mimeData(const QModelIndexList& rows) const
{
    if (rows.isEmpty())
        return nullptr;
    QMap<QString, QStringList> idsByFormat;
    for (const QModelIndex& index : rows) {
        const common::TreeItem* row = RowOf(index);
        if (!row)
            continue;
        const QString format = ResourceFormat(row->Kind());
        if (!format.isEmpty())
            idsByFormat[format].append(QString::fromStdString(row->ID().ToStdString()));
    }
    auto* data = new QMimeData;
    for (auto it = idsByFormat.cbegin(); it != idsByFormat.cend(); ++it)
        data->setData(it.key(), it.value().join(QLatin1Char('\n')).toUtf8());
    return data;
}

} // namespace kesp::ui::effects
