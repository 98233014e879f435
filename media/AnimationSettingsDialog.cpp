/*
 * Builds a settings form for a 3D model animation asset and reports accepted changes as one
 * `CommitData` signal. Values run from the asset through `Load` into a row model, and a data
 * widget mapper ties the model's rows to the form's fields and to the visibility of its groups.
 * Clicking OK first pushes pending text into the model, then `done` compares the model with the
 * asset and emits only on a difference. The code here does not write to the asset itself; the
 * receiver of the signal gets the new values. The constructor wires mapper, validators and signals
 * before the first load, so that load already passes through them.
 */
#include "media/AnimationSettingsDialog.h"

#include "engines/kivo/WidgetMapperDelegate.h"
#include "engines/ledra/assets/Model3DAnimationAsset.h"
#include "media/AnimationSettingsDialogModel.h"
#include "qvtl/matl/AlmostEqual.h"
#include "widgets/DialogFooter.h"
#include "widgets/FramerateValidator.h"
#include "widgets/SettingsFormParts.h"
#include "widgets/StringLengthValidator.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDataWidgetMapper>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QStyle>
#include <QToolButton>

namespace kesp::ui::media {

namespace {

using Rows = AnimationSettingsDialogModel;
using form::Named;

// Translation context shared by `FormTr` and the form helpers; a text looked up under another
// context would not find its translation.
constexpr const char* kContext = "AnimationSettingsDialog";

QString FormTr(const char* text) { return QCoreApplication::translate(kContext, text); }

// Sets the property "valid" and makes the style evaluate the widget again. A style sheet rule that
// selects on a dynamic property is not applied anew when the property changes, hence the unpolish
// and polish pair.
void Repolish(QWidget* widget, bool valid)
{
    widget->setProperty("valid", valid);
    widget->style()->unpolish(widget);
    widget->style()->polish(widget);
}

// Writes the text to the row only if it differs from the row's edit text. With "24" in the row, a
// field showing "24" leaves the model untouched, while "30" calls `setData`.
void CommitIfEdited(AnimationSettingsDialogModel& model, int row, const QString& text)
{
    const QModelIndex index = model.index(row);
    if (model.data(index, Qt::EditRole).toString() != text)
        model.setData(index, text, Qt::EditRole);
}

} // namespace

// Holds the asset, the model and the mapper, with plain pointers to widgets that belong to the
// form's widget tree. `mapper` is declared after `model`, so it is destroyed first and does not
// outlive the model it reads.
struct AnimationSettingsDialog::Private {
    // May be null; `done` checks before reading it.
    std::shared_ptr<ledra::Model3DAnimationAsset> asset;

    QLineEdit* lineEditName = nullptr;
    QLineEdit* lineEditPath = nullptr;
    QWidget* groupBoxAnimation = nullptr;
    QComboBox* comboBoxFrameRate = nullptr;
    QCheckBox* checkBoxUseFileFrameRate = nullptr;
    QLabel* labelValueDuration = nullptr;
    QWidget* groupBoxRelink = nullptr;
    QToolButton* toolButtonRelink = nullptr;
    QWidget* groupBoxInvalid = nullptr;
    common::DialogFooter footer;

    AnimationSettingsDialogModel model;
    QDataWidgetMapper mapper;

