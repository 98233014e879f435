/*
 * Presents the listed children of a plugin UI tree as a one-column list in which a view can rename
 * nodes, and supplies the line edit used for it. Rows are not stored: counting and index lookup
 * both walk the root's children with the same filter, and an index carries the raw pointer of its
 * node, which reading and renaming get back from it. The delegate remembers the row being edited
 * from opening its editor to destroying it, so that painting can leave that row's text out.
 */
#include "media/CompositionTemplatePropertiesModel.h"

#include "common/application/KespApplication.h"
#include "engines/kivo/ElidedLineEdit.h"
#include "engines/ledra/plugin/PluginUITreeNode.h"
#include "widgets/StringLengthValidator.h"

#include <QStyle>
#include <QTreeView>
#include <QWidget>

namespace kesp::ui::media {

namespace {

/// Nodes with this option value are not listed.
constexpr int kUnlistedOption = 2;
constexpr int kEditorHeight = 22;

// Tests one bit, not the whole value: options 3 (3 & 2 = 2) hide a node, options 5 (5 & 2 = 0)
// leave it listed.
bool Listed(const ledra::PluginUITreeNodePtr& node) { return node && (node->Options() & kUnlistedOption) == 0; }

} // namespace

CompositionTemplatePropertiesModel::CompositionTemplatePropertiesModel(
    QWidget* dialog, std::shared_ptr<ledra::AbstractPluginUITreeNode> root, QObject* parent)
    : QAbstractItemModel(parent)
    , m_dialog(dialog)
    , m_root(std::move(root))
{
}

CompositionTemplatePropertiesModel::~CompositionTemplatePropertiesModel() = default;

ledra::AbstractPluginUITreeNode* CompositionTemplatePropertiesModel::Node(const QModelIndex& index)
{
    // The pointer is the one index() stored, so the index must come from this model. It owns
    // nothing: the node has to stay in the tree for as long as the index is used.
    return index.isValid() ? static_cast<ledra::AbstractPluginUITreeNode*>(index.internalPointer()) : nullptr;
}

int CompositionTemplatePropertiesModel::rowCount(const QModelIndex& parent) const
{
    // One flat list: the rows report no parent, so nested nodes are not offered as children.
    if (parent.isValid() || !m_root)
        return 0;
    int count = 0;
    for (const auto& child : m_root->ChildNodes())
        if (Listed(child))
            ++count;
    return count;
}

int CompositionTemplatePropertiesModel::columnCount(const QModelIndex&) const { return 1; }

QModelIndex CompositionTemplatePropertiesModel::index(int row, int column, const QModelIndex& parent) const
{
    if (column != 0 || row < 0 || parent.isValid() || !m_root)
        return QModelIndex();
    const auto& children = m_root->ChildNodes();
    // A first bound, as the filter can leave fewer rows than children. With children A, null,
    // hidden, B, row 1 gives B, while row 2 passes this test (2 < 4) and ends in the invalid index
    // after the loop.
    if (std::size_t(row) >= children.size())
        return QModelIndex();
    int listed = 0;
    for (const auto& child : children) {
        if (!Listed(child))
            continue;
        if (listed == row)
            return createIndex(row, 0, child.get());
        ++listed;
    }
    return QModelIndex();
}

QModelIndex CompositionTemplatePropertiesModel::parent(const QModelIndex&) const { return QModelIndex(); }

QVariant CompositionTemplatePropertiesModel::data(const QModelIndex& index, int role) const
{
    const auto* node = Node(index);
    if (!node)
        return QVariant();
    switch (role) {
    case Qt::DisplayRole:
    // The name a published property shows on the clips is its control's label: the control's
    // own name keys the clip's property and stays.
    case Qt::EditRole: return QString::fromStdWString(node->Label());
    case Qt::DecorationRole:
        return common::KespApplication::LoadPixmap(QStringLiteral(":/images/images/publish.png"),
                                                   m_dialog ? m_dialog->devicePixelRatioF() : 1.0);
    default: return QVariant();
    }
}

bool CompositionTemplatePropertiesModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    auto* node = Node(index);
    if (!node || role != Qt::EditRole)
        return false;
    QString text = value.toString();
    text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    text.replace(QLatin1Char('\r'), QLatin1Char(' '));
    // Compared after the replacement, so entering A, a line feed and B over the label "A B" counts
    // as unchanged.
    if (text.isEmpty() || text == QString::fromStdWString(node->Label()))
        return false;
    node->SetLabel(text.toStdWString());
    // No role list is given, which tells views that any role of the row may have changed.
    emit dataChanged(index, index);
    return true;
}

QVariant CompositionTemplatePropertiesModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role == Qt::DisplayRole && orientation == Qt::Horizontal && (section == 0 || section == 1))
        return tr("Published Properties");
    return QAbstractItemModel::headerData(section, orientation, role);
}

Qt::ItemFlags CompositionTemplatePropertiesModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    return Qt::ItemIsSelectable | Qt::ItemIsEditable | Qt::ItemIsEnabled;
}

CompositionTemplateItemDelegate::CompositionTemplateItemDelegate(QTreeView* view)
    : QStyledItemDelegate(view)
    , m_view(view)
{
}

CompositionTemplateItemDelegate::~CompositionTemplateItemDelegate() = default;

QWidget* CompositionTemplateItemDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                                                       const QModelIndex& index) const
{
    if (index.column() != 0)
        return QStyledItemDelegate::createEditor(parent, option, index);
    auto* editor = new kivo::ElidedLineEdit(parent);
    editor->setFocusPolicy(Qt::StrongFocus);
    auto* validator = new common::StringLengthValidator(editor->maxLength(), editor);
    editor->setValidator(validator);
    connect(validator, &common::StringLengthValidator::ValidStateChanged, editor, [editor](bool valid) {
        editor->setProperty("valid", valid);
        // Style sheet rules that depend on a dynamic property are not evaluated again by
        // themselves, hence the unpolish and polish.
        editor->style()->unpolish(editor);
        editor->style()->polish(editor);
    });
    m_editing = index;
    return editor;
}

void CompositionTemplateItemDelegate::destroyEditor(QWidget* editor, const QModelIndex& index) const
{
    // Another row's editor may have been opened before this one is destroyed; its record must then
    // stay.
    if (m_editing == index)
        m_editing = QPersistentModelIndex();
    QStyledItemDelegate::destroyEditor(editor, index);
}

void CompositionTemplateItemDelegate::updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                                                           const QModelIndex& index) const
{
    QStyleOptionViewItem placed(option);
    const QPoint centre = option.rect.center();
    placed.rect.setHeight(kEditorHeight);
    // setHeight keeps the top edge, so the rectangle is centred again: a row spanning y 0 to 29
    // has its centre at 14 and gets an editor from 4 to 25.
    placed.rect.moveCenter(QPoint(option.rect.center().x(), centre.y()));
    QStyledItemDelegate::updateEditorGeometry(editor, placed, index);
}

void CompositionTemplateItemDelegate::initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const
{
    QStyledItemDelegate::initStyleOption(option, index);
    // Has to follow the base call, which fills in the text and the flag cleared here.
    if (m_view && m_editing.isValid() && m_editing == index) {
        option->features &= ~QStyleOptionViewItem::HasDisplay;
        option->text.clear();
    }
}

} // namespace kesp::ui::media
