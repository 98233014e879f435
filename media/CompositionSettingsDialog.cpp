/*
 * Edits the settings of a composite shot through a model whose rows each hold one value. A data
 * widget mapper carries values between those rows and the widgets, and handlers on the model's
 * signals do what a plain mapping cannot: re-time the duration, offer a custom aspect ratio and
 * find the matching template. The template manager and the model update each other, with the
 * template box's blocked signals marking changes that must not echo. Initialize fills everything
 * through the model's reset, so it runs after the connections are made. On acceptance the model is
 * read back, remembered and sent out with CommitData.
 */
#include "media/CompositionSettingsDialog.h"

#include "engines/glarn/GlarnOpenGLInfo.h"
#include "engines/kivo/ColorBlockWidget.h"
#include "engines/kivo/ColorPickerToolButton.h"
#include "engines/kivo/DoubleScrubberSpinBox.h"
#include "engines/kivo/IntegerScrubberSpinBox.h"
#include "engines/kivo/WidgetMapperDelegate.h"
#include "engines/ledra/assets/AbstractAsset.h"
#include "engines/ledra/assets/CompositionAsset.h"
#include "engines/ledra/core/AudioVideoSettings.h"
#include "engines/ledra/project/Project.h"
#include "media/CompositionSettingsDialogModel.h"
#include "media/PARListModel.h"
#include "widgets/DialogFooter.h"
#include "widgets/DurationSpinBox.h"
#include "widgets/FramerateValidator.h"
#include "widgets/StringLengthValidator.h"
#include "widgets/TemplateButtons.h"
#include "widgets/TemplateListModel.h"
#include "widgets/TemplateManager.h"
#include "widgets/ThemeIcons.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDataWidgetMapper>
#include <QEvent>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QSignalBlocker>
#include <QStyle>
#include <QTabWidget>
#include <QToolButton>

#include <algorithm>
#include <exception>

namespace kesp::ui::media {

namespace {

using Rows = CompositionSettingsDialogModel;

constexpr int kSizeCap = 8192;
// Used as starting, minimum and maximum width, so the user can change only the height.
constexpr int kWidth = 480;

// Looks texts up under one fixed context, which lets the free helpers and the private record share
// the dialog's translations. The literal at the call is the lookup key: a changed wording appears
// untranslated until the translation follows.
QString FormTr(const char* text) { return QCoreApplication::translate("CompositionSettingsDialog", text); }

// The smaller of the graphics limit and the cap: 16384 gives 8192, 4096 stays 4096. A limit of
// zero or less counts as unknown and gives the cap, so the spin boxes never get an empty range.
int CappedLimit(int textureSize) { return textureSize > 0 ? std::min(textureSize, kSizeCap) : kSizeCap; }

// Puts the label in column 0 of the row. Labels that belong in another column, such as the second
// pair in the motion blur group, have to be built by hand. The label is returned so the caller can
// fix its size or give it a buddy.
QLabel* FieldLabel(QWidget* parent, QGridLayout* grid, int row, const char* name, const char* text)
{
    auto* label = new QLabel(FormTr(text), parent);
    label->setObjectName(QLatin1String(name));
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    label->setProperty("special-style", QStringLiteral("property-label"));
    grid->addWidget(label, row, 0);
    return label;
}

QLabel* Heading(QWidget* parent, const char* name, const char* text)
{
    auto* label = new QLabel(FormTr(text), parent);
    label->setObjectName(QLatin1String(name));
    label->setProperty("heading", true);
    return label;
}

QToolButton* IconButton(QWidget* parent, const char* name, const char* icon, const char* tip)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(QLatin1String(name));
    button->setProperty("icon-image", QLatin1String(icon));
    button->setProperty("icon-only", true);
    button->setArrowType(Qt::LeftArrow);
    button->setToolTip(FormTr(tip));
    common::ThemeIcons::SetIconImage(button, QLatin1String(icon));
    return button;
}

// Works for widget types that can be constructed from a parent alone; the parent then owns the
// result, so callers keep plain pointers.
template <typename T>
T* Named(QWidget* parent, const char* name)
{
    auto* widget = new T(parent);
    widget->setObjectName(QLatin1String(name));
    return widget;
}

// A group box with its caption and a grid of fields.
QGridLayout* Group(QWidget* tab, QBoxLayout* into, const char* box, const char* caption, const char* captionText,
                   const char* inner, const char* grid)
{
    auto* group = Named<QGroupBox>(tab, box);
    auto* layout = new QVBoxLayout(group);
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(Heading(group, caption, captionText));
    auto* widget = Named<QWidget>(group, inner);
    // The grid is installed on the inner widget, and callers rely on that: they take
    // parentWidget() of the returned grid as the parent for the fields they add.
    auto* fields = new QGridLayout(widget);
    fields->setObjectName(QLatin1String(grid));
    fields->setSpacing(6);
    fields->setContentsMargins(12, 12, 12, 12);
    layout->addWidget(widget);
    into->addWidget(group);
    return fields;
}

} // namespace

