/*
 * Edits a project's sequence and rendering settings in two tabs and applies them as one undoable
 * step when accepted. Two item models hold the values; a QDataWidgetMapper ties each to its
 * widgets, so the rest of the code reads the models rather than the widgets. Template list and
 * editor model follow each other: choosing a template writes the model, and editing a field looks
 * for a fitting template, with the combo box's blocked signals marking which side started. The
 * constructor builds the widgets, maps and connects them, and only then loads the project, because
 * loading relies on those connections to fill the form.
 */
#include "dialogs/ProjectSettingsDialog.h"
#include "widgets/ThemeIcons.h"

#include "common/CommandTransaction.h"
#include "common/CommonModel.h"
#include "common/application/KespDocument.h"
#include "common/graphics/KespRenderContext.h"
#include "dialogs/EditorSettingsItemModel.h"
#include "dialogs/ProjectSettingsItemModel.h"
#include "engines/glarn/GlarnOpenGLInfo.h"
#include "engines/glarn/GlarnVideoMemory.h"
#include "engines/kivo/IntegerScrubberSpinBox.h"
#include "engines/kivo/WidgetMapperDelegate.h"
#include "engines/ledra/core/AudioVideoSettings.h"
#include "engines/ledra/core/TimeCode.h"
#include "engines/ledra/project/Project.h"
#include "engines/ledra/sequence/EditorSequence.h"
#include "widgets/AntialiasingModeComboBox.h"
#include "widgets/BitDepthComboBox.h"
#include "widgets/DialogFooter.h"
#include "widgets/DurationSpinBox.h"
#include "widgets/FramerateValidator.h"
#include "widgets/KespDialogTitleBar.h"
#include "widgets/PARComboBox.h"
#include "widgets/SampleRateComboBox.h"
#include "widgets/TemplateButtons.h"
#include "widgets/TemplateListModel.h"
#include "widgets/TemplateManager.h"

#include <QBoxLayout>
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
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QSignalBlocker>
#include <QStyle>
#include <QTabWidget>
#include <QToolButton>

#include <algorithm>
#include <cmath>

namespace kesp::ui::common {

namespace {

// The upper bound for frame width and height, in pixels, even where the graphics card allows more.
constexpr int kSizeCap = 8192;
constexpr unsigned kGlMaxSamples = 0x8D57;

// Looks the text up in the dialog's translation context, so that the free functions and the
// private record share one context.
QString FormTr(const char* text) { return QCoreApplication::translate("ProjectSettingsDialog", text); }

// Limits a texture size to the cap: 16384 gives 8192 and 4096 stays 4096. Zero or a negative size,
// meaning that no size is known, gives the cap itself.
int CappedLimit(int textureSize) { return textureSize > 0 ? std::min(textureSize, kSizeCap) : kSizeCap; }

// The multisample modes the current context can make (coverage sampling is not offered by the
// drivers here); without a context none.
std::vector<qvtl::gl::QvAntialiasingMode> SupportedAntialiasingModes()
{
    std::vector<qvtl::gl::QvAntialiasingMode> modes;
    QOpenGLContext* context = QOpenGLContext::currentContext();
    if (!context)
        return modes;
    // Stays 0 if the query writes nothing, so that no mode needing samples is offered.
    int maxSamples = 0;
    context->functions()->glGetIntegerv(kGlMaxSamples, &maxSamples);
    for (int code = 1; code <= 4; ++code) {
        const auto mode = static_cast<qvtl::gl::QvAntialiasingMode>(code);
        // Keeps a mode only if its sample count is within the driver's limit: with a limit of 4,
        // modes that need 8 samples are left out.
        if (qvtl::gl::SamplesForMode(code) <= maxSamples)
            modes.push_back(mode);
    }
    return modes;
}

// Builds the right-aligned caption of a form row. The object name and the style property are hooks
// for style sheets, so changing them can change the look.
QLabel* FieldLabel(QWidget* parent, const char* name, const char* text)
{
    auto* label = new QLabel(FormTr(text), parent);
    label->setObjectName(QLatin1String(name));
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    label->setIndent(-1);
    label->setProperty("special-style", QStringLiteral("property-label"));
    return label;
}

QLabel* Heading(QWidget* parent, const char* name, const char* text)
{
    auto* label = new QLabel(FormTr(text), parent);
    label->setObjectName(QLatin1String(name));
    label->setProperty("heading", true);
    return label;
}

// The icon name is stored as a property and is also passed to ThemeIcons, which gets the button
// once its other properties are set.
QToolButton* IconButton(QWidget* parent, const char* name, const char* icon, const char* text, const char* tip)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(QLatin1String(name));
    button->setProperty("icon-image", QLatin1String(icon));
    button->setProperty("icon-only", true);
    button->setArrowType(Qt::LeftArrow);
    button->setText(FormTr(text));
    button->setToolTip(FormTr(tip));
    ThemeIcons::SetIconImage(button, QLatin1String(icon));
    return button;
}

// Both tabs use this button; which model it resets is decided by the connection made in the
// constructor.
QToolButton* DefaultsButton(QWidget* parent, const char* name)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(QLatin1String(name));
    button->setText(FormTr("Restore Defaults"));
    button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    button->setArrowType(Qt::LeftArrow);
    button->setProperty("important", true);
    button->setProperty("icon-image", QStringLiteral("reset"));
    button->setToolTip(FormTr("Use the default settings specified in Options dialog"));
    return button;
}

