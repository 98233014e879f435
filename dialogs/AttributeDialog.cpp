/*
 * Builds the form that the paste and remove dialogs share and keeps its action button in step with
 * the check boxes. The constructor lays out the widgets and gives the model an empty root; a
 * subclass hangs its rows below that root, and FinishTree then flattens them into one list, resets
 * the model and puts the proxy between model and view. After that, a check state change in the
 * model leads to UpdateActionButton, which scans the flat list. ForEachCheckedRowInOneStep walks
 * the same list and not the view, so what the proxy hides is still acted on.
 */
#include "dialogs/AttributeDialog.h"

#include "common/CommandTransaction.h"
#include "common/rows/PropertyTreeItemModel.h"
#include "common/rows/TreeItem.h"
#include "dialogs/AttributeRows.h"
#include "dialogs/EditingDialogFooter.h"
#include "dialogs/FilterDuplicatesProxyModel.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QSpacerItem>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>

namespace kesp::ui::common {

namespace {

// With a parent the layout installs itself on that widget. Without one it belongs to nobody until
// the caller adds it to another layout, as the constructor does with "verticalLayout_4".
QVBoxLayout* Column(const char* name, QWidget* parent = nullptr)
{
    auto* layout = parent ? new QVBoxLayout(parent) : new QVBoxLayout;
    layout->setObjectName(QString::fromLatin1(name));
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);
    return layout;
}

/// `row` and everything below it, depth-first in child order (a stack: no recursion on the depth).
void AddPreOrder(const std::shared_ptr<TreeItem>& row, std::vector<std::shared_ptr<TreeItem>>& rows)
{
    std::vector<std::shared_ptr<TreeItem>> pending{row};
    while (!pending.empty()) {
        std::shared_ptr<TreeItem> next = std::move(pending.back());
        pending.pop_back();
        const auto& children = next->Children();
        // Children are pushed in reverse so that the first one lies on top and is popped next. For
        // a group G with rows a and b, G is popped, b and a are pushed, and the result reads G, a,
        // b.
        pending.insert(pending.end(), children.rbegin(), children.rend());
        // Moved out last, because the children above are reached through `next`.
        rows.push_back(std::move(next));
    }
}

} // namespace

struct AttributeDialog::Private {
    PropertyTreeItemModel model;
    // Declared after the model, so it is destroyed first, while its source model still exists.
    FilterDuplicatesProxyModel proxy;
    std::shared_ptr<TreeItem> root = TreeItem::CreateRoot();
    std::vector<std::shared_ptr<TreeItem>> rows;
    QTreeView* tree = nullptr;
    QToolButton* action = nullptr;
    QCheckBox* pasteSource = nullptr;
};

AttributeDialog::AttributeDialog(const QString& title, QWidget* parent, Form form, const QString& instruction,
                                 const QString& actionText)
    : KespDialog(title, parent, Resizable)
    , d(std::make_unique<Private>())
{
    const bool paste = form == Form::Paste;
    QWidget* content = ContentWidget();
    content->setObjectName(paste ? QStringLiteral("PasteAttributesDialog") : QStringLiteral("RemoveAttributesDialog"));
    const int side = paste ? 400 : 350;
    // The starting size is also the minimum, so the user can only enlarge the dialog.
    content->resize(side, side);
    content->setMinimumSize(side, side);
    content->setProperty("fill-background", QStringLiteral("panel"));
    QVBoxLayout* outer = Column("verticalLayout_3", content);
    auto* main = new QWidget(content);
    main->setObjectName(QStringLiteral("widgetMain"));
    auto* grid = new QGridLayout(main);
    grid->setObjectName(QStringLiteral("gridLayout"));
    auto* label = new QLabel(instruction, main);
    label->setObjectName(QStringLiteral("label"));
    // Plain text keeps markup characters in the paste instruction literal; the remove form leaves
    // the label to detect the format itself.
    if (paste)
        label->setTextFormat(Qt::PlainText);
    grid->addWidget(label, 0, 0);
    if (paste)
        grid->addItem(new QSpacerItem(20, 5, QSizePolicy::Minimum, QSizePolicy::Fixed), 1, 0);
    QVBoxLayout* treeColumn = Column("verticalLayout_4");
    auto* group = new QGroupBox(main);
    group->setObjectName(QStringLiteral("groupBoxPreset"));
    group->setProperty("special-style", QStringLiteral("no-bottom-border"));
    QVBoxLayout* groupLayout = Column("verticalLayout", group);
    auto* heading = new QLabel(tr("Attributes"), group);
    heading->setObjectName(QStringLiteral("labelPreset"));
    heading->setProperty("heading", true);
    groupLayout->addWidget(heading);
    auto* preset = new QWidget(group);
    preset->setObjectName(QStringLiteral("widgetPreset"));
    Column("verticalLayout_2", preset);
    groupLayout->addWidget(preset);
    treeColumn->addWidget(group);
    d->tree = new QTreeView(main);
    d->tree->setObjectName(QStringLiteral("treeViewProperties"));
    d->tree->setEditTriggers(QAbstractItemView::NoEditTriggers);
    d->tree->setTextElideMode(Qt::ElideMiddle);
    d->tree->setHeaderHidden(true);
    d->tree->setProperty("show-focus-rect", false);
    treeColumn->addWidget(d->tree);
    // In the paste form the spacer holds row 1, so the tree goes to row 2 and the check box to row
    // 3. In the remove form the tree follows the label directly in row 1.
    grid->addLayout(treeColumn, paste ? 2 : 1, 0, 1, 2);
    if (paste) {
        auto* boxRow = new QWidget(main);
        boxRow->setObjectName(QStringLiteral("widget"));
        auto* boxLayout = new QHBoxLayout(boxRow);
        boxLayout->setObjectName(QStringLiteral("horizontalLayout_2"));
        boxLayout->setSpacing(0);
        boxLayout->setContentsMargins(0, 0, 0, 0);
        d->pasteSource = new QCheckBox(boxRow);
        d->pasteSource->setObjectName(QStringLiteral("checkBoxPasteSource"));
        boxLayout->addWidget(d->pasteSource);
        grid->addWidget(boxRow, 3, 0);
    }
    outer->addWidget(main);
    EditingDialogFooter footer(content, paste ? "toolButtonPaste" : "toolButtonRemove", actionText, tr("Cancel"), 6);
    footer.layout->setObjectName(QStringLiteral("horizontalLayout_3"));
    outer->addWidget(footer.widget);
    d->action = footer.action;

    d->model.SetRootItem(d->root);
    connect(&d->model, &QAbstractItemModel::dataChanged, this,
            [this](const QModelIndex&, const QModelIndex&, const QVector<int>& roles) {
                // A change has to name the check state role to count; changes to other roles, such
                // as texts, do not cause a scan of the rows.
                if (roles.contains(Qt::CheckStateRole))
                    UpdateActionButton();
            });
    connect(d->action, &QToolButton::clicked, this, &QDialog::accept);
    connect(footer.cancel, &QToolButton::clicked, this, &AttributeDialog::reject);
    SetDefaultButton(d->action);
}