// The state behind the dialog. The widget pointers own nothing, as the form deletes its widgets
// through their parents. The order of the value members matters: they are destroyed in reverse, so
// the mapper goes before the model it reads.
struct CompositionSettingsDialog::Private {
    // Held weakly and locked again when the dialog is accepted.
    std::weak_ptr<ledra::Project> project;
    std::weak_ptr<ledra::AbstractAsset> asset;
    common::TemplateManager templates;
    CompositionSettingsDialogModel model;
    // A child of the dialog rather than of this record, so it is still there for the aspect box
    // after the record is gone.
    PARListModel* aspectList = nullptr;
    QDataWidgetMapper mapper;
    // When set, the asset is only the source for a new shot, and accepting commits even if no
    // setting was changed.
    bool makeFromAsset = false;

    QLineEdit* lineEditName = nullptr;
    QComboBox* comboBoxTemplate = nullptr;
    QToolButton* toolButtonSave = nullptr;
    QToolButton* toolButtonDelete = nullptr;
    common::DurationSpinBox* spinBoxDuration = nullptr;
    QTabWidget* tabWidget = nullptr;
    kivo::IntegerScrubberSpinBox* spinBoxWidth = nullptr;
    kivo::IntegerScrubberSpinBox* spinBoxHeight = nullptr;
    QToolButton* toolButtonMatchTimeline = nullptr;
    QComboBox* comboBoxFrameRate = nullptr;
    QComboBox* comboBoxAspectRatio = nullptr;
    QLabel* labelValueAudioSampleRate = nullptr;
    QCheckBox* checkBoxFogEnable = nullptr;
    kivo::DoubleScrubberSpinBox* doubleSpinBoxNearClipDistance = nullptr;
    kivo::DoubleScrubberSpinBox* doubleSpinBoxFarClipDistance = nullptr;
    kivo::DoubleScrubberSpinBox* doubleSpinBoxDensity = nullptr;
    QComboBox* comboBoxFallOff = nullptr;
    kivo::ColorBlockWidget* widgetColor = nullptr;
    kivo::ColorPickerToolButton* toolButtonPipette = nullptr;
    QCheckBox* checkBoxMotionBlurEnable = nullptr;
    QCheckBox* checkBoxUseAdaptive = nullptr;
    kivo::DoubleScrubberSpinBox* doubleSpinBoxShutterAngle = nullptr;
    kivo::DoubleScrubberSpinBox* doubleSpinBoxShutterPhase = nullptr;
    kivo::IntegerScrubberSpinBox* spinBoxMaxSamples = nullptr;
    common::DialogFooter footer;

    void SetupUi(QWidget* content);
    QWidget* BuildStandardTab();
    QWidget* BuildAdvancedTab();
};