kivo::IntegerScrubberSpinBox* PixelSpinBox(QWidget* parent, const char* name)
{
    auto* box = new kivo::IntegerScrubberSpinBox(parent);
    box->setObjectName(QLatin1String(name));
    box->setSuffix(FormTr(" pixels"));
    return box;
}

} // namespace

// Holds the form's widgets, models and mappers. The widget pointers do not own: the widgets belong
// to the dialog's widget tree, which outlives this record, and the destructor has to take account
// of that. Project and model are weak, so an open dialog does not keep a closed project alive.
struct ProjectSettingsDialog::Private {
    std::weak_ptr<ledra::Project> project;
    std::weak_ptr<CommonModel> model;
    TemplateManager templates;

    QTabWidget* tabWidget = nullptr;
    QComboBox* comboBoxTemplate = nullptr;
    QToolButton* toolButtonSave = nullptr;
    QToolButton* toolButtonDelete = nullptr;
    DurationSpinBox* spinBoxDuration = nullptr;
    kivo::IntegerScrubberSpinBox* spinBoxVideoWidth = nullptr;
    kivo::IntegerScrubberSpinBox* spinBoxVideoHeight = nullptr;
    QToolButton* toolButtonScaleLinked = nullptr;
    QComboBox* comboBoxFrameRate = nullptr;
    PARComboBox* comboBoxAspectRatio = nullptr;
    SampleRateComboBox* comboBoxSampleRate = nullptr;
    QToolButton* toolButtonEditorDefaults = nullptr;
    BitDepthComboBox* comboBoxBitDepth = nullptr;
    AntialiasingModeComboBox* comboBoxAntialiasing = nullptr;
    kivo::IntegerScrubberSpinBox* spinBoxReflectionMapSize = nullptr;
    kivo::IntegerScrubberSpinBox* spinBoxShadowMapSize = nullptr;
    kivo::IntegerScrubberSpinBox* spinBoxModelTextureMaxSize = nullptr;
    QToolButton* toolButtonRenderingDefaults = nullptr;
    DialogFooter footer;

    EditorSettingsItemModel editorModel;
    QDataWidgetMapper editorMapper;
    ProjectSettingsItemModel projectModel;
    QDataWidgetMapper projectMapper;
    // Owned by the dialog and shared by both mappers.
    kivo::WidgetMapperDelegate* delegate = nullptr;

    // The duration as a time code, taken when the frame-rate field gets focus, so that a new
    // rate keeps the same hours, minutes, seconds and frames.
    ledra::TimeCode rememberedDuration{30.0};
    // Becomes true the first time the frame-rate field gets focus with a positive duration and
    // rate. Until then a new rate is passed to the duration box without a time code.
    bool durationRemembered = false;

    // The largest frame size that can be entered, replaced in the constructor by the card's
    // texture limits after capping.
    int maxWidth = kSizeCap;
    int maxHeight = kSizeCap;

    void SetupUi(QWidget* content);
    QWidget* BuildEditorTab();
    QWidget* BuildRenderingTab();
    void SetSizeLimits(int width, int height, bool linked);
    AVData CurrentAVData() const;
};

// Builds the widget tree and fills the pointers of this record. It must run before any mapping or
// connection, since those use the pointers.
void ProjectSettingsDialog::Private::SetupUi(QWidget* content)
{
    // A name given by the caller is kept. The constructor copies whatever name results to the
    // dialog itself.
    if (content->objectName().isEmpty())
        content->setObjectName(QStringLiteral("ProjectSettingsDialog"));
    content->resize(486, 452);
    content->setProperty("fill-background", QStringLiteral("panel"));
    auto* verticalLayout2 = new QVBoxLayout(content);
    verticalLayout2->setObjectName(QStringLiteral("verticalLayout_2"));
    verticalLayout2->setSpacing(0);
    verticalLayout2->setContentsMargins(0, 0, 0, 0);

    auto* widget = new QWidget(content);
    widget->setObjectName(QStringLiteral("widget"));
    auto* verticalLayout = new QVBoxLayout(widget);
    verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
    auto* frame = new QFrame(widget);
    frame->setObjectName(QStringLiteral("frame"));
    frame->setFrameShape(QFrame::StyledPanel);
    frame->setFrameShadow(QFrame::Raised);
    auto* verticalLayout3 = new QVBoxLayout(frame);
    verticalLayout3->setObjectName(QStringLiteral("verticalLayout_3"));
    verticalLayout3->setContentsMargins(0, 0, 0, 0);
    tabWidget = new QTabWidget(frame);
    tabWidget->setObjectName(QStringLiteral("tabWidget"));
    // The tabs are built without a parent; addTab() hands them to the tab widget. Building them
    // also creates the fields that the tab order below refers to.
    tabWidget->addTab(BuildEditorTab(), FormTr("Editor"));
    tabWidget->addTab(BuildRenderingTab(), FormTr("Rendering"));
    verticalLayout3->addWidget(tabWidget);
    verticalLayout->addWidget(frame);
    verticalLayout2->addWidget(widget);

    footer = DialogFooter::Build(content, "ProjectSettingsDialog");
    verticalLayout2->addWidget(footer.widget);

    // The order in which the Tab key visits the fields. Every entry must already exist here, so a
    // new field has to be created above and added at its place in this list.
    QWidget* order[] = {tabWidget,
                        comboBoxTemplate,
                        toolButtonSave,
                        toolButtonDelete,
                        spinBoxDuration,
                        spinBoxVideoWidth,
                        spinBoxVideoHeight,
                        toolButtonScaleLinked,
                        comboBoxFrameRate,
                        comboBoxAspectRatio,
                        comboBoxSampleRate,
                        toolButtonEditorDefaults,
                        comboBoxBitDepth,
                        comboBoxAntialiasing,
                        spinBoxReflectionMapSize,
                        spinBoxShadowMapSize,
                        spinBoxModelTextureMaxSize,
                        toolButtonRenderingDefaults,
                        footer.ok,
                        footer.cancel};
    // Each call links one pair, so the chain is made from neighbours, beginning with the second
    // entry.
    for (std::size_t i = 1; i < std::size(order); ++i)
        QWidget::setTabOrder(order[i - 1], order[i]);
    tabWidget->setCurrentIndex(0);
}

