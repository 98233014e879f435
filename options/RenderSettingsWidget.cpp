/*
 * Edits the default render settings: bit depth, antialiasing, map sizes and the video coding
 * switches. The preferences are loaded into a typed row model, a mapper ties its rows to the
 * widgets, and Commit writes the rows back. Commit also compares the three video switches before
 * and after writing, passes a changed 8-bit limit to the open project and announces changes
 * through the document's signals. Rows, widgets and default values share one order, that of the
 * Row enum.
 */
#include "options/RenderSettingsWidget.h"

#include "common/KespSignals.h"
#include "common/application/KespDocument.h"
#include "common/settings/KespUserPref.h"
#include "engines/glarn/GlarnOpenGLInfo.h"
#include "engines/kivo/IntegerScrubberSpinBox.h"
#include "engines/ledra/project/Project.h"
#include "options/OptionsForm.h"
#include "options/OptionsRowModel.h"
#include "widgets/AntialiasingModeComboBox.h"
#include "widgets/BitDepthComboBox.h"
#include "widgets/SettingMetaTypes.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDataWidgetMapper>
#include <QGridLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace kesp::ui::common {

namespace {

const QString kOptions = QStringLiteral("Options");

// The values serve as model rows and as indexes into the widgets array, and SetupUi also uses
// those of the three sizes as grid rows: ShadowMap is 3 and sits in grid row 3. Reordering them
// moves form rows as well.
enum Row {
    BitDepth,
    Antialiasing,
    ReflectionMap,
    ShadowMap,
    ModelTexture,
    Limit8bit,
    HardwareDecoding,
    HardwareEncoding,
    Rows
};

QString Tr(const char* text) { return QCoreApplication::translate("RenderSettingsWidget", text); }

using qvtl::gl::QvAntialiasingMode;

// Packs two preferences into one row, because a single combo box edits both; Commit splits them
// again.
QVariant DepthRow(int depth, bool linear)
{
    BitDepthComboBox::BitDepth record;
    record.depth = depth;
    record.linearColor = linear;
    return QVariant::fromValue(record);
}

// The cast checks no range. It gives the row the enum's own type, which Commit asks for when it
// reads the row.
QVariant ModeRow(int mode) { return QVariant::fromValue(static_cast<QvAntialiasingMode>(mode)); }

// One value per Row entry. The types matter as much as the values, since the model converts later
// input to them.
QVector<QVariant> Defaults() { return {DepthRow(1000, false), ModeRow(1), 512, 2048, 4096, false, true, true}; }

} // namespace

struct RenderSettingsWidget::Private {
    std::weak_ptr<KespDocument> document;
    OptionsRowModel* model = nullptr;
    QDataWidgetMapper* mapper = nullptr;
    BitDepthComboBox* bitDepth = nullptr;
    AntialiasingModeComboBox* antialiasing = nullptr;
    QLabel* antialiasingCaption = nullptr;
    // Indexed by model row, so the constructor can map the widgets in one loop. SetupUi has to
    // fill every entry.
    QWidget* widgets[Rows] = {};

