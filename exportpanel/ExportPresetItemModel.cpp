/*
 * Shows presets as rows of five columns in two folders, built-in and user, and supplies the
 * delegate that draws and edits them. A preset row keeps a weak pointer to its preset in the
 * item's editor slot, which leads from an index to the preset; the preset's id doubles as the
 * row's id and leads back. Icons are painted on demand and cached per preset. A rename runs from
 * the delegate's line edit through setData to the UserRenamedPreset signal, and the receiver of
 * that signal does the renaming.
 */
#include "exportpanel/ExportPresetItemModel.h"

#include "common/application/KespApplication.h"
#include "common/rows/TreeItem.h"
#include "inspector/PropertyTree.h"
#include "widgets/FileNameValidator.h"

#include <QAbstractItemView>
#include <QCoreApplication>
#include <QLineEdit>
#include <QPainter>
#include <QStyle>

namespace kesp::ui::exporter {

namespace {

constexpr int PresetDataType = 1000;
constexpr int RowFlags = 0x1003;
constexpr int ColumnCount = 5;
constexpr std::size_t IconCapacity = 100;

QString ModelText(const char* text) { return QCoreApplication::translate("ExportPresetItemModel", text); }

// AddPreset and IndexOfPreset both take the id from here; if they wrote it in different forms, a
// lookup would miss its row.
qvtl::QvID RowId(const ExportPreset& preset)
{
    return qvtl::QvID(preset.Id().toString(QUuid::WithoutBraces).toLatin1().constData());
}

// Off is the closed folder and On the open one, which a tree view uses for an expanded row. For
// the stem "folder" the files are folder.png, folder-open.png, folder-hover.png and
// folder-open-hover.png. Naming the plain pictures for the disabled mode too keeps Qt from making
// greyed ones.
QIcon FolderIcon(const QString& stem)
{
    QIcon icon;
    const QString base = QStringLiteral(":/images/images/") + stem;
    for (QIcon::Mode mode : {QIcon::Normal, QIcon::Disabled}) {
        icon.addFile(base + QStringLiteral(".png"), QSize(), mode, QIcon::Off);
        icon.addFile(base + QStringLiteral("-open.png"), QSize(), mode, QIcon::On);
    }
    icon.addFile(base + QStringLiteral("-hover.png"), QSize(), QIcon::Selected, QIcon::Off);
    icon.addFile(base + QStringLiteral("-open-hover.png"), QSize(), QIcon::Selected, QIcon::On);
    return icon;
}

} // namespace

ExportPresetItemModel::ExportPresetItemModel(QWidget* view)
    : PropertyTreeItemModel(nullptr)
    , m_view(view)
{
    // A reset also forgets the default preset, so it has to be set again once the rows are back.
    connect(this, &QAbstractItemModel::modelReset, this, [this] { m_defaultPreset.reset(); });
    Reset();
}

ExportPresetItemModel::~ExportPresetItemModel() = default;

// Drops the preset rows and puts two empty folders back, built-in first. The presets then have to
// be added again through AddPreset.
void ExportPresetItemModel::Reset()
{
    m_root = common::TreeItem::CreateRoot();
    SetRootItem(m_root); // one model reset, the identifier cache emptied
    m_builtInFolder = common::TreeItem::CreateGroupItem(ModelText("Built-In Presets"), PresetDataType, RowFlags);
    m_userFolder = common::TreeItem::CreateGroupItem(ModelText("User Presets"), PresetDataType, RowFlags);
    InsertItem(m_root, int(m_root->Children().size()), m_builtInFolder);
    InsertItem(m_root, int(m_root->Children().size()), m_userFolder);
}

QModelIndex ExportPresetItemModel::AddPreset(const ExportPresetPtr& preset)
{
    if (!preset || !m_root)
        return {};
    auto row = common::TreeItem::CreateObjectItem(RowId(*preset), preset->DisplayName(), PresetDataType, RowFlags);
    // The slot has to hold exactly this weak pointer type: the any_cast in PresetOfItem matches no
    // other, and the row would then count as having no preset.
    row->SetEditor(std::weak_ptr<ExportPreset>(preset), nullptr);
    const auto& folder = preset->IsUserCreated() ? m_userFolder : m_builtInFolder;
    InsertItem(folder, int(folder->Children().size()), row);
    return IndexOfPreset(preset);
}

QModelIndex ExportPresetItemModel::IndexOfPreset(const ExportPresetPtr& preset) const
{
    return preset ? IndexFromID(RowId(*preset)) : QModelIndex();
}

ExportPresetPtr ExportPresetItemModel::PresetOfItem(const common::TreeItem* item) const
{
    if (!item)
        return nullptr;
    // The pointer form of any_cast gives null on another type instead of throwing, so a folder
    // simply has no preset. An expired pointer gives null as well.
    const auto* weak = boost::any_cast<std::weak_ptr<ExportPreset>>(&item->Editor());
    return weak ? weak->lock() : nullptr;
}

ExportPresetPtr ExportPresetItemModel::PresetAt(const QModelIndex& index) const
{
    // An index of a proxy model is refused here, because its internal pointer does not lead to one
    // of these items; callers have to map it to this model first.
    if (!index.isValid() || index.model() != this || !m_root)
        return nullptr;
    return PresetOfItem(ItemOf(index));
}

// Falls back to the root when the preset is null or has no row, so a valid result does not prove
// that the preset is listed.
std::shared_ptr<common::TreeItem> ExportPresetItemModel::ItemOfPreset(const ExportPresetPtr& preset) const
{
    if (!m_root)
        return nullptr;
    const QModelIndex index = IndexOfPreset(preset);
    if (!index.isValid())
        return m_root;
    return ItemOf(index)->shared_from_this();
}

// Drops the cached picture before announcing the change, or the view would be handed the old one
// again. A preset without a row only loses its cache entry.
void ExportPresetItemModel::RefreshIcon(const ExportPresetPtr& preset)
{
    m_icons.erase(preset.get());
    const QModelIndex index = IndexOfPreset(preset);
    if (index.isValid())
        emit dataChanged(index, index, {Qt::DecorationRole});
}

void ExportPresetItemModel::SetDefaultPreset(const ExportPresetPtr& preset)
{
    if (const ExportPresetPtr previous = m_defaultPreset.lock()) {
        // Cleared before the refresh, because a view may ask for the icon while the change is
        // being announced and would get the check mark painted again. For the same reason the new
        // default is stored before its own refresh.
        m_defaultPreset.reset();
        RefreshIcon(previous);
    }
    m_defaultPreset = preset;
    if (preset)
        RefreshIcon(preset);
}

void ExportPresetItemModel::UpdatePreset(const ExportPresetPtr& preset)
{
    const QModelIndex index = IndexOfPreset(preset);
    if (!index.isValid())
        return;
    // The item holds its own copy of the name, which is renewed here. The other columns are read
    // from the preset when asked for, so announcing columns 0 to 4 is enough.
    ItemOf(index)->SetName(preset->DisplayName(), nullptr);
    emit dataChanged(index, index.sibling(index.row(), ColumnCount - 1));
}

// Children hang on column 0 only, so an index in another column has no columns beneath it.
int ExportPresetItemModel::columnCount(const QModelIndex& parent) const
{
    return !parent.isValid() || parent.column() == 0 ? ColumnCount : 0;
}

QVariant ExportPresetItemModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // The table holds the source texts, merely marked for translation; ModelText translates them
    // when asked, so the static table does not fix a language.
    static const struct {
        const char* text;
        int width;
    } columns[ColumnCount] = {{QT_TRANSLATE_NOOP("ExportPresetItemModel", "Name"), 200},
                              {QT_TRANSLATE_NOOP("ExportPresetItemModel", "Format"), 110},
                              {QT_TRANSLATE_NOOP("ExportPresetItemModel", "Resolution"), 100},
                              {QT_TRANSLATE_NOOP("ExportPresetItemModel", "Framerate"), 100},
                              {QT_TRANSLATE_NOOP("ExportPresetItemModel", "Comment"), 400}};
    if (orientation != Qt::Horizontal)
        return PropertyTreeItemModel::headerData(section, orientation, role);
    if (role == Qt::DisplayRole && section >= 0 && section < ColumnCount)
        return ModelText(columns[section].text);
    if (role == Qt::SizeHintRole) {
        const QVariant base = QAbstractItemModel::headerData(section, orientation, role);
        // With no base hint the size starts as -1 by -1, which is "unset". Section 0 ends as 200
        // by 22, while a section outside the table keeps the unset width.
        QSize size = base.isValid() ? base.toSize() : QSize(-1, -1);
        size.setHeight(22);
        if (section >= 0 && section < ColumnCount)
            size.setWidth(columns[section].width);
        return size;
    }
    return PropertyTreeItemModel::headerData(section, orientation, role);
}