// Creates the widgets and their layout but connects nothing to the model. It has to run before the
// constructor maps any field, since it sets the pointers the mappings use.
void CompositionSettingsDialog::Private::SetupUi(QWidget* content)
{
    content->setObjectName(QStringLiteral("CompositionSettingsDialog"));
    content->setProperty("fill-background", QStringLiteral("panel"));
    auto* verticalLayout = new QVBoxLayout(content);
    verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
    verticalLayout->setSpacing(0);
    verticalLayout->setContentsMargins(0, 0, 0, 0);

    auto* main = Named<QWidget>(content, "widgetMain");
    auto* grid = new QGridLayout(main);
    grid->setObjectName(QStringLiteral("gridLayout_3"));
    grid->setSpacing(6);
    grid->setContentsMargins(12, 12, 12, 12);
    QLabel* labelName = FieldLabel(main, grid, 0, "labelName", "Name:");
    lineEditName = Named<QLineEdit>(main, "lineEditName");
    // Stands only until the mapper writes the model's name over it.
    lineEditName->setText(FormTr("<MyComp>"));
    // Spans columns 1 to 3, because in the next row the template box shares that width with the
    // save button in column 2 and the delete button in column 3.
    grid->addWidget(lineEditName, 0, 1, 1, 3);
    labelName->setBuddy(lineEditName);
    QLabel* labelTemplate = FieldLabel(main, grid, 1, "labelTemplate", "Template:");
    labelTemplate->setFixedSize(155, 24);
    comboBoxTemplate = Named<QComboBox>(main, "comboBoxTemplate");
    comboBoxTemplate->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    grid->addWidget(comboBoxTemplate, 1, 1);
    labelTemplate->setBuddy(comboBoxTemplate);
    toolButtonSave = IconButton(main, "toolButtonSave", "save", "Save settings as a template");
    grid->addWidget(toolButtonSave, 1, 2);
    toolButtonDelete = IconButton(main, "toolButtonDelete", "delete-trash", "Delete template");
    toolButtonDelete->setChecked(false);
    grid->addWidget(toolButtonDelete, 1, 3);
    FieldLabel(main, grid, 2, "labelDuration", "Duration:");
    spinBoxDuration = Named<common::DurationSpinBox>(main, "spinBoxDuration");
    grid->addWidget(spinBoxDuration, 2, 1, 1, 3);

    auto* frame = Named<QFrame>(main, "frame");
    frame->setFrameShape(QFrame::StyledPanel);
    frame->setFrameShadow(QFrame::Raised);
    auto* frameLayout = new QVBoxLayout(frame);
    frameLayout->setObjectName(QStringLiteral("verticalLayout_2"));
    frameLayout->setContentsMargins(0, 0, 0, 0);
    tabWidget = Named<QTabWidget>(frame, "tabWidget");
    tabWidget->setLayoutDirection(Qt::LeftToRight);
    // The two pages are built without a parent; addTab takes ownership of them.
    tabWidget->addTab(BuildStandardTab(), FormTr("Standard"));
    tabWidget->addTab(BuildAdvancedTab(), FormTr("Advanced"));
    frameLayout->addWidget(tabWidget);
    grid->addWidget(frame, 3, 0, 1, 4);
    verticalLayout->addWidget(main);

    footer = common::DialogFooter::Build(content, "CompositionSettingsDialog");
    verticalLayout->addWidget(footer.widget);

    // The focus order from the name down to the OK button. Both pages and the footer must be built
    // by now, as the array copies the pointers. A field added to the form needs a place here too.
    QWidget* order[] = {lineEditName,
                        comboBoxTemplate,
                        toolButtonSave,
                        toolButtonDelete,
                        spinBoxDuration,
                        tabWidget,
                        spinBoxWidth,
                        spinBoxHeight,
                        toolButtonMatchTimeline,
                        comboBoxFrameRate,
                        comboBoxAspectRatio,
                        checkBoxFogEnable,
                        doubleSpinBoxNearClipDistance,
                        doubleSpinBoxFarClipDistance,
                        doubleSpinBoxDensity,
                        comboBoxFallOff,
                        widgetColor,
                        toolButtonPipette,
                        checkBoxMotionBlurEnable,
                        doubleSpinBoxShutterAngle,
                        doubleSpinBoxShutterPhase,
                        checkBoxUseAdaptive,
                        spinBoxMaxSamples,
                        footer.cancel,
                        footer.ok};
    // Links neighbours from first to last, so 25 entries make 24 pairs. The direction matters:
    // each call places the second widget after the first, whose own place has to be settled
    // already.
    for (std::size_t i = 1; i < std::size(order); ++i)
        QWidget::setTabOrder(order[i - 1], order[i]);
    tabWidget->setCurrentIndex(0);
}

// Builds the page for size, frame rate, aspect ratio and sample rate, and stores its editors in
// the record. The caller must give the page an owner.
QWidget* CompositionSettingsDialog::Private::BuildStandardTab()
{
    auto* tab = new QWidget;
    tab->setObjectName(QStringLiteral("tabStandard"));
    auto* layout = new QVBoxLayout(tab);
    layout->setObjectName(QStringLiteral("verticalLayout_5"));
    layout->setSpacing(6);
    layout->setContentsMargins(12, 8, 12, 12);

    QGridLayout* video = Group(tab, layout, "groupBoxVideo", "labelVideo", "Video", "widgetVideo", "gridLayout");
    QWidget* videoWidget = video->parentWidget();
    QLabel* labelWidth = FieldLabel(videoWidget, video, 0, "labelVideoWidth", "Width:");
    labelWidth->setFixedSize(130, 24);
    spinBoxWidth = Named<kivo::IntegerScrubberSpinBox>(videoWidget, "spinBoxWidth");
    video->addWidget(spinBoxWidth, 0, 1, 1, 2);
    labelWidth->setBuddy(spinBoxWidth);
    toolButtonMatchTimeline = Named<QToolButton>(videoWidget, "toolButtonMatchTimeline");
    toolButtonMatchTimeline->setText(FormTr("Match Timeline"));
    toolButtonMatchTimeline->setProperty("icon-image", QStringLiteral("resize"));
    toolButtonMatchTimeline->setToolButtonStyle(Qt::ToolButtonTextOnly);
    video->addWidget(toolButtonMatchTimeline, 0, 3);
    QLabel* labelHeight = FieldLabel(videoWidget, video, 1, "labelVideoHeight", "Height:");
    spinBoxHeight = Named<kivo::IntegerScrubberSpinBox>(videoWidget, "spinBoxHeight");
    video->addWidget(spinBoxHeight, 1, 1, 1, 2);
    labelHeight->setBuddy(spinBoxHeight);
    FieldLabel(videoWidget, video, 2, "labelVideoFrameRate", "Frame Rate:");
    comboBoxFrameRate = Named<QComboBox>(videoWidget, "comboBoxFrameRate");
    comboBoxFrameRate->setEditable(true);
    // A typed rate is accepted as it is but never added to the list of presets.
    comboBoxFrameRate->setInsertPolicy(QComboBox::NoInsert);
    comboBoxFrameRate->addItems({QStringLiteral("23.976"), QStringLiteral("24"), FormTr("25 (PAL)"),
                                 FormTr("29.97 (NTSC)"), QStringLiteral("30"), QStringLiteral("50"),
                                 QStringLiteral("59.94"), QStringLiteral("60")});
    // Adding items to an empty combo box selects the first one. Clearing that avoids showing
    // 23.976 before the model has supplied a rate.
    comboBoxFrameRate->setCurrentIndex(-1);
    video->addWidget(comboBoxFrameRate, 2, 1, 1, 2);
    FieldLabel(videoWidget, video, 3, "labelVideoAspectRatio", "Aspect Ratio:");
    comboBoxAspectRatio = Named<QComboBox>(videoWidget, "comboBoxAspectRatio");
    video->addWidget(comboBoxAspectRatio, 3, 1, 1, 2);

    QGridLayout* audio = Group(tab, layout, "groupBoxAudio", "labelAudio", "Audio", "widgetAudio", "gridLayout_2");
    QLabel* labelRate = FieldLabel(audio->parentWidget(), audio, 0, "labelAudioSampleRate", "Sample Rate:");
    labelRate->setFixedSize(130, 24);
    // A label, not an editor: the sample rate is shown here but cannot be changed by the user.
    labelValueAudioSampleRate = Named<QLabel>(audio->parentWidget(), "labelValueAudioSampleRate");
    audio->addWidget(labelValueAudioSampleRate, 0, 1);
    layout->addStretch(1);
    return tab;
}

