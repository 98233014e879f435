/*
 * Builds an options page with two side-by-side trees, one for the default label of each object
 * kind and one for the names and colours of the labels. The cells are edited through persistent
 * editors, so data runs from the manager through a model into an editor, and back through the
 * delegate's setModelData and the model's setData. An accepted edit changes the manager's own
 * objects at once and emits IsDirty; Commit writes them to storage. Both models and the page hold
 * the manager weakly, so they go empty or do nothing once it is gone. Populate must run after any
 * step that replaces the tables.
 */
#include "options/ColorLabelSettingsWidget.h"

#include "common/ColorLabelManager.h"
#include "common/DefaultTypeLabel.h"
#include "engines/kivo/ColorBlockWidget.h"
#include "engines/kivo/ElidedLineEdit.h"
#include "widgets/ColorLabelComboBox.h"
#include "widgets/ColorLabelMetaTypes.h"
#include "widgets/StringLengthValidator.h"

#include <QAbstractTableModel>
#include <QCoreApplication>
#include <QGridLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QTreeView>
#include <QVBoxLayout>

namespace kesp::ui::common {

namespace {

// The helpers here are not QObject members and have no tr() of their own, so the translation
// context is passed by hand. It has to match the context used in the translation files, or the
// source text is shown.
QString Tr(const char* text) { return QCoreApplication::translate("ColorLabelSettingsWidget", text); }

// In pixels. It sizes the editor inside a cell, not the row itself.
constexpr int kEditorHeight = 22;

/// The sixteen labels: number, name, colour.
class LabelItemModel : public QAbstractTableModel {
public:
    // The reset makes an attached view drop its rows and close its persistent editors, so the
    // caller has to open them again afterwards, as Populate does.
    void Bind(const std::weak_ptr<ColorLabelManager>& manager)
    {
        beginResetModel();
        m_manager = manager;
        endResetModel();
    }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override
    {
        const auto manager = m_manager.lock();
        return parent.isValid() || !manager ? 0 : static_cast<int>(manager->Labels().size());
    }
    int columnCount(const QModelIndex& = QModelIndex()) const override { return 3; }
    // ItemIsEditable is left out on purpose of no loss: openPersistentEditor does not look at that
    // flag, and the view starts no other editing.
    Qt::ItemFlags flags(const QModelIndex& index) const override
    {
        return index.isValid() ? Qt::ItemIsEnabled : Qt::NoItemFlags;
    }

    QVariant data(const QModelIndex& index, int role) const override
    {
        const ColorLabelPtr label = LabelAt(index);
        if (!label)
            return QVariant();
        switch (index.column()) {
        // Rows count from 0 and the shown numbers from 1, so row 0 reads "1:".
        case 0: return role == Qt::DisplayRole ? QStringLiteral("%1:").arg(index.row() + 1) : QVariant();
        case 1:
            if (role == Qt::DisplayRole || role == Qt::EditRole)
                return label->Name();
            if (role == Qt::TextAlignmentRole)
                return int(Qt::AlignLeft | Qt::AlignVCenter);
            return QVariant();
        // The colour is offered under EditRole only, so the cell paints nothing itself and the
        // ColorBlockWidget on top of it shows the colour.
        case 2: return role == Qt::EditRole ? QVariant(label->Color()) : QVariant();
        default: return QVariant();
        }
    }