// Creates the Editor tab: template row, duration, video group and audio group. Values and most
// ranges are not set here; they come from the mapper and from SetSizeLimits() once the constructor
// has connected everything.
QWidget* ProjectSettingsDialog::Private::BuildEditorTab()
{
    auto* tab = new QWidget;
    tab->setObjectName(QStringLiteral("tabEditor"));
    auto* grid3 = new QGridLayout(tab);
    grid3->setObjectName(QStringLiteral("gridLayout_3"));

    auto* grid2 = new QGridLayout;
    grid2->setObjectName(QStringLiteral("gridLayout_2"));
    QLabel* labelTemplate = FieldLabel(tab, "labelTemplate", "Template:");
    labelTemplate->setMinimumWidth(130);
    grid2->addWidget(labelTemplate, 0, 0);
    comboBoxTemplate = new QComboBox(tab);
    comboBoxTemplate->setObjectName(QStringLiteral("comboBoxTemplate"));
    comboBoxTemplate->setToolTip(FormTr("Templates for common video formats."));
    grid2->addWidget(comboBoxTemplate, 0, 1);
    toolButtonSave = IconButton(tab, "toolButtonSave", "save", "Save As Template...", "Save settings as a template");
    grid2->addWidget(toolButtonSave, 0, 2);
    toolButtonDelete = IconButton(tab, "toolButtonDelete", "delete-trash", "Delete Template", "Delete template");
    toolButtonDelete->setChecked(false);
    grid2->addWidget(toolButtonDelete, 0, 3);
    grid2->addWidget(FieldLabel(tab, "labelDuration", "Duration:"), 1, 0);
    spinBoxDuration = new DurationSpinBox(tab);
    spinBoxDuration->setObjectName(QStringLiteral("spinBoxDuration"));
    // A sequence lasts at least one frame.
    spinBoxDuration->setMinimum(1);
    grid2->addWidget(spinBoxDuration, 1, 1);
    grid3->addLayout(grid2, 0, 0, 1, 2);

    auto* groupBoxVideo = new QGroupBox(tab);
    groupBoxVideo->setObjectName(QStringLiteral("groupBoxVideo"));
    auto* layout4 = new QVBoxLayout(groupBoxVideo);
    layout4->setObjectName(QStringLiteral("verticalLayout_4"));
    layout4->setSpacing(0);
    layout4->setContentsMargins(0, 0, 0, 0);
    layout4->addWidget(Heading(groupBoxVideo, "labelVideo", "Video"));
    auto* widgetVideo = new QWidget(groupBoxVideo);
    widgetVideo->setObjectName(QStringLiteral("widgetVideo"));
    auto* grid = new QGridLayout(widgetVideo);
    grid->setObjectName(QStringLiteral("gridLayout"));
    QLabel* labelWidth = FieldLabel(widgetVideo, "labelVideoWidth", "Width:");
    labelWidth->setMinimumWidth(120);
    grid->addWidget(labelWidth, 0, 0);
    spinBoxVideoWidth = PixelSpinBox(widgetVideo, "spinBoxVideoWidth");
    grid->addWidget(spinBoxVideoWidth, 0, 1, 1, 2);
    toolButtonScaleLinked = new QToolButton(widgetVideo);
    toolButtonScaleLinked->setObjectName(QStringLiteral("toolButtonScaleLinked"));
    toolButtonScaleLinked->setCheckable(true);
    toolButtonScaleLinked->setArrowType(Qt::LeftArrow);
    toolButtonScaleLinked->setProperty("icon-image", QStringLiteral("linked"));
    toolButtonScaleLinked->setProperty("special-style", QStringLiteral("property-scale-linked"));
    toolButtonScaleLinked->setProperty("icon-only", true);
    toolButtonScaleLinked->setToolTip(FormTr("Preserve aspect ratio"));
    // Spans the width and height rows, so that the link button stands beside both of the fields it
    // ties together.
    grid->addWidget(toolButtonScaleLinked, 0, 3, 2, 1);
    grid->addWidget(FieldLabel(widgetVideo, "labelVideoHeight", "Height:"), 1, 0);
    spinBoxVideoHeight = PixelSpinBox(widgetVideo, "spinBoxVideoHeight");
    grid->addWidget(spinBoxVideoHeight, 1, 1, 1, 2);
    grid->addWidget(FieldLabel(widgetVideo, "labelVideoFrameRate", "Frame Rate:"), 2, 0);
    comboBoxFrameRate = new QComboBox(widgetVideo);
    comboBoxFrameRate->setObjectName(QStringLiteral("comboBoxFrameRate"));
    // The listed rates are suggestions: any rate can be typed, and the validator attached in the
    // constructor judges it.
    comboBoxFrameRate->setEditable(true);
    for (const char* rate : {"23.976", "24", "25 (PAL)", "29.97 (NTSC)", "30", "50", "59.94", "60"})
        comboBoxFrameRate->addItem(FormTr(rate));
    grid->addWidget(comboBoxFrameRate, 2, 1, 1, 2);
    grid->addWidget(FieldLabel(widgetVideo, "labelVideoAspectRatio", "Aspect Ratio:"), 3, 0);
    comboBoxAspectRatio = new PARComboBox(widgetVideo);
    comboBoxAspectRatio->setObjectName(QStringLiteral("comboBoxAspectRatio"));
    grid->addWidget(comboBoxAspectRatio, 3, 1, 1, 2);
    layout4->addWidget(widgetVideo);
    grid3->addWidget(groupBoxVideo, 1, 0, 1, 2);

    auto* groupBoxAudio = new QGroupBox(tab);
    groupBoxAudio->setObjectName(QStringLiteral("groupBoxAudio"));
    auto* layout5 = new QVBoxLayout(groupBoxAudio);
    layout5->setObjectName(QStringLiteral("verticalLayout_5"));
    layout5->setSpacing(0);
    layout5->setContentsMargins(0, 0, 0, 0);
    layout5->addWidget(Heading(groupBoxAudio, "labelAudio", "Audio"));
    auto* widgetAudio = new QWidget(groupBoxAudio);
    widgetAudio->setObjectName(QStringLiteral("widgetAudio"));
    auto* audioLayout = new QHBoxLayout(widgetAudio);
    audioLayout->setObjectName(QStringLiteral("horizontalLayout_3"));
    QLabel* labelRate = FieldLabel(widgetAudio, "labelAudioSampleRate", "Sample Rate:");
    labelRate->setMinimumWidth(120);
    audioLayout->addWidget(labelRate);
    comboBoxSampleRate = new SampleRateComboBox(widgetAudio);
    comboBoxSampleRate->setObjectName(QStringLiteral("comboBoxSampleRate"));
    audioLayout->addWidget(comboBoxSampleRate);
    layout5->addWidget(widgetAudio);
    grid3->addWidget(groupBoxAudio, 2, 0, 1, 2);

    // The first spacer takes up spare height, so the groups stay at the top; the second pushes the
    // defaults button to the right.
    grid3->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding), 3, 0);
    grid3->addItem(new QSpacerItem(240, 20, QSizePolicy::Expanding, QSizePolicy::Minimum), 4, 0);
    toolButtonEditorDefaults = DefaultsButton(tab, "toolButtonEditorDefaults");
    grid3->addWidget(toolButtonEditorDefaults, 4, 1);
    return tab;
}