// Builds the page for fog and motion blur and sets the limits of its editors. Which editors are
// enabled is not decided here but by the two Enable boxes, through handlers in the constructor.
QWidget* CompositionSettingsDialog::Private::BuildAdvancedTab()
{
    auto* tab = new QWidget;
    tab->setObjectName(QStringLiteral("tabAdvanced"));
    auto* layout = new QVBoxLayout(tab);
    layout->setObjectName(QStringLiteral("verticalLayout_8"));
    layout->setSpacing(6);
    layout->setContentsMargins(12, 8, 12, 10);

    QGridLayout* fog = Group(tab, layout, "groupBoxFog", "labelFog", "Fog", "widgetFog", "gridLayout_4");
    QWidget* fogWidget = fog->parentWidget();
    QLabel* labelFogEnable = FieldLabel(fogWidget, fog, 0, "labelFogEnable", "Enable:");
    checkBoxFogEnable = Named<QCheckBox>(fogWidget, "checkBoxFogEnable");
    fog->addWidget(checkBoxFogEnable, 0, 1);
    labelFogEnable->setBuddy(checkBoxFogEnable);
    QLabel* labelNear = FieldLabel(fogWidget, fog, 1, "labelNearClipDistance", "Near Clip Distance:");
    labelNear->setFixedSize(130, 24);
    // Near distance, far distance and density share this upper limit; the lower one stays as the
    // widget class sets it.
    auto distance = [fogWidget, fog](const char* name, int row) {
        auto* box = Named<kivo::DoubleScrubberSpinBox>(fogWidget, name);
        box->setMaximum(999999999.0);
        fog->addWidget(box, row, 1);
        return box;
    };
    doubleSpinBoxNearClipDistance = distance("doubleSpinBoxNearClipDistance", 1);
    labelNear->setBuddy(doubleSpinBoxNearClipDistance);
    FieldLabel(fogWidget, fog, 2, "labelFarClipDistance", "Far Clip Distance:");
    doubleSpinBoxFarClipDistance = distance("doubleSpinBoxFarClipDistance", 2);
    FieldLabel(fogWidget, fog, 3, "labelDensity", "Density:");
    doubleSpinBoxDensity = distance("doubleSpinBoxDensity", 3);
    fog->addItem(new QSpacerItem(140, 20, QSizePolicy::Expanding, QSizePolicy::Minimum), 3, 2, 1, 2);
    QLabel* labelFallOff = FieldLabel(fogWidget, fog, 4, "labelFallOff", "Fall Off:");
    comboBoxFallOff = Named<QComboBox>(fogWidget, "comboBoxFallOff");
    // The order of the entries is part of the data: the box is mapped by its index, so 0 is
    // Linear, 1 Exponential and 2 Exponential². Reordering them would change the meaning of the
    // model's value.
    comboBoxFallOff->addItems({FormTr("Linear"), FormTr("Exponential"), FormTr("Exponential²")});
    comboBoxFallOff->setCurrentIndex(-1);
    fog->addWidget(comboBoxFallOff, 4, 1);
    labelFallOff->setBuddy(comboBoxFallOff);
    QLabel* labelColor = FieldLabel(fogWidget, fog, 5, "labelColor", "Color:");
    widgetColor = Named<kivo::ColorBlockWidget>(fogWidget, "widgetColor");
    widgetColor->setFocusPolicy(Qt::StrongFocus);
    fog->addWidget(widgetColor, 5, 1);
    // The pipette is not mapped itself. A picked color is written to the model's color row, and
    // the mapper brings it from there to the color block.
    toolButtonPipette = Named<kivo::ColorPickerToolButton>(fogWidget, "toolButtonPipette");
    toolButtonPipette->setProperty("icon-image", QStringLiteral("pipette"));
    toolButtonPipette->setProperty("icon-only", true);
    fog->addWidget(toolButtonPipette, 5, 2);
    fog->addItem(new QSpacerItem(104, 20, QSizePolicy::Expanding, QSizePolicy::Minimum), 5, 3);
    labelColor->setBuddy(toolButtonPipette);

    QGridLayout* blur =
        Group(tab, layout, "groupBoxMotionBlur", "labelMotionBlur", "Motion Blur", "widgetMotionBlur", "gridLayout_5");
    QWidget* blurWidget = blur->parentWidget();
    QLabel* labelBlur = FieldLabel(blurWidget, blur, 0, "labelMotionBlurEnable", "Enable:");
    checkBoxMotionBlurEnable = Named<QCheckBox>(blurWidget, "checkBoxMotionBlurEnable");
    blur->addWidget(checkBoxMotionBlurEnable, 0, 1);
    labelBlur->setBuddy(checkBoxMotionBlurEnable);
    // Built by hand because FieldLabel would place it in column 0, where this row already has its
    // Enable label.
    auto* labelAdaptive = new QLabel(FormTr("Use Adaptive:"), blurWidget);
    labelAdaptive->setObjectName(QStringLiteral("labelUseAdaptive"));
    labelAdaptive->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    labelAdaptive->setProperty("special-style", QStringLiteral("property-label"));
    blur->addWidget(labelAdaptive, 0, 2);
    checkBoxUseAdaptive = Named<QCheckBox>(blurWidget, "checkBoxUseAdaptive");
    blur->addWidget(checkBoxUseAdaptive, 0, 3);
    labelAdaptive->setBuddy(checkBoxUseAdaptive);
    QLabel* labelAngle = FieldLabel(blurWidget, blur, 1, "labelShutterAngle", "Shutter Angle:");
    doubleSpinBoxShutterAngle = Named<kivo::DoubleScrubberSpinBox>(blurWidget, "doubleSpinBoxShutterAngle");
    doubleSpinBoxShutterAngle->setMaximum(720.0);
    blur->addWidget(doubleSpinBoxShutterAngle, 1, 1);
    labelAngle->setBuddy(doubleSpinBoxShutterAngle);
    auto* labelSamples = new QLabel(FormTr("Max Samples:"), blurWidget);
    labelSamples->setObjectName(QStringLiteral("labelMaxSamples"));
    labelSamples->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    labelSamples->setProperty("special-style", QStringLiteral("property-label"));
    blur->addWidget(labelSamples, 1, 2);
    spinBoxMaxSamples = Named<kivo::IntegerScrubberSpinBox>(blurWidget, "spinBoxMaxSamples");
    // The lower end is 1, so the user cannot ask for motion blur with no samples.
    spinBoxMaxSamples->setRange(1, 100);
    blur->addWidget(spinBoxMaxSamples, 1, 3);
    labelSamples->setBuddy(spinBoxMaxSamples);
    QLabel* labelPhase = FieldLabel(blurWidget, blur, 2, "labelShutterPhase", "Shutter Phase:");
    labelPhase->setFixedSize(130, 24);
    doubleSpinBoxShutterPhase = Named<kivo::DoubleScrubberSpinBox>(blurWidget, "doubleSpinBoxShutterPhase");
    // Unlike the angle, the phase may be negative, so both ends have to be set.
    doubleSpinBoxShutterPhase->setRange(-360.0, 360.0);
    blur->addWidget(doubleSpinBoxShutterPhase, 2, 1);
    labelPhase->setBuddy(doubleSpinBoxShutterPhase);
    layout->addStretch(1);
    return tab;
}