QIcon ExportPresetItemModel::PresetIcon(const ExportPresetPtr& preset) const
{
    const auto found = m_icons.find(preset.get());
    // The key is a bare address, which a new preset can get after an old one is deleted. The entry
    // counts only while its weak pointer still leads to this very preset.
    if (found != m_icons.end() && found->second.preset.lock() == preset) {
        found->second.used = ++m_iconClock;
        return found->second.icon;
    }
    const qreal ratio = m_view ? m_view->devicePixelRatioF() : 1.0;
    if (m_pictureRatio != ratio) {
        m_pictureRatio = ratio;
        m_checkPicture = common::KespApplication::LoadPixmap(QStringLiteral(":/images/images/check-only.png"), ratio);
        m_presetPicture = common::KespApplication::LoadPixmap(QStringLiteral(":/images/images/preset-2d.png"), ratio);
    }
    // Room for two 16-pixel pictures side by side, the check mark on the left and the preset on
    // the right. A ratio of 2 gives 64 by 32 real pixels, while the painter below still works in
    // 32 by 16.
    QPixmap pixmap(int(32 * ratio), int(16 * ratio));
    pixmap.setDevicePixelRatio(ratio);
    pixmap.fill(Qt::transparent);
    {
        // The inner block ends the painter before the pixmap is copied into the icon.
        QPainter painter(&pixmap);
        if (m_defaultPreset.lock() == preset)
            painter.drawPixmap(0, 0, m_checkPicture);
        painter.drawPixmap(16, 0, m_presetPicture);
    }
    const QIcon icon(pixmap);
    m_icons[preset.get()] = {icon, preset, ++m_iconClock};
    // Over 100 entries, the one with the lowest use count goes. The entry just added has the
    // highest count, so it is not the one dropped.
    while (m_icons.size() > IconCapacity) {
        auto oldest = m_icons.begin();
        for (auto it = m_icons.begin(); it != m_icons.end(); ++it)
            if (it->second.used < oldest->second.used)
                oldest = it;
        m_icons.erase(oldest);
    }
    return icon;
}

