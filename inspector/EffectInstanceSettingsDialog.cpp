/*
 * Shows one effect's controls as rows of a property tree and edits the effect in place. The
 * constructor builds the widgets; SetEffectInstance then builds the rows and gives the tree its
 * model and delegate, so it has to run before there is anything to show. The delegate reads and
 * stores values through ReadValue and WriteValue, which go straight to the effect's
 * PropertyManager. Both an edit and a reset end in NotifyChange, which tells the CommonModel, if
 * it still exists, which property changed.
 */
#include "inspector/EffectInstanceSettingsDialog.h"

#include "common/CommonModel.h"
#include "common/DataType.h"
#include "common/DataUtilities.h"
#include "common/PropertyChangeMsg.h"
#include "common/rows/EditorDescriptors.h"
#include "common/rows/PropertyTreeItemModel.h"
#include "common/rows/TreeItem.h"
#include "engines/kivo/Scale3DLinkedEditor.h"
#include "engines/ledra/effects/EffectInstance.h"
#include "engines/ledra/properties/PropertyManager.h"
#include "inspector/PluginUITreeBuilder.h"
#include "inspector/PropertyTree.h"
#include "inspector/PropertyTreeFilterProxyModel.h"
#include "inspector/PropertyTreeItemDelegate.h"
#include "widgets/KespDialogTitleBar.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QSpacerItem>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace kesp::ui::common {

namespace {

// Looks texts up under the bare class name. The class's own tr() would use the namespace-qualified
// name as context and miss translations filed under this one.
QString Tr(const char* text) { return QCoreApplication::translate("EffectInstanceSettingsDialog", text); }

constexpr int kControlsDataType = 2000;
constexpr int kControlsFlags = 0x1000 | 0x2 | 0x1;
constexpr int kParkedEditors = 50;

QToolButton* FooterButton(const char* name, const QString& text, QWidget* parent)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setCheckable(false);
    button->setChecked(false);
    button->setToolButtonStyle(Qt::ToolButtonTextOnly);
    button->setProperty("icon-image", QString());
    button->setProperty("special-style", QStringLiteral("bloated"));
    button->setText(text);
    return button;
}

} // namespace

// The ui pointers are plain because Qt's parent and layout ownership frees the widgets. The effect
// is held strongly, so it lives at least as long as the dialog's state; the CommonModel is held
// weakly, so an open dialog does not keep it alive. The QPointers turn null by themselves when
// their object is deleted.
struct EffectInstanceSettingsDialog::Private {
    struct {
        QVBoxLayout* verticalLayout_2 = nullptr;
        QWidget* widget = nullptr;
        QVBoxLayout* verticalLayout = nullptr;
        PropertyTree* treeView = nullptr;
        QWidget* widgetFooter = nullptr;
        QHBoxLayout* horizontalLayout = nullptr;
        QSpacerItem* spacer = nullptr;
        QToolButton* toolButtonReset = nullptr;
        QToolButton* toolButtonOK = nullptr;
    } ui;
    std::shared_ptr<TreeItem> root;
    QPointer<PropertyTreeItemModel> model;
    std::shared_ptr<ledra::EffectInstance> effect;
    std::weak_ptr<CommonModel> notifyModel;
    QPointer<PropertyTreeItemDelegate> delegate;
};

EffectInstanceSettingsDialog::EffectInstanceSettingsDialog(const std::shared_ptr<CommonModel>& notifyModel,
                                                           QWidget* parent)
    : KespDialog(Tr("Settings"), parent, Resizable)
    , d(std::make_unique<Private>())
{
    QWidget* content = ContentWidget();
    if (content->objectName().isEmpty())
        content->setObjectName(QStringLiteral("EffectInstanceSettingsDialog"));
    content->resize(406, 362);
    content->setProperty("fill-background", QStringLiteral("panel"));
    auto& ui = d->ui;
    ui.verticalLayout_2 = new QVBoxLayout(content);
    ui.verticalLayout_2->setObjectName(QStringLiteral("verticalLayout_2"));
    ui.verticalLayout_2->setSpacing(0);
    ui.verticalLayout_2->setContentsMargins(0, 0, 0, 0);

    ui.widget = new QWidget(content);
    ui.widget->setObjectName(QStringLiteral("widget"));
    ui.verticalLayout = new QVBoxLayout(ui.widget);
    ui.verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
    ui.verticalLayout->setSpacing(6);
    ui.verticalLayout->setContentsMargins(12, 12, 12, 12);
    ui.treeView = new PropertyTree(ui.widget);
    ui.treeView->setObjectName(QStringLiteral("treeView"));
    ui.treeView->setRootIsDecorated(false);
    ui.treeView->setProperty("item-bottom-border", true);
    ui.treeView->header()->setVisible(false);
    ui.verticalLayout->addWidget(ui.treeView);
    ui.verticalLayout_2->addWidget(ui.widget);

    ui.widgetFooter = new QWidget(content);
    ui.widgetFooter->setObjectName(QStringLiteral("widgetFooter"));
    ui.widgetFooter->setProperty("fill-important", true);
    ui.horizontalLayout = new QHBoxLayout(ui.widgetFooter);
    ui.horizontalLayout->setObjectName(QStringLiteral("horizontalLayout"));
    ui.horizontalLayout->setSpacing(6);
    ui.horizontalLayout->setContentsMargins(12, 12, 12, 12);
    ui.spacer = new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum);
    ui.horizontalLayout->addItem(ui.spacer);
    ui.toolButtonReset = FooterButton("toolButtonReset", Tr("Reset"), ui.widgetFooter);
    ui.toolButtonOK = FooterButton("toolButtonOK", Tr("OK"), ui.widgetFooter);
    ui.horizontalLayout->addWidget(ui.toolButtonReset);
    ui.horizontalLayout->addWidget(ui.toolButtonOK);
    ui.verticalLayout_2->addWidget(ui.widgetFooter);

    setObjectName(content->objectName());
    d->notifyModel = notifyModel;
    // Qt deletes the dialog once it is closed, so create it with new and, after exec(), read
    // results from the effect, not from the dialog.
    setAttribute(Qt::WA_DeleteOnClose);
    resize(450, 400);
    // OK has nothing to commit: edits are already in the effect, and closing the dialog another
    // way does not take them back.
    connect(ui.toolButtonOK, &QToolButton::clicked, this, &QDialog::accept);
    connect(ui.toolButtonReset, &QToolButton::clicked, this, &EffectInstanceSettingsDialog::ResetToDefaults);
}