// The order is: build the form, map the fields, connect the handlers, load the templates, and only
// then fill the model. Filling it earlier would let the reset pass before the handler that moves
// values into the widgets is listening. What depends on filled widgets, such as the enabled states
// and the selected name, comes after that.
CompositionSettingsDialog::CompositionSettingsDialog(const std::shared_ptr<ledra::Project>& project,
                                                     const std::shared_ptr<ledra::AbstractAsset>& asset,
                                                     bool makeFromAsset, QWidget* parent)
    : KespDialog(FormTr("Composite Shot Properties"), parent, common::NoFramelessFlags)
    , d(std::make_unique<Private>())
{
    d->project = project;
    d->asset = asset;
    d->aspectList = new PARListModel(this);
    d->makeFromAsset = makeFromAsset;

    d->SetupUi(ContentWidget());
    setObjectName(QStringLiteral("CompositionSettingsDialog"));
    resize(kWidth, 688);
    setMinimumWidth(kWidth);
    setMaximumWidth(kWidth);

    QDataWidgetMapper& mapper = d->mapper;
    mapper.setModel(&d->model);
    // With vertical orientation a section is a row, so each setting is one row of a single column.
    // Setting the model or changing the orientation clears existing mappings, so both must come
    // before the first addMapping.
    mapper.setOrientation(Qt::Vertical);
    // The mapper does not own its delegate, hence the dialog as parent. It is set before the
    // mappings because addMapping installs the delegate as event filter on each widget.
    mapper.setItemDelegate(new kivo::WidgetMapperDelegate(this));

    // Name and duration.
    mapper.addMapping(d->lineEditName, Rows::RowName);
    // The value counts frames, so the shortest shot is one frame long.
    d->spinBoxDuration->setMinimum(1);
    mapper.addMapping(d->spinBoxDuration, Rows::RowDuration);
    connect(d->spinBoxDuration, &common::DurationSpinBox::ValidStateChanged, this,
            [this](bool valid) { common::ShowValidity(d->spinBoxDuration, valid); });
    // Takes its limit from the line edit itself, so the two cannot drift apart.
    auto* nameValidator = new common::StringLengthValidator(d->lineEditName->maxLength(), this);
    d->lineEditName->setValidator(nameValidator);
    connect(nameValidator, &common::StringLengthValidator::ValidStateChanged, this,
            [this](bool valid) { common::ShowValidity(d->lineEditName, valid); });

    // Video.
    d->comboBoxAspectRatio->setModel(d->aspectList);
    // Undoes the selection setModel makes in a filled list, so no ratio is shown before the model
    // names one.
    d->comboBoxAspectRatio->setCurrentIndex(-1);
    // Maps the position in the list, not the ratio, so the aspect list must already hold the right
    // entries when the mapper fills this box.
    mapper.addMapping(d->comboBoxAspectRatio, Rows::RowPixelAspect, "currentIndex");
    d->spinBoxWidth->setRange(1, CappedLimit(glarn::GlarnOpenGLInfo::MaxTextureWidth()));
    d->spinBoxHeight->setRange(1, CappedLimit(glarn::GlarnOpenGLInfo::MaxTextureHeight()));
    mapper.addMapping(d->spinBoxWidth, Rows::RowWidth);
    mapper.addMapping(d->spinBoxHeight, Rows::RowHeight);
    mapper.addMapping(d->comboBoxFrameRate, Rows::RowFrameRateText);
    auto* rateValidator = new common::FramerateValidator(1.0, 100.0, d->comboBoxFrameRate);
    d->comboBoxFrameRate->setValidator(rateValidator);
    connect(rateValidator, &common::FramerateValidator::ValidStateChanged, this,
            [this](bool valid) { common::ShowValidity(d->comboBoxFrameRate, valid); });
    // Not an edited value: the row drives whether the button is enabled, and the template handlers
    // below write it.
    mapper.addMapping(d->toolButtonDelete, Rows::RowTemplateDeletable, "enabled");
    // Keeps the shot's length when the rate changes. The conversion starts from the duration
    // captured when the rate box took focus, so two rate changes in a row both use that same
    // length and not the result of the first conversion. It runs only for the rate's text row and
    // only after a capture; a rate that is not above zero is ignored.
    connect(&d->model, &QAbstractItemModel::dataChanged, d->spinBoxDuration, [this](const QModelIndex& first) {
        if (first.row() != Rows::RowFrameRateText || !d->model.HasCapturedDuration())
            return;
        const double rate = d->model.Value(Rows::RowFrameRate).toDouble();
        if (rate > 0.0)
            d->spinBoxDuration->SetFrameRateAndTime(rate, d->model.CapturedDuration());
    });

    // Audio, fog and motion blur.
    mapper.addMapping(d->labelValueAudioSampleRate, Rows::RowSampleRateText, "text");
    mapper.addMapping(d->checkBoxFogEnable, Rows::RowFogEnabled);
    mapper.addMapping(d->doubleSpinBoxNearClipDistance, Rows::RowFogNear);
    mapper.addMapping(d->doubleSpinBoxFarClipDistance, Rows::RowFogFar);
    mapper.addMapping(d->doubleSpinBoxDensity, Rows::RowFogDensity);
    mapper.addMapping(d->comboBoxFallOff, Rows::RowFogFalloff, "currentIndex");
    mapper.addMapping(d->widgetColor, Rows::RowFogColor);
    connect(d->toolButtonPipette, &kivo::ColorPickerToolButton::ColorChanged, &d->model,
            [this](const QColor& color) { d->model.setData(d->model.index(Rows::RowFogColor), color, Qt::EditRole); });
    mapper.addMapping(d->checkBoxMotionBlurEnable, Rows::RowMotionBlurEnabled);
    mapper.addMapping(d->doubleSpinBoxShutterAngle, Rows::RowShutterAngle);
    mapper.addMapping(d->doubleSpinBoxShutterPhase, Rows::RowShutterPhase);
    mapper.addMapping(d->spinBoxMaxSamples, Rows::RowMaxSamples);
    mapper.addMapping(d->checkBoxUseAdaptive, Rows::RowAdaptiveSamples);
    // Only the editors are switched, so the values set for the fog stay in the model while it is
    // off. toggled comes on a change only, which is why the constructor also emits it once by
    // hand.
    connect(d->checkBoxFogEnable, &QCheckBox::toggled, this, [this](bool on) {
        for (QWidget* editor : std::initializer_list<QWidget*>{
                 d->doubleSpinBoxNearClipDistance, d->doubleSpinBoxFarClipDistance, d->doubleSpinBoxDensity,
                 d->comboBoxFallOff, d->widgetColor, d->toolButtonPipette})
            editor->setEnabled(on);
    });
    connect(d->checkBoxMotionBlurEnable, &QCheckBox::toggled, this, [this](bool on) {
        for (QWidget* editor :
             std::initializer_list<QWidget*>{d->doubleSpinBoxShutterAngle, d->doubleSpinBoxShutterPhase,
                                             d->checkBoxUseAdaptive, d->spinBoxMaxSamples})
            editor->setEnabled(on);
    });

    // Templates: the combo box and the model follow each other; blocking the box's signals
    // breaks the loop.
    d->comboBoxTemplate->setModel(d->templates.Model());
    connect(d->comboBoxTemplate, QOverload<int>::of(&QComboBox::currentIndexChanged), &d->templates, [this](int index) {
        // The block lasts for the whole selection and doubles as a flag: the dataChanged handler
        // below checks it, so rows a template writes meanwhile do not start a new search for a
        // matching template.
        const QSignalBlocker blocker(d->comboBoxTemplate);
        d->templates.SelectIndex(index);
    });
    connect(&d->templates, &common::TemplateManager::SetCurrentIndex, this,
            [this](int index, bool isCustom, const common::AVData& avData) {
                // May run inside the block of the handler above. That is harmless, as a
                // QSignalBlocker restores the state it found, and the outer block stays in force.
                const QSignalBlocker blocker(d->comboBoxTemplate);
                d->comboBoxTemplate->setCurrentIndex(index);
                d->model.setData(d->model.index(Rows::RowTemplateDeletable), isCustom, Qt::EditRole);
                // A template may come without a duration. If it has one, the text is read as a
                // time code at the template's own rate and stored as frames: ten seconds at 25 fps
                // become 250. Text that cannot be read leaves the duration as it was.
                if (avData.duration && avData.frameRate > 0.0) {
                    ledra::TimeCode length(avData.frameRate);
                    if (ledra::TimeCode::FromString(avData.duration->toStdWString(), avData.frameRate, length))
                        d->model.setData(d->model.index(Rows::RowDuration), int(length.ToFrame()), Qt::EditRole);
                }
            });
    connect(&d->templates, &common::TemplateManager::ValidTemplateSelected, this,
            [this](const common::AVData& avData, bool isCustom) { d->model.ApplyTemplate(avData, isCustom); });
    // Only the delete button reacts; the settings stay as they are.
    connect(&d->templates, &common::TemplateManager::InvalidTemplateSelected, this,
            [this] { d->model.setData(d->model.index(Rows::RowTemplateDeletable), false, Qt::EditRole); });
    connect(&d->model, &QAbstractItemModel::dataChanged, &d->templates, [this](const QModelIndex& first) {
        // Only these rows decide which template matches. Editing the name, duration, fog or motion
        // blur leaves the chosen template alone. The test looks at the first row of a change, so a
        // row further down in a changed range would not be noticed.
        static const int followed[] = {Rows::RowPixelAspect, Rows::RowWidth, Rows::RowHeight, Rows::RowFrameRate,
                                       Rows::RowSampleRate};
        if (d->comboBoxTemplate->signalsBlocked()
            || std::find(std::begin(followed), std::end(followed), first.row()) == std::end(followed))
            return;
        d->templates.SetCurrentSettings(d->model.CurrentAVData());
    });
    // Loaded before the model is filled, so that the first search for a matching template has a
    // list to look in.
    d->templates.Model()->Reload();

    // Buttons.
    connect(d->footer.ok, &QToolButton::clicked, this, [this] {
        // Turns text still being typed into the box's value, so that submit passes on the new
        // duration. accept comes last because its handler reads the settings from the model.
        d->spinBoxDuration->interpretText();
        // A field still being edited (the buttons take no focus) hands its value over first.
        d->mapper.submit();
        accept();
    });
    connect(d->footer.cancel, &QToolButton::clicked, this, &QDialog::reject);
    SetDefaultButton(d->footer.ok);
    connect(d->toolButtonMatchTimeline, &QToolButton::clicked, this,
            [this, project] { d->model.MatchTimeline(project); });
    // The settings are passed as a function, so they can be read when they are needed and not
    // fixed at this point.
    common::ConnectTemplateButtons(this, this, d->toolButtonSave, d->toolButtonDelete, d->comboBoxTemplate,
                                   d->templates, [this] { return d->model.CurrentAVData(); });

    // Every fill of the model: the custom aspect entry, the widgets, the duration's rate and the
    // matching template.
    connect(&d->model, &QAbstractItemModel::modelReset, this, [this] {
        // A ratio that PARFromValue recognizes passes 0.0, any other passes itself as the custom
        // value. This must come before toFirst, which selects the box's entry by index and needs
        // the list in its final form.
        const double value = d->model.Value(Rows::RowPixelAspectValue).toDouble();
        d->aspectList->SetCustomValue(ledra::AudioVideoSettings::PARFromValue(value) == ledra::PAR_Custom ? value
                                                                                                          : 0.0);
        d->mapper.toFirst();
        const double rate = d->model.Value(Rows::RowFrameRate).toDouble();
        if (rate > 0.0)
            d->spinBoxDuration->SetFrameRate(rate);
        // Set after the rate, so the box ends with the model's frame count whatever the change of
        // rate did to its value.
        d->spinBoxDuration->setValue(d->model.Value(Rows::RowDuration).toInt());
        d->templates.SetCurrentSettings(d->model.CurrentAVData());
    });
    // Triggers the first fill through the reset handler above.
    d->model.Initialize(project, asset);

    // A check box starts unticked, so a model value of false causes no change and no toggled
    // signal, and the editors would stay enabled. Emitting the signal by hand puts them in the
    // right state in both cases.
    emit d->checkBoxFogEnable->toggled(d->checkBoxFogEnable->isChecked());
    emit d->checkBoxMotionBlurEnable->toggled(d->checkBoxMotionBlurEnable->isChecked());
    d->tabWidget->setCurrentIndex(0);
    // Done after the fill, so that the selection covers the real name and typing replaces it.
    d->lineEditName->selectAll();
    // Lets eventFilter see the rate box gain focus, the moment at which the duration is captured.
    d->comboBoxFrameRate->installEventFilter(this);
    connect(this, &QDialog::accepted, this, [this] {
        const common::CompositionAssetInfo info = d->model.ToAssetInfo();
        // Remembered on every acceptance, even when the comparison below finds nothing to commit.
        StoreRememberedSettings(d->project.lock(), info);
        const auto asset = d->asset.lock();
        // Editing an existing composite shot commits only if some setting differs from the shot's
        // present ones. In the other cases there is nothing to compare with, so the settings go
        // out as they are. The type test is also what makes the static cast below valid.
        if (asset && asset->Type() == ledra::AssetType_Composition && !d->makeFromAsset) {
            if (info != common::CompositionAssetInfo(std::static_pointer_cast<ledra::CompositionAsset>(asset)))
                emit CommitData(info);
            return;
        }
        emit CommitData(info);
    });
}