    // Returns false, with no signal sent, when the value is unusable or equals the current one.
    // That equality test also ends the round trip when an editor reports back a value it was just
    // given.
    bool setData(const QModelIndex& index, const QVariant& value, int role) override
    {
        const ColorLabelPtr label = LabelAt(index);
        const auto manager = m_manager.lock();
        if (!label || !manager || role != Qt::EditRole)
            return false;
        if (index.column() == 1) {
            // Outer white space goes first, then each line break inside becomes a space, which
            // keeps a name on one line: "  Red\nTwo " is stored as "Red Two". A name that is blank
            // after this is refused and the old one stays.
            QString name = value.toString().trimmed();
            name.replace(QLatin1Char('\n'), QLatin1Char(' ')).replace(QLatin1Char('\r'), QLatin1Char(' '));
            if (name.isEmpty() || name == label->Name())
                return false;
            label->SetName(name);
        } else if (index.column() == 2) {
            const QColor color = value.value<QColor>();
            if (color == label->Color())
                return false;
            label->SetColor(color);
        } else {
            return false;
        }
        // Sent after the label has changed, because the view answers by reading the cell again to
        // refresh its editor.
        emit dataChanged(index, index);
        emit manager->IsDirty();
        return true;
    }

private:
    // Gives null for an invalid index, a vanished manager or a row past the end of the current
    // list. The list is read afresh on each call, so an index kept from a longer list is caught
    // here.
    ColorLabelPtr LabelAt(const QModelIndex& index) const
    {
        const auto manager = m_manager.lock();
        if (!index.isValid() || !manager || index.row() >= static_cast<int>(manager->Labels().size()))
            return nullptr;
        return manager->Labels()[static_cast<std::size_t>(index.row())];
    }

    std::weak_ptr<ColorLabelManager> m_manager;
};

/// The default label per object kind.
class LabelDefaultsItemModel : public QAbstractTableModel {
public:
    // Takes a snapshot of the kinds so that a row number can be used as a plain index; row order
    // is the iteration order of DefaultLabels(). Entries added to the manager later do not appear
    // until the next Bind.
    void Bind(const std::weak_ptr<ColorLabelManager>& manager)
    {
        beginResetModel();
        m_manager = manager;
        m_kinds.clear();
        if (const auto locked = manager.lock())
            for (const auto& entry : locked->DefaultLabels())
                m_kinds.push_back(entry.second);
        endResetModel();
    }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override
    {
        return parent.isValid() || m_manager.expired() ? 0 : static_cast<int>(m_kinds.size());
    }
    int columnCount(const QModelIndex& = QModelIndex()) const override { return 2; }
    Qt::ItemFlags flags(const QModelIndex& index) const override
    {
        return index.isValid() ? Qt::ItemIsEnabled : Qt::NoItemFlags;
    }

    QVariant data(const QModelIndex& index, int role) const override
    {
        const DefaultTypeLabelPtr kind = KindAt(index);
        if (!kind)
            return QVariant();
        if (index.column() == 0) {
            if (role == Qt::DisplayRole)
                return kind->Name() + QLatin1Char(':');
            if (role == Qt::TextAlignmentRole)
                return int(Qt::AlignRight | Qt::AlignVCenter);
        } else if (index.column() == 1 && role == Qt::EditRole) {
            // Wrapped as a weak pointer, the same type setData and the delegate unpack. A value of
            // another type would come out as an empty pointer.
            return QVariant::fromValue(ColorLabelWeakPtr(kind->Label()));
        }
        return QVariant();
    }

    bool setData(const QModelIndex& index, const QVariant& value, int role) override
    {
        const DefaultTypeLabelPtr kind = KindAt(index);
        const auto manager = m_manager.lock();
        if (!kind || !manager || role != Qt::EditRole || index.column() != 1)
            return false;
        const ColorLabelWeakPtr chosen = value.value<ColorLabelWeakPtr>();
        // Compares the label objects, not their names. Two empty pointers count as equal too, so
        // clearing a kind that has no label changes nothing.
        if (chosen.lock() == kind->Label())
            return false;
        kind->SetLabel(chosen);
        emit dataChanged(index, index);
        emit manager->IsDirty();
        return true;
    }

private:
    // Can return null even for a row in range, since the snapshot holds weak pointers and a kind
    // may have been destroyed since Bind. Callers test for that.
    DefaultTypeLabelPtr KindAt(const QModelIndex& index) const
    {
        if (!index.isValid() || m_manager.expired() || index.row() >= static_cast<int>(m_kinds.size()))
            return nullptr;
        return m_kinds[static_cast<std::size_t>(index.row())].lock();
    }