    void SetupUi(QWidget* content);
};

void AnimationSettingsDialog::Private::SetupUi(QWidget* content)
{
    content->setProperty("fill-background", QStringLiteral("panel"));
    auto* verticalLayout = new QVBoxLayout(content);
    verticalLayout->setSpacing(0);
    verticalLayout->setContentsMargins(0, 0, 0, 0);

    auto* main = Named<QWidget>(content, "widgetMain");
    auto* grid = new QGridLayout(main);
    grid->setSpacing(6);
    grid->setContentsMargins(12, 12, 12, 12);
    QLabel* labelName = form::Caption(main, kContext, "labelName", "Name:");
    labelName->setMinimumWidth(50);
    grid->addWidget(labelName, 0, 0);
    lineEditName = Named<QLineEdit>(main, "lineEditName");
    grid->addWidget(lineEditName, 0, 1);
    labelName->setBuddy(lineEditName);
    QLabel* labelPath = form::Caption(main, kContext, "labelPath", "Path:");
    labelPath->setMinimumWidth(50);
    grid->addWidget(labelPath, 1, 0);
    lineEditPath = Named<QLineEdit>(main, "lineEditPath");
    lineEditPath->setReadOnly(true);
    grid->addWidget(lineEditPath, 1, 1);
    labelPath->setBuddy(lineEditPath);

    QWidget* animation =
        form::Group(main, grid, 2, kContext, "groupBoxAnimation", "labelAnimation", "Animation", "widgetAnimation");
    // The fields go into the inner widget, but its parent is kept, so that hiding the group takes
    // the whole box away and not just its contents.
    groupBoxAnimation = animation->parentWidget();
    auto* fields = new QGridLayout(animation);
    fields->setSpacing(6);
    fields->setContentsMargins(12, 12, 12, 12);
    fields->addWidget(form::Caption(animation, kContext, "labelFrameRate", "Frame Rate:"), 0, 0);
    comboBoxFrameRate = Named<QComboBox>(animation, "comboBoxFrameRate");
    comboBoxFrameRate->setEditable(true);
    // A rate typed by hand stays in the edit line and does not become a new list entry.
    comboBoxFrameRate->setInsertPolicy(QComboBox::NoInsert);
    comboBoxFrameRate->addItems({QStringLiteral("23.976"), QStringLiteral("24"), FormTr("25 (PAL)"),
                                 FormTr("29.97 (NTSC)"), QStringLiteral("30"), QStringLiteral("50"),
                                 QStringLiteral("59.94"), QStringLiteral("60")});
    fields->addWidget(comboBoxFrameRate, 0, 1);
    checkBoxUseFileFrameRate = Named<QCheckBox>(animation, "checkBoxUseFileFrameRate");
    checkBoxUseFileFrameRate->setText(FormTr("From File"));
    fields->addWidget(checkBoxUseFileFrameRate, 0, 2);
    fields->addWidget(form::Caption(animation, kContext, "labelDuration", "Duration:"), 2, 0);
    labelValueDuration = Named<QLabel>(animation, "labelValueDuration");
    fields->addWidget(labelValueDuration, 2, 1);
    // Checked means the rate comes from the file, so the box for a rate of one's own is disabled.
    QObject::connect(checkBoxUseFileFrameRate, &QCheckBox::toggled, comboBoxFrameRate, &QWidget::setDisabled);

    QWidget* relink =
        form::Group(main, grid, 3, kContext, "groupBoxRelink", "labelRelink_2", "Relink Animation", "widgetRelink");
    groupBoxRelink = relink->parentWidget();
    toolButtonRelink =
        form::RelinkLine(relink, kContext, "labelRelinkIcon", "labelRelink", "The animation file could not be found.");

    QWidget* invalid =
        form::Group(main, grid, 4, kContext, "groupBoxInvalid", "labelInvalid_2", "Invalid Animation", "widgetInvalid");
    groupBoxInvalid = invalid->parentWidget();
    form::Warning(invalid, kContext, "labelInvalidIcon", "labelInvalid", "The animation could not be imported.");
    verticalLayout->addWidget(main);

    footer = common::DialogFooter::Build(content, kContext);
    verticalLayout->addWidget(footer.widget);

    QWidget* order[] = {lineEditName,     lineEditPath, comboBoxFrameRate, checkBoxUseFileFrameRate,
                        toolButtonRelink, footer.ok,    footer.cancel};
    // Links neighbours in pairs, starting at 1 because each step also reads the entry before it:
    // seven widgets give six links.
    for (std::size_t i = 1; i < std::size(order); ++i)
        QWidget::setTabOrder(order[i - 1], order[i]);
}

AnimationSettingsDialog::AnimationSettingsDialog(const std::shared_ptr<ledra::Model3DAnimationAsset>& asset,
                                                 QWidget* parent)
    : KespDialog(FormTr("3D Model Animation Properties"), parent, common::NoFramelessFlags)
    , d(std::make_unique<Private>())
{
    d->SetupUi(ContentWidget());
    d->asset = asset;
    setObjectName(QStringLiteral("AnimationSettingsDialog"));
    resize(550, 512);

    QDataWidgetMapper& mapper = d->mapper;
    // Comes before the mappings, since setting a model on the mapper clears those already made.
    mapper.setModel(&d->model);
    // Each field maps to a model row, not a column; the mapper's current position is then a
    // column.
    mapper.setOrientation(Qt::Vertical);
    // The mapper does not take ownership of its delegate, so the dialog is made the parent.
    mapper.setItemDelegate(new kivo::WidgetMapperDelegate(this));
    mapper.addMapping(d->lineEditName, Rows::RowName);
    mapper.addMapping(d->lineEditPath, Rows::RowPath);
    mapper.addMapping(d->checkBoxUseFileFrameRate, Rows::RowFromFile);
    mapper.addMapping(d->comboBoxFrameRate, Rows::RowRateText);
    // A label has no user property for the mapper to fall back on, so the property to fill is
    // named.
    mapper.addMapping(d->labelValueDuration, Rows::RowDurationText, "text");
    mapper.addMapping(d->groupBoxAnimation, Rows::RowLoaded, "visible");
    mapper.addMapping(d->groupBoxRelink, Rows::RowFileMissing, "visible");
    mapper.addMapping(d->groupBoxInvalid, Rows::RowNotImportable, "visible");
    // A reset invalidates the mapper's current index; going to the first column sets it again and
    // refills every mapped widget.
    connect(&d->model, &QAbstractItemModel::modelReset, &d->mapper, &QDataWidgetMapper::toFirst);

    connect(d->footer.ok, &QToolButton::clicked, this, [this] {
        // A field still being edited (the buttons take no focus) hands its value over first;
        // a rate text that only shows the rate in force is no edit of it.
        CommitIfEdited(d->model, Rows::RowName, d->lineEditName->text());
        // A disabled box means the rate is taken from the file, so its text must not be handed
        // over as a rate of the user's.
        if (d->comboBoxFrameRate->isEnabled())
            CommitIfEdited(d->model, Rows::RowRateText, d->comboBoxFrameRate->currentText());
        accept();
    });
    connect(d->footer.cancel, &QToolButton::clicked, this, &QDialog::reject);
    connect(d->toolButtonRelink, &QToolButton::clicked, this, &AnimationSettingsDialog::Relink);

    // Accepts rates between 1.0 and 100.0. The box must already be editable, because a combo box
    // passes the validator to its line edit.
    auto* rateValidator = new common::FramerateValidator(1.0, 100.0, d->comboBoxFrameRate);
    d->comboBoxFrameRate->setValidator(rateValidator);
    // A disabled box counts as valid whatever its text: with `valid` false and the box disabled,
    // the property still becomes true.
    connect(rateValidator, &common::FramerateValidator::ValidStateChanged, this,
            [this](bool valid) { Repolish(d->comboBoxFrameRate, valid || !d->comboBoxFrameRate->isEnabled()); });
    auto* nameValidator = new common::StringLengthValidator(d->lineEditName->maxLength(), this);
    d->lineEditName->setValidator(nameValidator);
    connect(nameValidator, &common::StringLengthValidator::ValidStateChanged, this,
            [this](bool valid) { Repolish(d->lineEditName, valid); });

    // Keeps the content at its layout's size hint, so it shrinks or grows as the mapped groups are
    // hidden or shown.
    ContentWidget()->layout()->setSizeConstraint(QLayout::SetFixedSize);
    d->model.Load(asset);
    // `toggled` fires only on a change, so a check box that the load leaves as it was would not
    // set the box's state; it is set here once.
    d->comboBoxFrameRate->setEnabled(!d->checkBoxUseFileFrameRate->isChecked());
    SetDefaultButton(d->footer.ok);
    connect(this, &AnimationSettingsDialog::Reload, this, [this] { d->model.Load(d->asset); });
    // Done after the load, because putting new text into the field drops a selection.
    d->lineEditName->selectAll();
}

AnimationSettingsDialog::~AnimationSettingsDialog()
{
    // The form outlives the private record: nothing it says may reach the record any more.
    for (QObject* child : findChildren<QObject*>())
        disconnect(child, nullptr, this, nullptr);
    // The model is destroyed with the record, before the base class deletes the widgets, so its
    // connections are cut here as well.
    disconnect(&d->model, nullptr, nullptr, nullptr);
    d->mapper.clearMapping();
}

AnimationSettingsDialogModel* AnimationSettingsDialog::Model() const { return &d->model; }

// Accepting and rejecting both end here. The base class finishes closing first, so `CommitData` is
// emitted after that, and only for an accepted dialog.
void AnimationSettingsDialog::done(int result)
{
    KespDialog::done(result);
    if (result != QDialog::Accepted)
        return;
    common::AnimationAssetInfo info;
    info.name = d->model.Name().toStdWString();
    info.frameRateOverridden = !d->model.FromFile();
    info.frameRate = d->model.FrameRate();
    std::wstring name;
    // For a missing or unloaded asset the comparison runs against no override and a rate of 0.
    bool overridden = false;
    double rate = 0.0;
    if (d->asset) {
        name = d->asset->Name();
        if (d->asset->IsLoaded()) {
            overridden = d->asset->IsFrameRateOverridden();
            rate = d->asset->FrameRate();
        }
    }
    // The override flag counts by itself: going from a file rate of 24 to an own rate of 24 leaves
    // the rate equal but is still committed. Rates are compared with a tolerance, so rounding
    // alone is no change.
    if (info.name == name && info.frameRateOverridden == overridden && qvtl::matl::AlmostEqual(info.frameRate, rate))
        return;
    emit CommitData(info);
}

} // namespace kesp::ui::media