// The record is a member and is destroyed after this body, while the child widgets live on until
// the base class destructor. A widget that emits in between would run a handler that reads the
// destroyed record.
CompositionSettingsDialog::~CompositionSettingsDialog()
{
    // The form outlives the private record: nothing it says may reach the record any more.
    for (QObject* child : findChildren<QObject*>())
        disconnect(child, nullptr, this, nullptr);
    // The loop above cuts only what children send to the dialog. The model's handlers also hang on
    // other objects, such as the duration box, so everything the model sends is cut here.
    disconnect(&d->model, nullptr, nullptr, nullptr);
    disconnect(&d->templates, nullptr, nullptr, nullptr);
    // Releases the widgets while they and the mapper both still exist.
    d->mapper.clearMapping();
}

// The model is part of the dialog's record: callers must neither delete it nor use it after the
// dialog is gone.
CompositionSettingsDialogModel* CompositionSettingsDialog::Model() const { return &d->model; }

common::TemplateManager* CompositionSettingsDialog::Templates() const { return &d->templates; }

// Captures the duration before the user can edit the rate, and again each time the box gains
// focus. The event always goes on to the base class, so the box still handles its focus as usual.
bool CompositionSettingsDialog::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::FocusIn && watched == d->comboBoxFrameRate)
        d->model.CaptureDuration();
    return KespDialog::eventFilter(watched, event);
}

} // namespace kesp::ui::media
