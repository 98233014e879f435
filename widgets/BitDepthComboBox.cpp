/*
 * Offers colour depths in a combo box whose rows come from a small list model. Each row carries a
 * whole BitDepth value under Qt::UserRole, and the box reads and selects rows through that value
 * instead of through the text. Refilling goes from the box to the model, which replaces its rows
 * and its set of permitted codes in one reset.
 */
#include "widgets/BitDepthComboBox.h"

#include "widgets/SettingComboBoxPainter.h"

#include <QCoreApplication>
#include <QSignalBlocker>

namespace kesp::ui::common {

namespace {

const int kBitDepthType = qRegisterMetaType<BitDepthComboBox::BitDepth>("kesp::ui::common::BitDepthComboBox::BitDepth");

QString ListTr(const char* text) { return QCoreApplication::translate("BitDepthListModel", text); }

} // namespace

// This is also the value that CurrentBitDepth returns when no row is selected.
BitDepthComboBox::BitDepth::BitDepth()
    : name(QObject::tr("8-bit Integer"))
    , depth(1000)
    , linearColor(false)
{
}

BitDepthComboBox::BitDepth::BitDepth(const QString& name, int32_t depth, bool linearColor)
    : name(name)
    , depth(depth)
    , linearColor(linearColor)
{
}

BitDepthListModel::BitDepthListModel(QObject* parent)
    : QAbstractListModel(parent)
{
}

int BitDepthListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_rows.size());
}

QVariant BitDepthListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.parent().isValid() || index.row() < 0 || index.row() >= rowCount())
        return QVariant();
    const BitDepthComboBox::BitDepth& row = m_rows[static_cast<std::size_t>(index.row())];
    if (role == Qt::DisplayRole)
        return row.name;
    if (role == Qt::UserRole)
        return QVariant::fromValue(row);
    return QVariant();
}

Qt::ItemFlags BitDepthListModel::flags(const QModelIndex& index) const
{
    if (!index.isValid() || index.row() >= rowCount())
        return Qt::NoItemFlags;
    const int32_t depth = m_rows[static_cast<std::size_t>(index.row())].depth;
    // An empty set permits every row. With {1000, 1001}, the 1002 rows lose ItemIsEnabled, while
    // both 1001 rows stay enabled because the linear-colour flag is not looked at.
    if (!m_enabled.empty() && m_enabled.count(depth) == 0)
        return Qt::ItemIsSelectable;
    return Qt::ItemIsSelectable | Qt::ItemIsEnabled;
}

// QComboBox::findData ends up here, so the search uses BitDepth's operator== and ignores the name;
// a translated text cannot spoil the match. A value that does not hold a BitDepth converts to the
// default one and thus finds the 8-bit row.
QModelIndexList BitDepthListModel::match(const QModelIndex&, int, const QVariant& value, int, Qt::MatchFlags) const
{
    const BitDepthComboBox::BitDepth wanted = value.value<BitDepthComboBox::BitDepth>();
    for (int row = 0; row < rowCount(); ++row)
        if (m_rows[static_cast<std::size_t>(row)] == wanted)
            return {index(row)};
    return {};
}

void BitDepthListModel::SetBitDepths(const std::set<int32_t>& enabledDepths, bool withLinearColor)
{
    // Rows and permitted codes change inside the same reset, so a view does not see new rows with
    // old flags. The list has three rows, or five with the linear-colour variants.
    beginResetModel();
    m_rows.clear();
    m_rows.emplace_back(ListTr("8-bit Integer"), 1000, false);
    m_rows.emplace_back(ListTr("16-bit Float"), 1001, false);
    if (withLinearColor)
        m_rows.emplace_back(ListTr("16-bit Float - Linear Color"), 1001, true);
    m_rows.emplace_back(ListTr("32-bit Float"), 1002, false);
    if (withLinearColor)
        m_rows.emplace_back(ListTr("32-bit Float - Linear Color"), 1002, true);
    m_enabled = enabledDepths;
    endResetModel();
}

BitDepthComboBox::BitDepthComboBox(QWidget* parent)
    : QComboBox(parent)
{
    // SetBitDepths casts model() to this type without a check, so the box must keep this model.
    setModel(new BitDepthListModel(this));
}

void BitDepthComboBox::SetBitDepths(const std::set<int32_t>& enabledDepths, bool withLinearColor)
{
    static_cast<BitDepthListModel*>(model())->SetBitDepths(enabledDepths, withLinearColor);
    setToolTip(tr("8-bit integer restricts colors between 0-255 values.%1%2")
                   .arg(tr("\n\n16-bit and 32-bit float allow for increased dynamic range."),
                        tr("\n\nLinear Color more accurately reflects how colors blend naturally.")));
}

BitDepthComboBox::BitDepth BitDepthComboBox::CurrentBitDepth() const
{
    if (currentIndex() < 0)
        return BitDepth();
    return currentData(Qt::UserRole).value<BitDepth>();
}

void BitDepthComboBox::SetCurrentBitDepth(const BitDepth& depth)
{
    const QSignalBlocker blocker(this);
    // A value that is not listed gives index -1 and clears the selection. For example, (1001,
    // true) is not found when the linear-colour variants were left out, and CurrentBitDepth then
    // answers with the default.
    setCurrentIndex(findData(QVariant::fromValue(depth), Qt::UserRole));
}

void BitDepthComboBox::paintEvent(QPaintEvent*) { PaintSettingComboBox(this); }

} // namespace kesp::ui::common