// `d` is destroyed before the base class deletes the child widgets, so the tree view outlives the
// proxy it displays.
AttributeDialog::~AttributeDialog()
{
    // The view lets go of the proxy before the record (which owns it) goes.
    d->tree->setModel(nullptr);
}

QTreeView* AttributeDialog::TreeView() const { return d->tree; }

QToolButton* AttributeDialog::ActionButton() const { return d->action; }

PropertyTreeItemModel* AttributeDialog::ItemModel() const { return &d->model; }

const std::vector<std::shared_ptr<TreeItem>>& AttributeDialog::Rows() const { return d->rows; }

const std::shared_ptr<TreeItem>& AttributeDialog::Root() const { return d->root; }

QCheckBox* AttributeDialog::PasteSourceBox() const { return d->pasteSource; }

// Uses the append form without a flag, so the group keeps the enabled and check state it was
// created with.
std::shared_ptr<TreeItem> AttributeDialog::AddGroup(const QString& title, int dataType)
{
    auto group = TreeItem::CreateGroupItem(title, dataType, AttributeRows::RowFlags);
    AttributeRows::AppendAttributeRow(d->root, group);
    return group;
}

// Call this after the last row is added. The flat list is a snapshot: a row appended later is
// absent from Rows(), from the button's scan and from the action. Calling it again rebuilds the
// list from the root.
void AttributeDialog::FinishTree()
{
    d->rows.clear();
    for (const std::shared_ptr<TreeItem>& group : d->root->Children())
        AddPreOrder(group, d->rows);
    // The rows were added while the model showed the empty root: show them now.
    d->model.SetRootItem(d->root);
    d->proxy.setSourceModel(&d->model);
    d->tree->setModel(&d->proxy);
    // Expanding has to follow setModel, because the view keeps its expansion state for the model
    // it currently shows.
    d->tree->expandAll();
    UpdateActionButton();
}

void AttributeDialog::UpdateActionButton()
{
    bool any = false;
    for (const std::shared_ptr<TreeItem>& row : d->rows) {
        // A row directly under the root is a group and does not count. With a checked group whose
        // only child is unchecked, the button stays disabled.
        if (row->Parent() == d->root)
            continue;
        if (row->IsEnabled() && row->CheckState() == Qt::Checked) {
            any = true;
            break;
        }
    }
    d->action->setEnabled(any);
}

// Goes by the check state alone and does not ask whether a row is enabled. `act` must not lead to
// FinishTree, which clears the list being walked here.
void AttributeDialog::ForEachCheckedRowInOneStep(const std::shared_ptr<CommonModel>& model, const QString& text,
                                                 const std::function<void(const TreeItem& row)>& act)
{
    try {
        // Declared inside the try block, so unwinding closes the transaction before the handler
        // opens its message box.
        CommandTransaction transaction(model, text);
        for (const std::shared_ptr<TreeItem>& row : d->rows) {
            if (row->CheckState() == Qt::Checked)
                act(*row);
        }
    } catch (const std::exception& error) {
        // The closed transaction keeps what was done before the failure as one undo step.
        QMessageBox::warning(parentWidget(), windowTitle(), QString::fromUtf8(error.what()));
    }
}

} // namespace kesp::ui::common