// Creates the Rendering tab. The values set here are only initial ones, replaced as soon as the
// project's settings are loaded through the mapper.
QWidget* ProjectSettingsDialog::Private::BuildRenderingTab()
{
    auto* tab = new QWidget;
    tab->setObjectName(QStringLiteral("tabRendering"));
    auto* grid5 = new QGridLayout(tab);
    grid5->setObjectName(QStringLiteral("gridLayout_5"));
    auto* grid4 = new QGridLayout;
    grid4->setObjectName(QStringLiteral("gridLayout_4"));

    grid4->addWidget(FieldLabel(tab, "labelColorBitDepth", "Color Bit Depth:"), 0, 0);
    comboBoxBitDepth = new BitDepthComboBox(tab);
    comboBoxBitDepth->setObjectName(QStringLiteral("comboBoxBitDepth"));
    grid4->addWidget(comboBoxBitDepth, 0, 1);
    grid4->addWidget(FieldLabel(tab, "labelAntialiasingMode", "Antialiasing Mode:"), 1, 0);
    comboBoxAntialiasing = new AntialiasingModeComboBox(tab);
    comboBoxAntialiasing->setObjectName(QStringLiteral("comboBoxAntialiasing"));
    comboBoxAntialiasing->setToolTip(
        FormTr("Antialiasing is used to reduce 'aliasing' on diagonal lines during rendering."));
    grid4->addWidget(comboBoxAntialiasing, 1, 1);

    QLabel* labelReflection = FieldLabel(tab, "labelReflectionMapSize", "Reflection Map Size:");
    labelReflection->setMinimumWidth(195);
    grid4->addWidget(labelReflection, 2, 0);
    spinBoxReflectionMapSize = PixelSpinBox(tab, "spinBoxReflectionMapSize");
    spinBoxReflectionMapSize->setRange(256, 4096);
    spinBoxReflectionMapSize->setValue(512);
    spinBoxReflectionMapSize->setToolTip(
        FormTr("Larger reflection maps will create higher quality reflections at the cost of performance."));
    grid4->addWidget(spinBoxReflectionMapSize, 2, 1);

    grid4->addWidget(FieldLabel(tab, "labelShadowMapSize", "Shadow Map Size:"), 3, 0);
    spinBoxShadowMapSize = PixelSpinBox(tab, "spinBoxShadowMapSize");
    spinBoxShadowMapSize->setRange(256, 4096);
    spinBoxShadowMapSize->setValue(2048);
    spinBoxShadowMapSize->setToolTip(
        FormTr("Larger shadow maps will create higher quality shadows at the cost of performance."));
    grid4->addWidget(spinBoxShadowMapSize, 3, 1);

    QLabel* labelModel = FieldLabel(tab, "labelModelTextureSize", "Maximum 3D Model Map Size:");
    labelModel->setMinimumWidth(195);
    grid4->addWidget(labelModel, 4, 0);
    spinBoxModelTextureMaxSize = PixelSpinBox(tab, "spinBoxModelTextureMaxSize");
    // This upper limit is provisional: the constructor lowers it to the card's capped texture
    // width. The reflection and shadow map boxes keep their fixed range.
    spinBoxModelTextureMaxSize->setRange(256, 8192);
    spinBoxModelTextureMaxSize->setValue(4096);
    spinBoxModelTextureMaxSize->setToolTip(
        FormTr("All 3D model textures will be limited to this resolution.\n\nIf a model uses larger textures they "
               "will be automatically downscaled, improving performance while potentially reducing visual quality."));
    grid4->addWidget(spinBoxModelTextureMaxSize, 4, 1);

    auto* hint = new QLabel(FormTr("Defaults for these settings are specified in the Options dialog."), tab);
    hint->setObjectName(QStringLiteral("label"));
    hint->setAlignment(Qt::AlignCenter);
    hint->setProperty("special-style", QStringLiteral("hint-label"));
    // Row 11 lies well below the last field; empty grid rows take no content height, so the hint
    // still follows closely.
    grid4->addWidget(hint, 11, 0, 1, 2);

    grid5->addLayout(grid4, 0, 0, 1, 2);
    grid5->addItem(new QSpacerItem(20, 149, QSizePolicy::Minimum, QSizePolicy::Expanding), 1, 0);
    grid5->addItem(new QSpacerItem(240, 20, QSizePolicy::Expanding, QSizePolicy::Minimum), 2, 0);
    toolButtonRenderingDefaults = DefaultsButton(tab, "toolButtonRenderingDefaults");
    grid5->addWidget(toolButtonRenderingDefaults, 2, 1);
    return tab;
}

