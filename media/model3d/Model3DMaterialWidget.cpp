/*
 * Builds one row with a checkable tool button and an in-place name field, and turns what the user
 * does there into signals. The signals carry no data: a receiver reads the new name or toggle
 * state back through the accessors. The button and its action share one checked state, because the
 * action is the button's default action. The widget writes nothing to the tree item it holds; it
 * just hands the item out again through Item().
 */
#include "media/model3d/Model3DMaterialWidget.h"

#include "common/rows/TreeItem.h"
#include "engines/kivo/InLineEdit.h"

#include <QAction>
#include <QHBoxLayout>
#include <QPointer>
#include <QRegularExpressionValidator>
#include <QToolButton>

namespace kesp::ui::common {

struct Model3DMaterialWidget::Private {
    std::shared_ptr<TreeItem> item;
    // The button, the field and the action belong to their Qt parents; these pointers don't own
    // them.
    QToolButton* overrideButton = nullptr;
    kivo::InLineEdit* nameEdit = nullptr;
    // Turns null by itself if the action is deleted, so OverrideAction() never hands out a
    // dangling pointer.
    QPointer<QAction> overrideAction;
};

Model3DMaterialWidget::Model3DMaterialWidget(const std::shared_ptr<TreeItem>& item, QWidget* parent)
    : QWidget(parent)
    , d(std::make_unique<Private>())
{
    d->item = item;
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("Model3DMaterialWidget"));
    resize(364, 25);
    auto* holder = new QWidget(this);
    holder->setObjectName(QStringLiteral("horizontalLayoutWidget"));
    // The holder is placed by hand: 361 by 22 pixels in an initial 364 by 25 leaves 3 pixels free
    // at the right and at the bottom.
    holder->setGeometry(0, 0, 361, 22);
    auto* layout = new QHBoxLayout(holder);
    layout->setObjectName(QStringLiteral("horizontalLayout"));
    layout->setSpacing(2);
    layout->setContentsMargins(0, 0, 0, 0);
    d->overrideButton = new QToolButton(holder);
    d->overrideButton->setObjectName(QStringLiteral("overrideMaterialToolButton"));
    d->overrideButton->setCheckable(true);
    d->overrideButton->setArrowType(Qt::LeftArrow);
    d->overrideButton->setProperty("icon-image", QStringLiteral("material-toggle"));
    d->overrideButton->setProperty("no-background", true);
    d->overrideButton->setProperty("icon-only", true);
    layout->addWidget(d->overrideButton);
    d->nameEdit = new kivo::InLineEdit(QString(), holder);
    d->nameEdit->setObjectName(QStringLiteral("nameEdit"));
    d->nameEdit->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    layout->addWidget(d->nameEdit);

    // Names reach projects that are opened on systems whose file names refuse these characters.
    d->nameEdit->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("^[^/:*?\"<>\\\\|]*$")), d->nameEdit));
    // QLineEdit holds this signal back while its validator rejects the text. The pattern ends in
    // `*`, so an empty name still passes it, and the test for that is in SlotNameChanged().
    connect(d->nameEdit, &QLineEdit::editingFinished, this, &Model3DMaterialWidget::SlotNameChanged);

    d->overrideAction = new QAction(QStringLiteral("Override Material"), this);
    d->overrideAction->setEnabled(true);
    d->overrideAction->setCheckable(true);
    d->overrideAction->setToolTip(QStringLiteral("Override Material in the timeline"));
    // The button takes its text, tool tip and checked state from the action from here on, and a
    // click on it triggers the action, so connecting to the action is enough.
    d->overrideButton->setDefaultAction(d->overrideAction);
    // `triggered` comes from user activation and not from setChecked(), so code that sets the
    // initial state through OverrideAction() doesn't cause a change signal.
    connect(d->overrideAction, &QAction::triggered, this, &Model3DMaterialWidget::SlotMaterialOverrideChanged);

    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    // With this policy the context menu is made of the actions added to this widget with
    // addAction(), which are the two below; the override action isn't among them.
    setContextMenuPolicy(Qt::ActionsContextMenu);
    auto* rename = new QAction(tr("Rename"), this);
    connect(rename, &QAction::triggered, this, [this] { d->nameEdit->SetState(kivo::InLineEdit::StateEditing); });
    addAction(rename);
    auto* reset = new QAction(tr("Reset"), this);
    // Signal to signal: the widget resets nothing itself and leaves its name and toggle as they
    // are until a receiver changes them.
    connect(reset, &QAction::triggered, this, &Model3DMaterialWidget::SignalResetGroup);
    addAction(reset);
}

// Defined here because unique_ptr needs the complete Private to delete it, and the header only
// declares it.
Model3DMaterialWidget::~Model3DMaterialWidget() = default;

const std::shared_ptr<TreeItem>& Model3DMaterialWidget::Item() const { return d->item; }

kivo::InLineEdit* Model3DMaterialWidget::NameEdit() const { return d->nameEdit; }

QToolButton* Model3DMaterialWidget::OverrideButton() const { return d->overrideButton; }

QAction* Model3DMaterialWidget::OverrideAction() const { return d->overrideAction; }

void Model3DMaterialWidget::SlotNameChanged()
{
    // A name of three blanks trims to nothing and is not reported. Trimming is for this test
    // alone: the field keeps the text as typed, outer blanks included.
    if (!d->nameEdit->text().trimmed().isEmpty())
        emit SignalNameChanged();
}

void Model3DMaterialWidget::SlotMaterialOverrideChanged() { emit SignalMaterialOverrideChanged(); }

} // namespace kesp::ui::common
