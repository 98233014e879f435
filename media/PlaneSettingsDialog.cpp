/*
 * Edits a plane's name, size, pixel aspect and colour. The dialog model holds the values; a
 * QDataWidgetMapper ties its rows to the form's fields, while the colour buttons and the timeline
 * button act on the model directly. Loading resets the model, and the handler of that reset first
 * adjusts the aspect list and then fills the widgets, so loading comes after all the wiring. OK
 * submits pending edits and accepts, and done() then saves the defaults and emits CommitData,
 * unless an existing plane would stay as it is.
 */
#include "media/PlaneSettingsDialog.h"

#include "engines/kivo/ColorBlockWidget.h"
#include "engines/kivo/ColorPickerToolButton.h"
#include "engines/kivo/IntegerScrubberSpinBox.h"
#include "engines/kivo/WidgetMapperDelegate.h"
#include "engines/ledra/assets/SolidAsset.h"
#include "engines/ledra/core/AudioVideoSettings.h"
#include "engines/ledra/project/Project.h"
#include "media/PARListModel.h"
#include "media/PlaneSettingsDialogModel.h"
#include "widgets/DialogFooter.h"
#include "widgets/SettingsFormParts.h"
#include "widgets/StringLengthValidator.h"
#include "widgets/TemplateButtons.h"
#include "widgets/ThemeIcons.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QCoreApplication>
#include <QDataWidgetMapper>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QStringListModel>
#include <QToolButton>

namespace kesp::ui::media {

namespace {

using Rows = PlaneSettingsDialogModel;

// The upper bound for both width and height; the lower one is 1, so a plane cannot be given an
// empty side.
constexpr int kSizeLimit = 8192;

// The texts are looked up under the context "SolidSettingsDialog", which differs from the class
// name. A plain tr() would search under the class's own name and miss translations filed here.
QString FormTr(const char* text) { return QCoreApplication::translate("SolidSettingsDialog", text); }

using form::Named;

QLabel* FieldLabel(QWidget* parent, const char* name, const char* text)
{
    return form::Caption(parent, "SolidSettingsDialog", name, text);
}

QToolButton* SwatchButton(QWidget* parent, const char* name, const char* icon)
{
    auto* button = Named<QToolButton>(parent, name);
    button->setProperty("icon-only", true);
    common::ThemeIcons::SetIconImage(button, QLatin1String(icon));
    return button;
}

} // namespace

struct PlaneSettingsDialog::Private {
    // May be null; done() then has nothing to compare with and commits every accepted result.
    std::shared_ptr<ledra::SolidAsset> plane;

    // These pointers only refer to widgets of the form, which outlives this record.
    QLineEdit* lineEditName = nullptr;
    kivo::IntegerScrubberSpinBox* spinBoxWidth = nullptr;
    kivo::IntegerScrubberSpinBox* spinBoxHeight = nullptr;
    QToolButton* toolButtonMatchTimeline = nullptr;
    QComboBox* comboBoxAspectRatio = nullptr;
    kivo::ColorBlockWidget* widgetColor = nullptr;
    kivo::ColorPickerToolButton* toolButtonPipette = nullptr;
    QToolButton* toolButtonTransparent = nullptr;
    QToolButton* toolButtonWhite = nullptr;
    QToolButton* toolButtonGrey = nullptr;
    QToolButton* toolButtonBlack = nullptr;
    common::DialogFooter footer;

    // Held by value, so these objects die with the record, while the widgets using them still
    // exist; the destructor therefore detaches them first. The mapper is declared after the model
    // and so is destroyed before it.
    PlaneSettingsDialogModel model;
    PARListModel aspectList;
    QDataWidgetMapper mapper;
    std::shared_ptr<ledra::Project> project;