    std::weak_ptr<ColorLabelManager> m_manager;
    std::vector<std::weak_ptr<DefaultTypeLabel>> m_kinds;
};

/// What both delegates share: editors of the cell's width and a fixed height, centred on the
/// cell, and a commit as soon as an editor reports a change.
class ImmediateDelegate : public QStyledItemDelegate {
public:
    void updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option, const QModelIndex&) const override
    {
        QRect rect = option.rect;
        // QRect's bottom edge is inclusive, hence the minus 1. For a cell with top 10 and height
        // 30, the editor first spans 10 to 31, and centring on y 24 moves it to 14 to 35, which
        // leaves 4 pixels above and below.
        rect.setBottom(rect.top() + kEditorHeight - 1);
        rect.moveCenter(QPoint(rect.center().x(), option.rect.center().y()));
        editor->setGeometry(rect);
    }

protected:
    /// Hands the editor's value to the model at once, without the editor hearing of it again.
    void CommitNow(QWidget* editor) const
    {
        // commitData leads to setModelData, then dataChanged, then setEditorData on this same
        // editor. With its signals blocked, that refresh cannot start another commit. The former
        // state is put back rather than plain false, so an outer block survives.
        const bool blocked = editor->blockSignals(true);
        // The delegate's virtual methods are const while the signal is not, hence the cast.
        emit const_cast<ImmediateDelegate*>(this)->commitData(editor);
        editor->blockSignals(blocked);
    }
};

// The colour block commits through CommitNow on each change. The name field is not wired to it and
// relies on the base delegate's event filter, which commits on Enter or when focus leaves.
class LabelItemDelegate : public ImmediateDelegate {
public:
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        if (index.column() == 1) {
            auto* edit = new kivo::ElidedLineEdit(parent);
            edit->setFocusPolicy(Qt::StrongFocus);
            edit->setFixedWidth(150);
            edit->setMaximumWidth(150);
            auto* validator = new StringLengthValidator(edit->maxLength(), edit);
            QObject::connect(validator, &StringLengthValidator::ValidStateChanged, edit, [edit](bool valid) {
                // A style sheet does not re-evaluate its selectors when a dynamic property
                // changes, so the editor is unpolished and polished again to pick up the look for
                // the new state.
                edit->setProperty("valid", valid);
                edit->style()->unpolish(edit);
                edit->style()->polish(edit);
            });
            edit->setValidator(validator);
            return edit;
        }
        if (index.column() == 2) {
            auto* block = new kivo::ColorBlockWidget(parent);
            block->setFocusPolicy(Qt::StrongFocus);
            block->setMaximumWidth(60);
            // The lambda keeps a pointer to the delegate, so the delegate must outlive its
            // editors; the page's destructor sees to that. Using the block as context ends the
            // connection with the block.
            QObject::connect(block, &kivo::ColorBlockWidget::ColorWasChanged, block,
                             [this, block] { CommitNow(block); });
            return block;
        }
        return QStyledItemDelegate::createEditor(parent, option, index);
    }

    // The colour needs its own path in both directions; the name goes through the base class,
    // which reads and writes the editor's user property.
    void setEditorData(QWidget* editor, const QModelIndex& index) const override
    {
        if (auto* block = qobject_cast<kivo::ColorBlockWidget*>(editor))
            block->SetColor(index.data(Qt::EditRole).value<QColor>());
        else
            QStyledItemDelegate::setEditorData(editor, index);
    }

    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override
    {
        if (auto* block = qobject_cast<kivo::ColorBlockWidget*>(editor))
            model->setData(index, block->Color(), Qt::EditRole);
        else
            QStyledItemDelegate::setModelData(editor, model, index);
    }
};