// Sets the ranges of the width and height boxes. When the aspect ratio is linked, they are
// narrowed so that neither side can be driven beyond its own limit, or below one pixel, by
// changing the other.
void ProjectSettingsDialog::Private::SetSizeLimits(int width, int height, bool linked)
{
    // Full ranges are restored first, because limits from an earlier ratio would otherwise remain
    // in force for the new one.
    spinBoxVideoWidth->setRange(1, maxWidth);
    spinBoxVideoHeight->setRange(1, maxHeight);
    if (!linked)
        return;
    auto rounded = [](double value) { return static_cast<int>(std::llround(value)); };
    // Landscape: the width can reach its full limit and the height is bounded by the ratio. For
    // 1920 x 1080 with limits of 8192 the ratio is 0.5625, so the height stops at 4608. The width
    // starts at round(1.78) = 2, as a width of 1 would mean a height of about half a pixel.
    if (height < width && width != 0) {
        const double ratio = static_cast<double>(height) / width;
        spinBoxVideoHeight->setMaximum(std::min(rounded(maxWidth * ratio), maxHeight));
        const int minimum = rounded(1.0 / ratio);
        spinBoxVideoWidth->setMinimum(minimum < 2 ? 1 : minimum);
    } else if (height != 0) {
        // Portrait and square frames take this branch with the roles exchanged: 1080 x 1920 bounds
        // the width at 4608 and starts the height at 2. A square has ratio 1, so both sides keep
        // the smaller limit and start at 1.
        const double ratio = static_cast<double>(width) / height;
        spinBoxVideoWidth->setMaximum(std::min(rounded(maxHeight * ratio), maxWidth));
        const int minimum = ratio > 0.0 ? rounded(1.0 / ratio) : 1;
        spinBoxVideoHeight->setMinimum(minimum < 2 ? 1 : minimum);
    }
}

// Collects the values that describe a template. They are read from the editor model, so text still
// being typed in a field counts only after the mapper has written it there. The sample rate is
// converted from the model's enum to a plain number.
AVData ProjectSettingsDialog::Private::CurrentAVData() const
{
    AVData data;
    data.width = editorModel.Width();
    data.height = editorModel.Height();
    data.pixelAspect = editorModel.PixelAspect();
    data.frameRate = editorModel.FrameRate();
    data.audioSampleRate = ledra::AudioVideoSettings::AudioSampleRateValue(editorModel.SampleRate());
    return data;
}