    void SetupUi(QWidget* page)
    {
        QVBoxLayout* layout = nullptr;
        QGridLayout* grid = options_form::BeginForm(page, QStringLiteral("RenderSettingsWidget"), &layout);
        page->resize(495, 305);
        grid->setContentsMargins(9, 9, 9, 9);
        bitDepth = new BitDepthComboBox(page);
        bitDepth->setObjectName(QStringLiteral("comboBoxBitDepth"));
        options_form::AddCaption(grid, 0, 0, Tr("Default Color Bit Depth:"), bitDepth);
        grid->addWidget(bitDepth, 0, 1);
        widgets[BitDepth] = bitDepth;
        antialiasing = new AntialiasingModeComboBox(page);
        antialiasing->setObjectName(QStringLiteral("comboBoxAntialiasing"));
        antialiasing->setToolTip(Tr("Antialiasing is used to reduce 'aliasing' on diagonal lines during rendering."));
        antialiasingCaption = options_form::AddCaption(grid, 1, 0, Tr("Default Antialiasing Mode:"), antialiasing);
        grid->addWidget(antialiasing, 1, 1);
        widgets[Antialiasing] = antialiasing;

        const struct {
            Row row;
            const char* name;
            const char* caption;
            const char* toolTip;
        } sizes[] = {
            {ReflectionMap, "spinBoxReflectionMapSize",
             QT_TRANSLATE_NOOP("RenderSettingsWidget", "Default Reflection Map Size:"),
             QT_TRANSLATE_NOOP("RenderSettingsWidget",
                               "Larger reflection maps will create higher quality reflections at the cost of "
                               "performance.")},
            {ShadowMap, "spinBoxShadowMapSize", QT_TRANSLATE_NOOP("RenderSettingsWidget", "Default Shadow Map Size:"),
             QT_TRANSLATE_NOOP("RenderSettingsWidget",
                               "Larger shadow maps will create higher quality shadows at the cost of performance.")},
            {ModelTexture, "spinBoxModelTextureMaxSize",
             QT_TRANSLATE_NOOP("RenderSettingsWidget", "Maximum 3D Model Map Size:"),
             QT_TRANSLATE_NOOP("RenderSettingsWidget",
                               "All 3D model textures will be limited to this resolution.\n\nIf a model uses larger "
                               "textures they will be automatically downscaled, improving performance while "
                               "potentially reducing visual quality.")},
        };
        QWidget* previous = antialiasing;
        QWidget::setTabOrder(bitDepth, antialiasing);
        for (const auto& size : sizes) {
            auto* box = new kivo::IntegerScrubberSpinBox(page);
            box->setObjectName(QString::fromLatin1(size.name));
            // The defaults of 512, 2048 and 4096 lie within this range, the last one on its upper
            // limit.
            box->setRange(256, 4096);
            box->setSuffix(Tr(" pixels"));
            box->setToolTip(Tr(size.toolTip));
            options_form::AddCaption(grid, size.row, 0, Tr(size.caption), box);
            grid->addWidget(box, size.row, 1);
            widgets[size.row] = box;
            // Extends the tab chain by one box per pass, and previous ends up as the last size
            // box.
            QWidget::setTabOrder(previous, box);
            previous = box;
        }
        // The first number is the grid row and the second the model row. They are equal here, so
        // the boxes continue right below the sizes.
        const options_form::CheckRow checks[] = {
            {5, Limit8bit, "LimitVideoDecodingTo8bit",
             QT_TRANSLATE_NOOP("RenderSettingsWidget",
                               "Limit video decoding to 8-bit regardless of project render settings")},
            {6, HardwareDecoding, "UseHardwareDecoding",
             QT_TRANSLATE_NOOP("RenderSettingsWidget", "Use hardware decoding if available")},
            {7, HardwareEncoding, "UseHardwareEncoding",
             QT_TRANSLATE_NOOP("RenderSettingsWidget", "Use hardware encoding if available")},
        };
        // Stores the boxes in entries 5 to 7 of widgets, which the tool tip and tab order below
        // rely on. AddCheckRows links the boxes to one another, so just the step from the last
        // size box to the first check box remains to be set.
        options_form::AddCheckRows(grid, 0, 1, "RenderSettingsWidget", checks, widgets);
        widgets[Limit8bit]->setToolTip(
            Tr("Limiting video decoding to 8-bit will improve performance at the cost of video quality. \n\nThis "
               "setting does not affect 8-bit projects."));
        QWidget::setTabOrder(previous, widgets[Limit8bit]);
        layout->addStretch(1);
    }

    // The values must be listed in Row order, as the model matches them by position. They replace
    // the rows in a single reset.
    void Load()
    {
        model->Load({DepthRow(KespUserPref::RenderBitDepth(), KespUserPref::UseLinearColor()),
                     ModeRow(KespUserPref::Antialiasing()), KespUserPref::ReflectionMapSize(),
                     KespUserPref::ShadowMapSize(), KespUserPref::ModelTextureMaxSize(),
                     KespUserPref::LimitVideoDecodingTo8bit(), KespUserPref::HardwareVideoDecodingEnabled(),
                     KespUserPref::HardwareVideoEncodingEnabled()});
    }
};

RenderSettingsWidget::RenderSettingsWidget(const std::shared_ptr<KespDocument>& document, QWidget* parent)
    : OptionsSettingsWidget(parent)
    , d(std::make_unique<Private>())
{
    // Every key the page loads is read through one opened store.
    const KespUserPref::SharedStore store;
    d->document = document;
    d->model = new OptionsRowModel(Defaults(), OptionsRowModel::Roles::Any, OptionsRowModel::Parents::Any, this);
    d->SetupUi(this);
    LinkLabelsToCheckBoxes(this);
    d->model->RestoreDefaults();

    // Without a document or its OpenGL information the supported antialiasing modes are not asked
    // for, and the box and its caption are hidden.
    const bool hasGraphics = document && document->OpenGLInfo();
    d->mapper = options_form::CreateMapper(d->model, this);
    for (int row = 0; row < Rows; ++row) {
        // The hidden box stays unmapped, so it cannot overwrite the row. The row still receives
        // the stored mode, and Commit writes that same mode back.
        if (row == Antialiasing && !hasGraphics)
            continue;
        options_form::MapRow(d->mapper, d->widgets[row], row);
    }
    d->bitDepth->clear();
    d->bitDepth->SetBitDepths({}, true);
    // The choices are set up before Load brings in the stored values.
    if (hasGraphics)
        d->antialiasing->ListModel()->SetModes(glarn::GlarnOpenGLInfo::GPUSupportedAntialiasingModes());
    d->antialiasingCaption->setVisible(hasGraphics);
    d->antialiasing->setVisible(hasGraphics);
    d->Load();
}