class LabelDefaultsDelegate : public ImmediateDelegate {
public:
    // Must be called before the editors are opened, because createEditor hands the manager to each
    // combo box and existing boxes are not updated.
    void SetManager(const std::weak_ptr<ColorLabelManager>& manager) { m_manager = manager; }

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        if (index.column() != 1)
            return QStyledItemDelegate::createEditor(parent, option, index);
        auto* box = new ColorLabelComboBox(parent);
        box->setContextMenuPolicy(Qt::NoContextMenu);
        box->setFocusPolicy(Qt::StrongFocus);
        box->SetColorLabelManager(m_manager);
        QObject::connect(box, &ColorLabelComboBox::ColorLabelWasChanged, box, [this, box] { CommitNow(box); });
        return box;
    }

    void setEditorData(QWidget* editor, const QModelIndex& index) const override
    {
        auto* box = qobject_cast<ColorLabelComboBox*>(editor);
        if (!box)
            return QStyledItemDelegate::setEditorData(editor, index);
        const ColorLabelPtr label = index.data(Qt::EditRole).value<ColorLabelWeakPtr>().lock();
        if (!label) {
            // Without the blocker, falling back to the first entry could be reported as a choice
            // by the user and be written into the model.
            const QSignalBlocker blocker(box);
            box->setCurrentIndex(0);
        } else if (box->CurrentColorLabel() != label) {
            box->SetCurrentColorLabel(label);
        }
    }

    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override
    {
        if (auto* box = qobject_cast<ColorLabelComboBox*>(editor))
            model->setData(index, QVariant::fromValue(ColorLabelWeakPtr(box->CurrentColorLabel())), Qt::EditRole);
        else
            QStyledItemDelegate::setModelData(editor, model, index);
    }

private:
    std::weak_ptr<ColorLabelManager> m_manager;
};

// Fills the group with a heading and a tree set up as a flat table: no focus, selection, expanding
// or edit triggers, so that input goes to the editors in the cells. The group owns what is
// created; the returned pointer is for attaching a model and delegate.
QTreeView* LabelTree(QGroupBox* group, const char* layoutName, const char* headingName, const QString& heading,
                     const char* treeName, const char* style)
{
    auto* layout = new QVBoxLayout(group);
    layout->setObjectName(QString::fromLatin1(layoutName));
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* label = new QLabel(heading, group);
    label->setObjectName(QString::fromLatin1(headingName));
    label->setProperty("heading", true);
    layout->addWidget(label);
    auto* tree = new QTreeView(group);
    tree->setObjectName(QString::fromLatin1(treeName));
    tree->setProperty("special-style", QString::fromLatin1(style));
    tree->setFocusPolicy(Qt::NoFocus);
    tree->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tree->setSelectionMode(QAbstractItemView::NoSelection);
    tree->setTextElideMode(Qt::ElideMiddle);
    tree->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    tree->setRootIsDecorated(false);
    // Lets the tree measure one row and use that height for the others, which holds only while the
    // rows stay equally tall.
    tree->setUniformRowHeights(true);
    tree->setItemsExpandable(false);
    tree->setHeaderHidden(true);
    tree->setExpandsOnDoubleClick(false);
    for (const char* border : {"border-top", "border-bottom", "border-left", "border-right"})
        tree->setProperty(border, false);
    layout->addWidget(tree);
    return tree;
}

} // namespace

// Models and delegates are plain members here, and the views do not take ownership of them. They
// have to stay alive as long as the trees do.
struct ColorLabelSettingsWidget::Private {
    QTreeView* defaultsTree = nullptr;
    QTreeView* labelsTree = nullptr;
    LabelItemModel labels;
    LabelItemDelegate labelsDelegate;
    LabelDefaultsItemModel defaults;
    LabelDefaultsDelegate defaultsDelegate;
    std::weak_ptr<ColorLabelManager> manager;