EffectInstanceSettingsDialog::~EffectInstanceSettingsDialog() = default;

PropertyTree* EffectInstanceSettingsDialog::Tree() const { return d->ui.treeView; }
// Null until SetEffectInstance has run, as are Model() and RootItem().
PropertyTreeItemDelegate* EffectInstanceSettingsDialog::Delegate() const { return d->delegate; }
PropertyTreeItemModel* EffectInstanceSettingsDialog::Model() const { return d->model; }
std::shared_ptr<TreeItem> EffectInstanceSettingsDialog::RootItem() const { return d->root; }

// May be called again for another effect: the root and the delegate are replaced, the model object
// is kept and given the new root. A null effect is accepted and leaves the tree without control
// rows.
void EffectInstanceSettingsDialog::SetEffectInstance(const std::shared_ptr<ledra::EffectInstance>& effect,
                                                     bool withControlsGroup)
{
    d->root = TreeItem::CreateRoot();
    d->effect = effect;
    // The name is put into the translated pattern, so a translation can place it freely: an effect
    // named "Blur" gives "Blur Settings" in English. The title bar's label is set separately
    // below.
    const QString title = Tr("%1 Settings").arg(effect ? QString::fromStdWString(effect->Name()) : QString());
    setWindowTitle(title);
    if (KespDialogTitleBar* bar = TitleBar())
        if (QLabel* label = bar->TitleLabel())
            label->setText(title);

    // Control rows are attached here: to the root itself, or to the "Controls" row when that was
    // asked for.
    std::shared_ptr<TreeItem> parent = d->root;
    if (withControlsGroup) {
        const std::shared_ptr<TreeItem> controls =
            TreeItem::CreateObjectItem(d->root->ID(), Tr("Controls"), kControlsDataType, kControlsFlags);
        d->root->AppendChild(controls);
        parent = controls;
    }
    if (effect)
        PluginUITreeBuilder::BuildItems(parent, effect, effect->ID(), effect->UI(),
                                        PluginUITreeBuilder::ModeSettingsDialog);

    PropertyTree* tree = d->ui.treeView;
    // The delegate is the dialog's child, made after the tree, so the tree and its editors go
    // first when the dialog closes.
    if (d->delegate) {
        // A view does not own its delegate, so the old one is detached before it is deleted;
        // deleteLater leaves the deletion to the event loop.
        tree->setItemDelegate(nullptr);
        d->delegate->deleteLater();
    }
    // The two callbacks join the row editors to the effect: the first supplies the value for a
    // key, the second stores an edited one.
    d->delegate = new PropertyTreeItemDelegate(
        tree, this,
        [this](const std::shared_ptr<TreeItem>& row, const std::string& key) { return ReadValue(row, key); },
        [this](const std::shared_ptr<TreeItem>& row, const boost::any& value, const std::string& key) {
            WriteValue(row, value, key);
        },
        kParkedEditors);

    if (!d->model)
        d->model = new PropertyTreeItemModel(this);
    d->model->SetRootItem(d->root);

    tree->SetSourceModel(d->model);
    tree->SetOptions(PropertyTree::OptionPersistentEditors);
    tree->setUniformRowHeights(false);
    tree->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    tree->header()->setResizeContentsPrecision(-1);
    tree->setItemDelegate(d->delegate);

    d->root->UpdateGroupState(true, d->root, nullptr);
    // Once the event loop runs: every row expanded and every editor open, including those of the
    // top-level rows, which no expansion reaches.
    QTimer::singleShot(0, tree, [tree] {
        // The tree is also the timer's context object, so if it is destroyed before the timer
        // fires, Qt drops the call and the captured pointer is not used.
        tree->expandAll();
        tree->OpenAllRowEditors();
    });
}