// Builds, connects and then fills the form. Model and project may both be null; the form then
// opens with the values its item models start with.
ProjectSettingsDialog::ProjectSettingsDialog(const std::shared_ptr<CommonModel>& model,
                                             const std::shared_ptr<ledra::Project>& project, QWidget* parent)
    : KespDialog(FormTr("New Project Settings"), parent, NoFramelessFlags)
    , d(std::make_unique<Private>())
{
    const std::shared_ptr<KespDocument> document = model ? model->Document() : nullptr;
    d->project = project;
    d->model = model;
    d->delegate = new kivo::WidgetMapperDelegate(this);
    d->maxWidth = CappedLimit(glarn::GlarnOpenGLInfo::MaxTextureWidth());
    d->maxHeight = CappedLimit(glarn::GlarnOpenGLInfo::MaxTextureHeight());

    d->SetupUi(ContentWidget());
    setObjectName(ContentWidget()->objectName());

    // Editor fields.
    QDataWidgetMapper& editor = d->editorMapper;
    // Model and orientation come before the mappings, because changing either one clears the
    // mappings of a QDataWidgetMapper. Vertical means that each row of the model is one field.
    editor.setModel(&d->editorModel);
    editor.setOrientation(Qt::Vertical);
    editor.setItemDelegate(d->delegate);
    d->spinBoxVideoWidth->setRange(1, d->maxWidth);
    d->spinBoxVideoHeight->setRange(1, d->maxHeight);
    editor.addMapping(d->toolButtonScaleLinked, EditorSettingsItemModel::RowAspectLink);
    editor.addMapping(d->spinBoxVideoWidth, EditorSettingsItemModel::RowWidth);
    editor.addMapping(d->spinBoxVideoHeight, EditorSettingsItemModel::RowHeight);
    d->spinBoxDuration->setMinimum(1);
    editor.addMapping(d->spinBoxDuration, EditorSettingsItemModel::RowDuration);
    editor.addMapping(d->comboBoxFrameRate, EditorSettingsItemModel::RowFrameRateText);
    // Accepts rates from 1 to 100. Its valid state, like that of the duration box, is passed on to
    // ShowValidity() for the field concerned.
    auto* rateValidator = new FramerateValidator(1.0, 100.0, this);
    d->comboBoxFrameRate->setValidator(rateValidator);
    // Maps the row to the button's enabled property rather than to a value: the delete button can
    // be used only while a user's own template is selected.
    editor.addMapping(d->toolButtonDelete, EditorSettingsItemModel::RowUserTemplate, "enabled");
    editor.addMapping(d->comboBoxAspectRatio, EditorSettingsItemModel::RowPixelAspectValue);
    editor.addMapping(d->comboBoxSampleRate, EditorSettingsItemModel::RowSampleRate);
    connect(d->spinBoxDuration, &DurationSpinBox::ValidStateChanged, this,
            [this](bool valid) { ShowValidity(d->spinBoxDuration, valid); });
    connect(rateValidator, &FramerateValidator::ValidStateChanged, this,
            [this](bool valid) { ShowValidity(d->comboBoxFrameRate, valid); });

    // Reacts to two rows of the editor model. Only the first changed index is examined, so a
    // change reported for a range of rows is judged by its first row.
    connect(&d->editorModel, &QAbstractItemModel::dataChanged, this, [this](const QModelIndex& first) {
        switch (first.row()) {
        case EditorSettingsItemModel::RowAspectLink:
            if (d->editorModel.AspectLink()) {
                // Switching the link on fixes the ratio at the model's present width and height;
                // switching it off gives both boxes their full range again.
                d->SetSizeLimits(d->editorModel.Width(), d->editorModel.Height(), true);
            } else {
                d->spinBoxVideoWidth->setRange(1, d->maxWidth);
                d->spinBoxVideoHeight->setRange(1, d->maxHeight);
            }
            break;
        case EditorSettingsItemModel::RowFrameRateText: {
            const double rate = d->editorModel.data(first, Qt::EditRole).toString().toDouble();
            // Written as a negated comparison so that NaN is turned away along with zero, negative
            // numbers and text that does not parse.
            if (!(rate > 0.0))
                break;
            // The time code is taken once per focus and not updated here, so several rate changes
            // in a row all start from the same duration and rounding does not add up. Ten seconds
            // at 30 frames per second, 300 frames, become 250 frames at 25.
            if (d->durationRemembered)
                d->spinBoxDuration->SetFrameRateAndTime(rate, d->rememberedDuration);
            else
                d->spinBoxDuration->SetFrameRate(rate);
            break;
        }
        default: break;
        }
    });
    // A model reset invalidates the mapper's current index, so it has to be pointed at the first
    // section again before the widgets show the new values. The duration box gets its rate
    // separately, and a template that fits the new values is looked for.
    connect(&d->editorModel, &QAbstractItemModel::modelReset, this, [this] {
        d->editorMapper.toFirst();
        if (d->editorModel.FrameRate() > 0.0)
            d->spinBoxDuration->SetFrameRate(d->editorModel.FrameRate());
        d->templates.SetCurrentSettings(d->CurrentAVData());
    });

    // Templates: the combo box and the editor model follow each other; blocking the box's
    // signals breaks the loop.
    d->comboBoxTemplate->setModel(d->templates.Model());
    connect(d->comboBoxTemplate, QOverload<int>::of(&QComboBox::currentIndexChanged), this, [this](int index) {
        // The blocked signals also act as a flag: while SelectIndex() runs, the handler for
        // changed fields sees them and does not search for a template again halfway through the
        // update.
        const QSignalBlocker blocker(d->comboBoxTemplate);
        d->templates.SelectIndex(index);
    });
    // Copies a chosen template into the editor model, row by row. The mapper then carries the
    // values to the widgets.
    connect(&d->templates, &TemplateManager::ValidTemplateSelected, this, [this](const AVData& data, bool isCustom) {
        EditorSettingsItemModel& m = d->editorModel;
        auto set = [&m](int row, const QVariant& value) { m.setData(m.index(row), value, Qt::EditRole); };
        // The link is released while the sizes are written, so that width and height are taken as
        // the template gives them and the boxes have their full range meanwhile.
        const bool linked = m.AspectLink();
        if (linked)
            set(EditorSettingsItemModel::RowAspectLink, false);
        set(EditorSettingsItemModel::RowWidth, data.width);
        set(EditorSettingsItemModel::RowHeight, data.height);
        // Restored only after both sizes are in place, so that the limits are worked out from the
        // new pair and not from a new width with an old height.
        if (linked)
            set(EditorSettingsItemModel::RowAspectLink, true);
        set(EditorSettingsItemModel::RowPixelAspect, QVariant::fromValue(static_cast<ledra::PAR>(data.pixelAspect)));
        set(EditorSettingsItemModel::RowFrameRate, data.frameRate);
        set(EditorSettingsItemModel::RowSampleRate,
            QVariant::fromValue(ledra::AudioVideoSettings::AudioSampleRateFromValue(data.audioSampleRate)));
        set(EditorSettingsItemModel::RowUserTemplate, isCustom);
    });
    // An entry that holds no usable settings leaves the fields alone and only disables the delete
    // button.
    connect(&d->templates, &TemplateManager::InvalidTemplateSelected, this, [this] {
        d->editorModel.setData(d->editorModel.index(EditorSettingsItemModel::RowUserTemplate), false, Qt::EditRole);
    });
    // The other direction: an edit in a field makes the template manager look for the entry that
    // fits the current values. Duration and the aspect link are not followed, since a template
    // does not contain them.
    connect(&d->editorModel, &QAbstractItemModel::dataChanged, this, [this](const QModelIndex& first) {
        static const int followed[] = {EditorSettingsItemModel::RowWidth, EditorSettingsItemModel::RowHeight,
                                       EditorSettingsItemModel::RowFrameRate, EditorSettingsItemModel::RowPixelAspect,
                                       EditorSettingsItemModel::RowSampleRate};
        // Blocked signals mean that a template is being applied and the rows hold a mix of old and
        // new values, which must not be compared yet.
        if (d->comboBoxTemplate->signalsBlocked()
            || std::find(std::begin(followed), std::end(followed), first.row()) == std::end(followed))
            return;
        d->templates.SetCurrentSettings(d->CurrentAVData());
    });
    connect(&d->templates, &TemplateManager::SetCurrentIndex, this, [this](int index, bool isCustom, const AVData&) {
        {
            // Shows the found entry without selecting it anew; an unblocked change would call
            // SelectIndex() and write the template back into the fields. The user-template row set
            // afterwards is not among the followed rows, so the exchange ends there.
            const QSignalBlocker blocker(d->comboBoxTemplate);
            d->comboBoxTemplate->setCurrentIndex(index);
        }
        d->editorModel.setData(d->editorModel.index(EditorSettingsItemModel::RowUserTemplate), isCustom, Qt::EditRole);
    });
    // Runs after the template connections are made and before the project is loaded, whose values
    // are then compared with the list.
    d->templates.Model()->Reload();

    // The settings are passed as a function, so they are collected when a button needs them and
    // not as they are now.
    ConnectTemplateButtons(this, window(), d->toolButtonSave, d->toolButtonDelete, d->comboBoxTemplate, d->templates,
                           [this] { return d->CurrentAVData(); });

    // Rendering fields.
    QDataWidgetMapper& rendering = d->projectMapper;
    rendering.setModel(&d->projectModel);
    rendering.setOrientation(Qt::Vertical);
    rendering.setItemDelegate(d->delegate);
    rendering.addMapping(d->comboBoxBitDepth, ProjectSettingsItemModel::RowBitDepth);
    rendering.addMapping(d->comboBoxAntialiasing, ProjectSettingsItemModel::RowAntialiasing);
    rendering.addMapping(d->spinBoxReflectionMapSize, ProjectSettingsItemModel::RowReflectionMapSize);
    rendering.addMapping(d->spinBoxShadowMapSize, ProjectSettingsItemModel::RowShadowMapSize);
    rendering.addMapping(d->spinBoxModelTextureMaxSize, ProjectSettingsItemModel::RowModelTextureMaxSize);
    // The range set when the tab was built reaches 8192; a card limited to 4096 lowers it to 4096
    // here.
    d->spinBoxModelTextureMaxSize->setMaximum(d->maxWidth);
    // Loading the rendering settings or restoring their defaults reaches the widgets through this
    // connection.
    connect(&d->projectModel, &QAbstractItemModel::modelReset, &d->projectMapper, &QDataWidgetMapper::toFirst);

    connect(d->footer.ok, &QToolButton::clicked, this, &QDialog::accept);
    connect(d->footer.cancel, &QToolButton::clicked, this, &ProjectSettingsDialog::reject);
    connect(d->toolButtonEditorDefaults, &QToolButton::clicked, this, [this] { d->editorModel.RestoreDefaults(); });
    connect(d->toolButtonRenderingDefaults, &QToolButton::clicked, this, [this] { d->projectModel.RestoreDefaults(); });
    // Applies the settings. Nothing is written to the project before this point; up to here only
    // the dialog's own models change.
    connect(this, &QDialog::accepted, this, [this] {
        // Writes what is still only in the widgets, such as the field that has the focus, into the
        // models. It must come first, because the checks and Apply() below read the models.
        d->editorMapper.submit();
        d->projectMapper.submit();
        // The video memory check is made only while a GL context is current.
        if (QOpenGLContext::currentContext()) {
            // Unknown memory is not little memory: nothing is asked then.
            if (glarn::GlarnVideoMemory::IsDedicatedSizeKnown()
                && glarn::GlarnVideoMemory::DedicatedSize() < glarn::GlarnVideoMemory::MinimumRequiredSize()
                && d->editorModel.Width() > 1920 && d->editorModel.Height() > 1080) {
                // Reached only when both sides exceed 1920 x 1080: 2560 x 1440 qualifies, 3840 x
                // 1080 does not. Color depth is considered first and antialiasing only if the
                // depth raises no question, so at most one question is shown. If neither does, the
                // text stays empty and the settings are applied without asking.
                const int depth = d->projectModel.BitDepth().depth;
                QString question;
                if (depth == 1001 || depth == 1002)
                    question = QObject::tr("Your video card has less than 1 GB video memory.\nWe recommend 1 GB or "
                                           "more to work with projects larger than 1080p and with 16-bit or 32-bit "
                                           "color bit depth.\n\nAre you sure you want to continue?");
                else if (static_cast<int>(d->projectModel.Antialiasing()) >= 3)
                    question = QObject::tr("Your video card has less than 1 GB video memory.\nWe recommend 1 GB or "
                                           "more to work with projects larger than 1080p and with an antialiasing "
                                           "technique above 4xMSAA.\n\nAre you sure you want to continue?");
                // Answering No returns before any command is created, so the project keeps its
                // settings.
                if (!question.isEmpty()
                    && QMessageBox::question(window(), QString(), question, QMessageBox::Yes | QMessageBox::No,
                                             QMessageBox::NoButton)
                        == QMessageBox::No)
                    return;
            }
        }
        // Both are held weakly and may have gone while the dialog was open. Without a project
        // there is nothing to apply to.
        const std::shared_ptr<CommonModel> model = d->model.lock();
        const std::shared_ptr<ledra::Project> project = d->project.lock();
        if (!project)
            return;
        // Groups the commands of both Apply() calls into one undo step. It has to live until the
        // second call is done, so it is declared outside the condition; without a model it stays
        // empty.
        std::unique_ptr<CommandTransaction> transaction;
        if (model)
            transaction = std::make_unique<CommandTransaction>(model, QObject::tr("Set Editor Settings"));
        d->editorModel.Apply(model, project->Sequence());
        d->projectModel.Apply(model, project);
    });
    SetDefaultButton(d->footer.ok);

    // The query for the supported antialiasing modes below needs a current context and returns an
    // empty list without one.
    if (document && document->RenderContext())
        document->RenderContext()->MakeCurrent();
    d->comboBoxAntialiasing->ListModel()->SetModes(SupportedAntialiasingModes());
    d->comboBoxBitDepth->SetBitDepths({}, true);

    if (project && project->Sequence()) {
        const ledra::AudioVideoSettings& settings = project->Sequence()->Settings();
        // The ranges are adapted to the sequence's size before its values are loaded, so that the
        // boxes can take them. Load() comes last of all, when every connection that passes the
        // values on is in place.
        d->SetSizeLimits(settings.Width(), settings.Height(), d->editorModel.AspectLink());
        d->editorModel.Load(settings);
        d->projectModel.Load(project->Settings());
    }
    // The box itself is watched, not its line edit: in an editable QComboBox the line edit uses
    // the box as its focus proxy, so the focus event arrives at the box.
    d->comboBoxFrameRate->installEventFilter(this);
}