QVariant ExportPresetItemModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || !m_root || index.model() != this)
        return PropertyTreeItemModel::data(index, role);
    const common::TreeItem* item = ItemOf(index);
    const ExportPresetPtr preset = PresetOfItem(item);
    if (!preset) {
        if (index.column() != 0)
            return PropertyTreeItemModel::data(index, role);
        const bool builtIn = item == m_builtInFolder.get();
        if (role == Qt::DecorationRole) {
            // Made at the first request and kept in a member, since views ask for decorations at
            // each repaint.
            QIcon& icon = builtIn ? m_builtInFolderIcon : m_userFolderIcon;
            if (icon.isNull())
                icon = FolderIcon(builtIn ? QStringLiteral("folder-locked") : QStringLiteral("folder"));
            return icon;
        }
        if (role == Qt::ToolTipRole)
            return builtIn ? ModelText("These presets are supplied with %1 and cannot be altered.")
                                 .arg(QCoreApplication::applicationName())
                           : ModelText("These presets may be edited or deleted");
        return PropertyTreeItemModel::data(index, role);
    }
    static const char* const tips[ColumnCount] = {
        QT_TRANSLATE_NOOP("ExportPresetItemModel", "The name of this preset"),
        QT_TRANSLATE_NOOP("ExportPresetItemModel", "The output file format (e.g. MP4) of this preset"),
        QT_TRANSLATE_NOOP("ExportPresetItemModel", "The resolution to use when exporting with this preset"),
        QT_TRANSLATE_NOOP("ExportPresetItemModel", "The framerate to use when exporting with this preset"),
        QT_TRANSLATE_NOOP("ExportPresetItemModel", "The user comment for this preset")};
    const int column = index.column();
    if (column < 0 || column >= ColumnCount)
        return PropertyTreeItemModel::data(index, role);
    if (role == Qt::ToolTipRole)
        return ModelText(tips[column]);
    if (role == Qt::DecorationRole)
        return column == 0 ? QVariant(PresetIcon(preset)) : PropertyTreeItemModel::data(index, role);
    if (role == Qt::EditRole)
        return column == 0 ? QVariant(preset->DisplayName()) : PropertyTreeItemModel::data(index, role);
    if (role != Qt::DisplayRole && role != SortRole)
        return PropertyTreeItemModel::data(index, role);
    // Sorting gets numbers for resolution and frame rate, because their texts would sort wrongly:
    // "720x576" comes after "1920x1080" as text.
    const bool sort = role == SortRole;
    switch (column) {
    // Shipped presets show their names and comments translated.
    case 0: return preset->DisplayName();
    case 1: return preset->FormatInfo().label;
    case 4: return preset->Comment();
    default: break;
    }
    // A preset without video shows a dash and sorts as -1, below "From Source" at 0. The key is an
    // int for resolution and a double for frame rate, like those of the other rows.
    if (!preset->ExportsVideo())
        return sort ? (column == 2 ? QVariant(-1) : QVariant(-1.0)) : QVariant(QStringLiteral("-"));
    const ledra::AudioVideoSettings output = preset->OutputSettings();
    if (column == 2) {
        const bool fromSource = output.Width() == 0 && output.Height() == 0;
        // The key is the pixel count: 1920x1080 sorts as 2073600.
        if (sort)
            return fromSource ? 0 : output.Width() * output.Height();
        return fromSource ? ModelText("From Source") : QStringLiteral("%1x%2").arg(output.Width()).arg(output.Height());
    }
    // The settings record always holds a rate: one the source gives is told by the companion.
    const double rate = preset->UsesSource("frameRate") ? 0.0 : output.FrameRate();
    if (sort)
        return rate > 0 ? ledra::AudioVideoSettings::NormalizeFrameRate(rate) : 0.0;
    // Six significant digits without trailing zeros: 25 shows as "25" and 29.97003 as "29.97".
    return rate > 0 ? QString::number(rate, 'g', 6) : ModelText("From Source");
}