RenderSettingsWidget::~RenderSettingsWidget() = default;

void RenderSettingsWidget::Commit()
{
    // Read before anything is written, because the comparisons further down need the old values.
    const bool limitBefore = KespUserPref::LimitVideoDecodingTo8bit();
    const bool decodingBefore = KespUserPref::HardwareVideoDecodingEnabled();
    const bool encodingBefore = KespUserPref::HardwareVideoEncodingEnabled();

    const OptionsRowModel& model = *d->model;
    const auto depth = model.Row(BitDepth).value<BitDepthComboBox::BitDepth>();
    const auto set = [](const char* key, const QVariant& value) {
        KespUserPref::SetValue(kOptions, QString::fromLatin1(key), value);
    };
    set("RenderBitDepth", depth.depth);
    set("UseLinearColor", depth.linearColor);
    const int mode = static_cast<int>(model.Row(Antialiasing).value<QvAntialiasingMode>());
    // A mode outside 1 to 9 leaves the stored preference alone. A row that failed to convert holds
    // 0, for example, and is skipped, while 4 is written.
    if (mode >= 1 && mode <= 9)
        set("Antialiasing", mode);
    set("ReflectionMapSize", model.Int(ReflectionMap));
    set("ShadowMapSize", model.Int(ShadowMap));
    set("ModelTextureMaxSize", model.Int(ModelTexture));
    set("LimitVideoDecodingTo8bit", model.Bool(Limit8bit));
    set("HardwareVideoDecodingEnabled", model.Bool(HardwareDecoding));
    set("HardwareVideoEncodingEnabled", model.Bool(HardwareEncoding));

    // Taken from the preferences and not from the model, so the comparisons use the values that
    // are in effect after the writes.
    const bool limit = KespUserPref::LimitVideoDecodingTo8bit();
    const bool decoding = KespUserPref::HardwareVideoDecodingEnabled();
    const bool encoding = KespUserPref::HardwareVideoEncodingEnabled();
    const std::shared_ptr<KespDocument> document = d->document.lock();
    // The project has its own copy of the limit, which is touched just when the preference changed
    // on this page. An unchanged preference leaves the project's value as it is.
    if (limit != limitBefore && document && document->Project())
        document->Project()->Settings().SetLimitVideoDecodingTo8bit(limit);
    // The hub is null when the document is gone or has no signals. The preferences are stored by
    // then, so leaving here skips just the notifications.
    KespSignals* hub = document ? document->Signals().get() : nullptr;
    if (!hub)
        return;
    if (decoding != decodingBefore)
        emit hub->SetHardwareVideoDecodingEnabled(decoding);
    if (encoding != encodingBefore)
        emit hub->SetHardwareVideoEncodingEnabled(encoding);
    // Sent last, after listeners have been told about the decoding and encoding switches. Changing
    // the 8-bit limit alone sends this request and neither of the two signals; a new default size
    // or bit depth sends nothing.
    if (limit != limitBefore || decoding != decodingBefore || encoding != encodingBefore)
        emit hub->RequestRender();
}

// Puts the defaults into the model without writing preferences, which is left to Commit. The
// model's own RestoreDefaults is not used because it would replace the whole bit depth record,
// including its name.
void RenderSettingsWidget::RestoreDefaults()
{
    // The record keeps the name it was loaded with; only its code and flag return.
    const auto name = d->model->Row(BitDepth).value<BitDepthComboBox::BitDepth>().name;
    // A fresh list is patched in its BitDepth entry and loaded in one reset, so the other seven
    // rows get their plain defaults.
    QVector<QVariant> defaults = Defaults();
    BitDepthComboBox::BitDepth record(name, 1000, false);
    defaults[BitDepth] = QVariant::fromValue(record);
    d->model->Load(defaults);
}

} // namespace kesp::ui::common