    void SetupUi(QWidget* page)
    {
        page->setObjectName(QStringLiteral("ColorLabelSettingsWidget"));
        page->resize(580, 516);
        page->setProperty("fill-background", QStringLiteral("panel"));
        auto* grid = new QGridLayout(page);
        grid->setObjectName(QStringLiteral("gridLayout"));
        grid->setSpacing(10);
        grid->setContentsMargins(10, 10, 10, 10);
        // Extra width goes to the defaults column; the labels column has no stretch.
        grid->setColumnStretch(0, 1);
        auto* defaultsGroup = new QGroupBox(page);
        defaultsGroup->setObjectName(QStringLiteral("groupBoxDefaults"));
        defaultsTree = LabelTree(defaultsGroup, "verticalLayout", "labelCacheMedia", Tr("Defaults"), "treeViewDefaults",
                                 "label-defaults");
        grid->addWidget(defaultsGroup, 0, 0);
        auto* labelsGroup = new QGroupBox(page);
        labelsGroup->setObjectName(QStringLiteral("groupBoxLabels"));
        labelsTree =
            LabelTree(labelsGroup, "verticalLayout_2", "labelCacheMedia_2", Tr("Labels"), "treeViewLabels", "labels");
        labelsTree->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
        labelsTree->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        labelsTree->setAutoScroll(false);
        // Removes the style's lower limit on section width, so the narrow number column can shrink
        // to its contents.
        labelsTree->header()->setMinimumSectionSize(0);
        grid->addWidget(labelsGroup, 0, 1);
    }
};

ColorLabelSettingsWidget::ColorLabelSettingsWidget(const std::shared_ptr<ColorLabelManager>& manager, QWidget* parent)
    : OptionsSettingsWidget(parent)
    , d(std::make_unique<Private>())
{
    // Done before the models are attached, as their cells carry label pointers inside QVariant.
    RegisterColorLabelMetaTypes();
    d->manager = manager;
    d->SetupUi(this);
    LinkLabelsToCheckBoxes(this);
    d->labelsTree->setModel(&d->labels);
    d->labelsTree->setItemDelegate(&d->labelsDelegate);
    d->defaultsTree->setModel(&d->defaults);
    d->defaultsTree->setItemDelegate(&d->defaultsDelegate);
    // Loaded before Populate so that the rows show the stored tables. The result is not used: if
    // nothing was loaded, the page shows what the manager already holds.
    if (manager)
        manager->LoadLabels();
    Populate();
}

// The private struct is destroyed before the QWidget base deletes its children, so trees left to
// the base would outlive their models and delegates.
ColorLabelSettingsWidget::~ColorLabelSettingsWidget()
{
    // The trees and their editors go before the models and delegates they use.
    delete d->labelsTree;
    delete d->defaultsTree;
    // Uncommitted edits are dropped: the stored tables come back, or the built-in ones when
    // nothing was ever stored.
    if (const auto manager = d->manager.lock())
        if (!manager->LoadLabels())
            manager->ResetDefaults();
}

// Safe to repeat, since each Bind closes the earlier editors. Within a tree the order matters:
// bind, then open editors, then size the columns, so that the widths can take the editors into
// account.
void ColorLabelSettingsWidget::Populate()
{
    d->labels.Bind(d->manager);
    for (int row = 0; row < d->labels.rowCount(); ++row)
        for (int column = 1; column < d->labels.columnCount(); ++column)
            d->labelsTree->openPersistentEditor(d->labels.index(row, column));
    d->labelsTree->header()->resizeSections(QHeaderView::ResizeToContents);
    d->defaults.Bind(d->manager);
    d->defaultsDelegate.SetManager(d->manager);
    for (int row = 0; row < d->defaults.rowCount(); ++row)
        d->defaultsTree->openPersistentEditor(d->defaults.index(row, 1));
    d->defaultsTree->header()->resizeSections(QHeaderView::ResizeToContents);
}

// The edits are already in the manager; saving them is what lets them survive the reload in the
// destructor.
void ColorLabelSettingsWidget::Commit()
{
    if (const auto manager = d->manager.lock())
        manager->SaveLabels();
}

// Takes effect without waiting for Commit: the built-in tables are stored right away, so closing
// the page afterwards does not bring the former ones back. Populate then rebuilds both trees from
// the reset manager.
void ColorLabelSettingsWidget::RestoreDefaults()
{
    const auto manager = d->manager.lock();
    if (!manager)
        return;
    manager->ResetDefaults();
    manager->SaveLabels();
    Populate();
}

} // namespace kesp::ui::common