// An empty any means there is no value to show: no effect is set, or the effect lacks the
// property. The check also matters because StaticValue is asked for the key further down.
boost::any EffectInstanceSettingsDialog::ReadValue(const std::shared_ptr<TreeItem>& row, const std::string& key) const
{
    if (!d->effect || !d->effect->Properties()->HasProperty(key))
        return boost::any();
    const ledra::PropertyManager& properties = *d->effect->Properties();
    // A linked scale shows its link state beside the value.
    const auto* linkedEditor = row ? boost::any_cast<kivo::Scale3DLinkedEditor>(&row->Editor()) : nullptr;
    // The pointer forms of any_cast and get return null on a type mismatch instead of throwing. A
    // linked editor whose property does not hold a Scale3D therefore falls through to the plain
    // conversion at the end.
    const auto* scale = boost::get<ledra::Scale3D>(&properties.StaticValue(key));
    if (linkedEditor && scale) {
        Scale3DLinked linked;
        linked.scale = *scale;
        // The link state is a separate bool property, named by the editor's LinkKey(). If it is
        // missing or not a bool, the scale shows as unlinked.
        const auto* link = properties.HasProperty(linkedEditor->LinkKey())
            ? boost::get<bool>(&properties.StaticValue(linkedEditor->LinkKey()))
            : nullptr;
        linked.linked = link && *link;
        return linked;
    }
    return DataUtilities::ValueToAny(properties.StaticValue(key));
}

// Mirrors ReadValue: a Scale3DLinked is split again into the scale, stored under the row's key,
// and the link flag, stored under the editor's LinkKey(). The type of the value picks the branch,
// not the row's editor. A key the effect does not have is ignored.
void EffectInstanceSettingsDialog::WriteValue(const std::shared_ptr<TreeItem>& row, const boost::any& value,
                                              const std::string& key)
{
    if (!d->effect || !d->effect->Properties()->HasProperty(key))
        return;
    ledra::PropertyManager& properties = *d->effect->Properties();
    if (const auto* linked = boost::any_cast<Scale3DLinked>(&value)) {
        properties.SetStaticValue(key, ledra::PropertyValue(linked->scale));
        const auto* linkedEditor = row ? boost::any_cast<kivo::Scale3DLinkedEditor>(&row->Editor()) : nullptr;
        if (linkedEditor && properties.HasProperty(linkedEditor->LinkKey()))
            properties.SetStaticValue(linkedEditor->LinkKey(), ledra::PropertyValue(linked->linked));
    } else {
        properties.SetStaticValue(key, DataUtilities::AnyToValue(value));
    }
    // Comes after the values are stored, so whoever reacts to the change reads the new ones. A
    // linked scale is reported once, under the row's own key.
    d->effect->PropertyChanged(key, false);
    NotifyChange(key);
}

// Callers must have checked that an effect is set, since its ID is read here. If the CommonModel
// is gone, the change goes unreported but stays in the effect.
void EffectInstanceSettingsDialog::NotifyChange(const std::string& key)
{
    const std::shared_ptr<CommonModel> model = d->notifyModel.lock();
    if (!model)
        return;
    PropertyChangeMsg message;
    message.type = TypeVisualEffect;
    message.object = d->effect;
    message.id = d->effect->ID();
    message.property = key;
    model->Notify(message);
}

// Before SetEffectInstance there is no root, and Reset does nothing.
void EffectInstanceSettingsDialog::ResetToDefaults()
{
    if (!d->root)
        return;
    ResetRows(d->root);
}

// Walks the rows depth first, each row before its children. A row that is not reset itself, such
// as the root, a group or a filtered-out row, still has its children visited.
void EffectInstanceSettingsDialog::ResetRows(const std::shared_ptr<TreeItem>& row)
{
    PropertyTree* tree = d->ui.treeView;
    if (row != d->root && d->model && d->effect) {
        const QModelIndex source = d->model->IndexFromItem(row);
        const QModelIndex shown = tree->FilterProxyModel()->mapFromSource(source);
        const std::string& key = row->PropertyKey();
        const ledra::PropertyManagerPtr& properties = d->effect->Properties();
        // A row the filter hides maps to an invalid index and so keeps its value. Rows without a
        // key, or with one the effect does not know, have no default to return to.
        if (shown.isValid() && shown != tree->rootIndex() && !key.empty() && properties->HasProperty(key)) {
            properties->SetStaticValue(key, properties->DefaultValue(key));
            // The default was written directly to the properties, not through the row's editor, so
            // the tree has to be told to refresh the row.
            tree->UpdateItem(row);
            NotifyChange(key);
        }
    }
    // The loop runs over its own vector of shared pointers, so the rows stay alive and the
    // iteration stays valid even if a listener reached by NotifyChange alters the tree.
    const std::vector<std::shared_ptr<TreeItem>> children = row->Children();
    for (const std::shared_ptr<TreeItem>& child : children)
        ResetRows(child);
}

} // namespace kesp::ui::common