    void SetupUi(QWidget* content);
};

// Stacks a main panel above the footer. The panel's grid holds the name and the plane group, whose
// own grid has seven columns, 0 to 6, set by the colour row: label, colour block, pipette and four
// swatches.
void PlaneSettingsDialog::Private::SetupUi(QWidget* content)
{
    content->setProperty("fill-background", QStringLiteral("panel"));
    auto* verticalLayout = new QVBoxLayout(content);
    verticalLayout->setSpacing(0);
    verticalLayout->setContentsMargins(0, 0, 0, 0);

    auto* main = Named<QWidget>(content, "widgetMain");
    auto* grid = new QGridLayout(main);
    grid->setSpacing(6);
    grid->setContentsMargins(12, 12, 12, 12);
    QLabel* labelName = FieldLabel(main, "labelName", "Name:");
    grid->addWidget(labelName, 0, 0);
    lineEditName = Named<QLineEdit>(main, "lineEditName");
    grid->addWidget(lineEditName, 0, 1);
    labelName->setBuddy(lineEditName);

    auto* group = Named<QGroupBox>(main, "groupBoxPlane");
    auto* groupLayout = new QVBoxLayout(group);
    groupLayout->setSpacing(0);
    groupLayout->setContentsMargins(0, 0, 0, 0);
    auto* heading = new QLabel(FormTr("Plane"), group);
    heading->setObjectName(QStringLiteral("labelPlane"));
    heading->setProperty("heading", true);
    groupLayout->addWidget(heading);
    auto* inner = Named<QWidget>(group, "widgetPlane");
    auto* fields = new QGridLayout(inner);
    fields->setSpacing(6);
    fields->setContentsMargins(12, 12, 12, 12);
    groupLayout->addWidget(inner);
    grid->addWidget(group, 1, 0, 1, 2);

    QLabel* labelWidth = FieldLabel(inner, "labelWidth", "Width:");
    fields->addWidget(labelWidth, 0, 0);
    spinBoxWidth = Named<kivo::IntegerScrubberSpinBox>(inner, "spinBoxWidth");
    fields->addWidget(spinBoxWidth, 0, 1);
    labelWidth->setBuddy(spinBoxWidth);
    toolButtonMatchTimeline = Named<QToolButton>(inner, "toolButtonMatchTimeline");
    toolButtonMatchTimeline->setText(FormTr("Match Timeline"));
    toolButtonMatchTimeline->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    common::ThemeIcons::SetIconImage(toolButtonMatchTimeline, QStringLiteral("resize"));
    // Spans columns 2 to 6, the same width as the five buttons of the colour row.
    fields->addWidget(toolButtonMatchTimeline, 0, 2, 1, 5);

    QLabel* labelHeight = FieldLabel(inner, "labelHeight", "Height:");
    fields->addWidget(labelHeight, 1, 0);
    spinBoxHeight = Named<kivo::IntegerScrubberSpinBox>(inner, "spinBoxHeight");
    fields->addWidget(spinBoxHeight, 1, 1);
    labelHeight->setBuddy(spinBoxHeight);

    fields->addWidget(FieldLabel(inner, "labelAspectRatio", "Aspect Ratio:"), 2, 0);
    comboBoxAspectRatio = Named<QComboBox>(inner, "comboBoxAspectRatio");
    // Takes columns 1 to 6, everything to the right of its label.
    fields->addWidget(comboBoxAspectRatio, 2, 1, 1, 6);

    QLabel* labelColor = FieldLabel(inner, "labelColor", "Color:");
    fields->addWidget(labelColor, 3, 0);
    widgetColor = Named<kivo::ColorBlockWidget>(inner, "widgetColor");
    fields->addWidget(widgetColor, 3, 1);
    toolButtonPipette = Named<kivo::ColorPickerToolButton>(inner, "toolButtonPipette");
    toolButtonPipette->setProperty("icon-only", true);
    common::ThemeIcons::SetIconImage(toolButtonPipette, QStringLiteral("pipette"));
    fields->addWidget(toolButtonPipette, 3, 2);
    labelColor->setBuddy(toolButtonPipette);
    toolButtonTransparent = SwatchButton(inner, "toolButtonTransparent", "blank");
    toolButtonTransparent->setToolTip(FormTr("Make plane fully transparent"));
    fields->addWidget(toolButtonTransparent, 3, 3);
    toolButtonWhite = SwatchButton(inner, "toolButtonWhite", "white");
    fields->addWidget(toolButtonWhite, 3, 4);
    toolButtonGrey = SwatchButton(inner, "toolButtonGrey", "gray");
    fields->addWidget(toolButtonGrey, 3, 5);
    toolButtonBlack = SwatchButton(inner, "toolButtonBlack", "black");
    fields->addWidget(toolButtonBlack, 3, 6);
    verticalLayout->addWidget(main);

    footer = common::DialogFooter::Build(content, "SolidSettingsDialog");
    verticalLayout->addWidget(footer.widget);

    // The tab order is spelled out because it departs from the order of creation: height follows
    // width directly, and the timeline button comes after both.
    QWidget* order[] = {lineEditName,        spinBoxWidth,   spinBoxHeight,     toolButtonMatchTimeline,
                        comboBoxAspectRatio, widgetColor,    toolButtonPipette, toolButtonTransparent,
                        toolButtonWhite,     toolButtonGrey, toolButtonBlack,   footer.ok,
                        footer.cancel};
    // Each call links one neighbouring pair, so the loop starts at 1 and the 13 widgets take 12
    // calls.
    for (std::size_t i = 1; i < std::size(order); ++i)
        QWidget::setTabOrder(order[i - 1], order[i]);
}

PlaneSettingsDialog::PlaneSettingsDialog(const std::shared_ptr<ledra::Project>& project,
                                         const std::shared_ptr<ledra::SolidAsset>& plane, QWidget* parent)
    : KespDialog(FormTr("Plane Properties"), parent, common::NoFramelessFlags)
    , d(std::make_unique<Private>())
{
    d->plane = plane;
    d->project = project;
    // The widget pointers are null until this has run, so the mapping and the connections below
    // depend on it.
    d->SetupUi(ContentWidget());
    setObjectName(QStringLiteral("SolidSettingsDialog"));
    resize(455, 329);

    QDataWidgetMapper& mapper = d->mapper;
    mapper.setModel(&d->model);
    // With the vertical orientation a mapped section is a row of the model. Setting the model or
    // the orientation clears existing mappings, so both come before addMapping.
    mapper.setOrientation(Qt::Vertical);
    mapper.setItemDelegate(new kivo::WidgetMapperDelegate(this));
    d->comboBoxAspectRatio->setModel(&d->aspectList);
    mapper.addMapping(d->lineEditName, Rows::RowName);
    // The property is named because a combo box would otherwise be mapped by its current text; the
    // model is to receive the row number.
    mapper.addMapping(d->comboBoxAspectRatio, Rows::RowPixelAspect, "currentIndex");
    mapper.addMapping(d->spinBoxWidth, Rows::RowWidth);
    mapper.addMapping(d->spinBoxHeight, Rows::RowHeight);
    mapper.addMapping(d->widgetColor, Rows::RowColor);

    // The validator takes its limit from the line edit itself, so the two cannot disagree.
    auto* nameValidator = new common::StringLengthValidator(d->lineEditName->maxLength(), this);
    d->lineEditName->setValidator(nameValidator);
    connect(nameValidator, &common::StringLengthValidator::ValidStateChanged, this,
            [this](bool valid) { common::ShowValidity(d->lineEditName, valid); });

    // Writes to the model, not to the colour block, so the pipette and the four swatches share one
    // path. The lambda is copied into each connection and may outlive this scope.
    const auto setColor = [this](const QColor& color) {
        d->model.setData(d->model.index(Rows::RowColor), color, Qt::EditRole);
    };
    connect(d->toolButtonPipette, &kivo::ColorPickerToolButton::ColorChanged, this, setColor);
    // Transparent is black with alpha 0; the other three swatches are opaque.
    connect(d->toolButtonTransparent, &QToolButton::clicked, this, [setColor] { setColor(QColor(0, 0, 0, 0)); });
    connect(d->toolButtonWhite, &QToolButton::clicked, this, [setColor] { setColor(QColor(255, 255, 255, 255)); });
    connect(d->toolButtonGrey, &QToolButton::clicked, this, [setColor] { setColor(QColor(128, 128, 128, 255)); });
    connect(d->toolButtonBlack, &QToolButton::clicked, this, [setColor] { setColor(QColor(0, 0, 0, 255)); });

    connect(d->toolButtonMatchTimeline, &QToolButton::clicked, this, [this] { d->model.MatchTimeline(d->project); });
    connect(d->footer.ok, &QToolButton::clicked, this, [this] {
        // A field still being edited (the buttons take no focus) hands its value over first.
        d->mapper.submit();
        // Accepting leads to done(), which reads the model and not the widgets, so the submit has
        // to come first.
        accept();
    });
    connect(d->footer.cancel, &QToolButton::clicked, this, &QDialog::reject);
    SetDefaultButton(d->footer.ok);

    // Set before the load below, so that the loaded size meets these limits and not the ones the
    // boxes started with.
    d->spinBoxWidth->setRange(1, kSizeLimit);
    d->spinBoxHeight->setRange(1, kSizeLimit);
    d->widgetColor->SetDialogOptions(1);

    // Every fill of the model: the custom aspect entry, then the widgets.
    connect(&d->model, &QAbstractItemModel::modelReset, this, [this] {
        const double value = d->model.Value(Rows::RowPixelAspectValue).toDouble();
        // A standard ratio passes 0, which hides the ninth row; a custom one such as 1.7 is passed
        // on and shows it. Changing the list resets it, and the combo box loses its selection with
        // that.
        d->aspectList.SetCustomValue(ledra::AudioVideoSettings::PARFromValue(value) == ledra::PAR_Custom ? value : 0.0);
        // Comes after the list change: it fills the mapped widgets, and the combo box can take the
        // custom index only once that row exists.
        d->mapper.toFirst();
    });
    // Loading comes last because its reset must find the handler above connected; otherwise the
    // widgets would stay unfilled.
    d->model.Load(project, plane);
    // With the whole name selected, typing replaces it.
    d->lineEditName->selectAll();
}

PlaneSettingsDialog::~PlaneSettingsDialog()
{
    // The form outlives the private record: nothing it says may reach the record any more.
    for (QObject* child : findChildren<QObject*>())
        disconnect(child, nullptr, this, nullptr);
    // Cuts all listeners off the model, the mapper included.
    disconnect(&d->model, nullptr, nullptr, nullptr);
    d->mapper.clearMapping();
    // The combo box lives on until the base class deletes its children, by which time the aspect
    // list is gone. It gets a small model of its own, which it owns as parent.
    d->comboBoxAspectRatio->setModel(new QStringListModel(d->comboBoxAspectRatio));
}

PlaneSettingsDialogModel* PlaneSettingsDialog::Model() const { return &d->model; }

PARListModel* PlaneSettingsDialog::AspectList() const { return &d->aspectList; }

void PlaneSettingsDialog::done(int result)
{
    // The base class closes the dialog first, so CommitData reaches its receivers after that.
    KespDialog::done(result);
    if (result != QDialog::Accepted)
        return;
    // Runs before the comparison below, so accepting an unchanged plane still saves the defaults.
    d->model.SaveDefaults(d->project);
    common::SolidAssetInfo info;
    info.name = d->model.Value(Rows::RowName).toString().toStdWString();
    info.width = d->model.Value(Rows::RowWidth).toInt();
    info.height = d->model.Value(Rows::RowHeight).toInt();
    // An unchecked cast from the combo box's row to the enum: the row order of PARListModel and
    // the values of ledra::PAR have to stay in step.
    info.pixelAspectRatio = static_cast<ledra::PAR>(d->model.Value(Rows::RowPixelAspect).toInt());
    const QColor color = d->model.Value(Rows::RowColor).value<QColor>();
    // QColor gives its channels as fractions from 0 to 1, so the grey swatch's 128 arrives as
    // about 0.502.
    info.color = ledra::KespColor(float(color.redF()), float(color.greenF()), float(color.blueF()),
                                  float(color.alphaF()), false);
    if (d->plane) {
        // The plane's present state is read into the same kind of record, so like is compared with
        // like. All five fields must be equal for the signal to be withheld; a change of width
        // from 1920 to 1921 alone is enough to commit.
        const common::SolidAssetInfo current(d->plane);
        if (info.name == current.name && info.color == current.color && info.width == current.width
            && info.height == current.height && info.pixelAspectRatio == current.pixelAspectRatio)
            return;
    }
    emit CommitData(info);
}

} // namespace kesp::ui::media