bool ExportPresetItemModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (role != Qt::EditRole || index.column() != 0)
        return false;
    const ExportPresetPtr preset = PresetAt(index);
    if (!preset)
        return false;
    const QString newName = value.type() == QVariant::String ? value.toString() : QString();
    if (newName == preset->DisplayName())
        return false;
    // The model does not rename the preset itself. The receiver has to do so before emit returns,
    // because the name is compared right after; a queued or refused rename counts as failed. An
    // unchanged name never gets this far, and a value that is not a string arrives as an empty
    // name.
    emit UserRenamedPreset(preset, newName);
    if (preset->DisplayName() != newName)
        return false;
    emit dataChanged(index, index, {Qt::DisplayRole});
    return true;
}

Qt::ItemFlags ExportPresetItemModel::flags(const QModelIndex& index) const
{
    if (!m_root)
        return Qt::NoItemFlags;
    if (!index.isValid() || index.model() != this)
        return PropertyTreeItemModel::flags(index);
    Qt::ItemFlags result = Qt::ItemIsSelectable | Qt::ItemIsEnabled;
    const ExportPresetPtr preset = PresetAt(index);
    // Only the name of a user's preset can be edited; folders and built-in presets can be selected
    // but not renamed.
    if (preset && preset->IsUserCreated() && index.column() == 0)
        result |= Qt::ItemIsEditable;
    return result;
}

// Has no parent and a view does not take over its delegate, so whoever creates it has to own it.
ExportPresetItemDelegate::ExportPresetItemDelegate(QWidget* view)
    : QStyledItemDelegate(nullptr)
    , m_view(view)
{
}

QWidget* ExportPresetItemDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&,
                                                const QModelIndex& index) const
{
    if (index.column() != 0)
        return nullptr;
    // The text is a stopgap until setEditorData puts the name in.
    auto* edit = new QLineEdit(QStringLiteral("<NO DATA>"), parent);
    auto* validator = new common::FileNameValidator(edit);
    edit->setValidator(validator);
    connect(validator, &common::FileNameValidator::ValidStateChanged, edit, [edit](bool valid) {
        edit->setProperty("valid", valid);
        edit->style()->unpolish(edit);
        edit->style()->polish(edit);
    });
    return edit;
}

void ExportPresetItemDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const
{
    if (auto* edit = qobject_cast<QLineEdit*>(editor); edit && index.column() == 0)
        edit->setText(index.data(Qt::EditRole).toString());
}

void ExportPresetItemDelegate::setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const
{
    // A rename the model turns down returns false there, and the row keeps its old name.
    if (auto* edit = qobject_cast<QLineEdit*>(editor); edit && index.column() == 0)
        model->setData(index, edit->text(), Qt::EditRole);
}

QSize ExportPresetItemDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    QSize size = QStyledItemDelegate::sizeHint(option, index);
    size.setHeight(23);
    return size;
}

void ExportPresetItemDelegate::initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const
{
    QStyledItemDelegate::initStyleOption(option, index);
    auto* view = qobject_cast<QAbstractItemView*>(m_view.data());
    // A widget set on the row covers it, so the text is removed to keep it from being painted
    // underneath.
    if (view && view->indexWidget(index)) {
        option->features &= ~QStyleOptionViewItem::HasDisplay;
        option->text.clear();
    }
    auto* tree = qobject_cast<common::PropertyTree*>(m_view.data());
    // The preset picture is twice as wide as high. With an icon size of 16 by 16 and a pixel ratio
    // of 1, the base class shrinks it to 16 by 8, and doubling brings back 32 by 16. The index may
    // come from a proxy, so the tree is asked for the item; folders keep their size.
    if ((option->features & QStyleOptionViewItem::HasDecoration) && (index.flags() & Qt::ItemIsSelectable) && tree) {
        const auto item = tree->ItemFromIndex(index);
        if (item && boost::any_cast<std::weak_ptr<ExportPreset>>(&item->Editor()))
            option->decorationSize *= 2;
    }
}

} // namespace kesp::ui::exporter