// Opens the dialog for the model's current project. All the work is done by the other constructor,
// whose title is then replaced both on the window and on the label of the custom title bar, if
// there is one.
ProjectSettingsDialog::ProjectSettingsDialog(const std::shared_ptr<CommonModel>& model, QWidget* parent)
    : ProjectSettingsDialog(model, model ? model->Project() : nullptr, parent)
{
    const QString title = FormTr("Project Settings");
    setWindowTitle(title);
    if (TitleBar() && TitleBar()->TitleLabel())
        TitleBar()->TitleLabel()->setText(title);
}

ProjectSettingsDialog::~ProjectSettingsDialog()
{
    // The form outlives the private record: nothing it says may reach the record any more.
    for (QObject* child : findChildren<QObject*>())
        disconnect(child, nullptr, this, nullptr);
    // These objects live in the private record and are not children of the dialog, so the loop
    // above does not reach them.
    disconnect(&d->editorModel, nullptr, this, nullptr);
    disconnect(&d->projectModel, nullptr, this, nullptr);
    disconnect(&d->templates, nullptr, this, nullptr);
    // Releases the widgets from the mappers while both still exist; the record with the mappers is
    // destroyed before the base class deletes the widgets.
    d->editorMapper.clearMapping();
    d->projectMapper.clearMapping();
}

// This and the next two accessors return pointers into the private record, which are valid only as
// long as the dialog exists.
EditorSettingsItemModel* ProjectSettingsDialog::EditorModel() const { return &d->editorModel; }

ProjectSettingsItemModel* ProjectSettingsDialog::ProjectModel() const { return &d->projectModel; }

TemplateManager* ProjectSettingsDialog::Templates() const { return &d->templates; }

// Takes the duration as a time code when the frame-rate field gets focus, before a new rate can
// change it. The event is always passed on to the base class, so the field behaves as usual.
bool ProjectSettingsDialog::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::FocusIn && watched == d->comboBoxFrameRate) {
        const int frames = d->editorModel.Duration();
        const double rate = d->editorModel.FrameRate();
        // With no frames or no rate there is no time code to work out; one remembered earlier then
        // stays in use.
        if (frames > 0 && rate > 0.0) {
            d->rememberedDuration = ledra::TimeCode::FromFrame(frames, rate);
            d->durationRemembered = true;
        }
    }
    return KespDialog::eventFilter(watched, event);
}

} // namespace kesp::ui::common
