/*
 * Builds the general options page around two separate flows. Plain settings pass through a row
 * model and a mapper, while the default format of new projects passes through the template manager
 * and its own preference group. The constructor loads both and Commit writes both, the format
 * first. Default lengths are stored as time codes but edited as frame counts, so they are
 * converted in each direction at the same frame rate. Commit also compares old and new values to
 * tell the document about a needed restart or changed waveforms.
 */
#include "options/GeneralSettingsWidget.h"

#include "common/KespSignals.h"
#include "common/application/KespDocument.h"
#include "common/settings/KespUserPref.h"
#include "common/settings/ProductConstants.h"
#include "engines/glarn/GlarnOpenGLInfo.h"
#include "engines/kivo/IntegerScrubberSpinBox.h"
#include "engines/ledra/core/AudioVideoSettings.h"
#include "engines/ledra/core/TimeCode.h"
#include "options/OptionsForm.h"
#include "options/OptionsRowModel.h"
#include "widgets/AVTemplate.h"
#include "widgets/DurationSpinBox.h"
#include "widgets/TemplateListModel.h"
#include "widgets/TemplateManager.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDataWidgetMapper>
#include <QGridLayout>
#include <QLabel>
#include <QStyle>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace kesp::ui::common {

namespace {

const QString kOptions = QStringLiteral("Options");
// Group for the new-project format; the page's other settings are kept under Options.
const QString kEditor = QStringLiteral("Editor");

// The maker's privacy page that the analytics text links to; a build may name another.
#ifndef ZD_PRIVACY_PAGE_ADDRESS
#define ZD_PRIVACY_PAGE_ADDRESS "https://www.zavoradazezov.com/privacy"
#endif
constexpr char kPrivacyPageAddress[] = ZD_PRIVACY_PAGE_ADDRESS;

// The numbers are model rows, shared by the defaults, the Load list and the widget array, which
// must all keep this order. The order on the page is set separately in SetupUi.
enum Row {
    MaxUndo,
    ClipLength,
    CompositionLength,
    EditorLength,
    RelativePaths,
    SleepWakeAssets,
    PlayAudioScrubbing,
    WaveformStyle,
    LogarithmicWaveforms,
    ScreenLayout,
    Analytics,
    Rows
};

QString Tr(const char* text) { return QCoreApplication::translate("GeneralSettingsWidget", text); }

// Gives 0 for text that does not parse, which lies below the lower limit of 1 set on the duration
// boxes. At a rate of 30, a time code of ten seconds gives 300.
int FramesOf(const QString& timeCode)
{
    ledra::TimeCode parsed;
    if (!ledra::TimeCode::FromString(timeCode.toStdString(), DefaultDurationFrameRate(), parsed))
        return 0;
    return static_cast<int>(parsed.ToFrame());
}

// The reverse of FramesOf. Both must use the same rate, or a stored length would change each time
// the page is opened and committed.
QString TimeCodeOf(int frames)
{
    return QString::fromStdString(ledra::TimeCode::FromFrame(frames, DefaultDurationFrameRate()).ToString());
}

// Values in row order. The two lengths are parsed from time-code constants, so their frame counts
// follow the default rate; the 2 picks RMS Amplitude, the third waveform style.
QVector<QVariant> Defaults()
{
    return {30,
            150,
            FramesOf(QString::fromLatin1(kDefaultCompositionLength)),
            FramesOf(QString::fromLatin1(kDefaultEditorSequenceLength)),
            false,
            false,
            true,
            2,
            true,
            false,
            true};
}

// Serves twice: as the base that StoredNewProjectFormat overwrites field by field, and as the
// format RestoreDefaults selects.
AVData BuiltInFormat()
{
    AVData data;
    data.width = 1920;
    data.height = 1080;
    data.pixelAspect = 0;
    data.frameRate = 30.0;
    data.audioSampleRate = 48000;
    return data;
}

// Whole rates of 24, 30 and 60 may be stored for their fractional siblings and the reverse.
double SnappedFrameRate(double rate)
{
    // Rounding finds the family of a rate: 29.97 and 30 both give 30, 23.98 gives 24.
    const double whole = std::round(rate);
    const int fractionalCode = whole == 24 ? 1 : whole == 30 ? 4 : whole == 60 ? 7 : 0;
    // Rates without a fractional sibling end up whole, so a stored 25.2 comes back as 25.
    if (!fractionalCode)
        return whole;
    const double fractional = ledra::AudioVideoSettings::FrameRateFromEnum(fractionalCode);
    // The nearer of the two wins, and a tie goes to the fractional rate. With a sibling of about
    // 29.97, a stored 29.98 becomes 29.97 and a stored 29.99 becomes 30.
    return std::fabs(fractional - rate) <= std::fabs(whole - rate) ? fractional : whole;
}

} // namespace

struct GeneralSettingsWidget::Private {
    std::weak_ptr<KespDocument> document;
    OptionsRowModel* model = nullptr;
    QDataWidgetMapper* mapper = nullptr;
    // Held by value, so it is destroyed with this struct, before Qt deletes the page's child
    // widgets. Nothing that runs while those widgets go away may use it.
    TemplateManager templates;
    QComboBox* templateBox = nullptr;
    // Indexed by Row. SetupUi has to fill every slot, because the constructor maps them all; the
    // template box is no model row and is kept apart.
    QWidget* widgets[Rows] = {};
    // Kept so that the constructor can hide the caption together with its spin box.
    QLabel* clipCaption = nullptr;
    QLabel* analyticsLabel = nullptr;

    void SetupUi(QWidget* page);
};

// Creates the widgets and files them under their rows. Ranges, the analytics text and the mapping
// follow in the constructor, which relies on all the pointers set here.
void GeneralSettingsWidget::Private::SetupUi(QWidget* page)
{
    QVBoxLayout* layout = nullptr;
    QGridLayout* grid = options_form::BeginForm(page, QStringLiteral("GeneralSettingsWidget"), &layout);
    page->resize(728, 417);

    auto* undo = new kivo::IntegerScrubberSpinBox(page);
    undo->setObjectName(QStringLiteral("spinBoxMaxUndo"));
    undo->setSuffix(Tr(" levels"));
    undo->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    options_form::AddCaption(grid, 0, 0, Tr("Maximum Undo*:"), undo);
    grid->addWidget(undo, 0, 1, 1, 2);
    widgets[MaxUndo] = undo;

    templateBox = new QComboBox(page);
    templateBox->setObjectName(QStringLiteral("comboBoxTemplate"));
    options_form::AddCaption(grid, 1, 0, Tr("Default Template:"), templateBox);
    grid->addWidget(templateBox, 1, 1, 1, 2);

    auto* clip = new kivo::IntegerScrubberSpinBox(page);
    clip->setObjectName(QStringLiteral("spinBoxPlaneDuration"));
    clip->setSuffix(Tr(" frames"));
    clipCaption = options_form::AddCaption(grid, 2, 0, Tr("Clip Default Duration:"), clip);
    grid->addWidget(clip, 2, 1, 1, 2);
    widgets[ClipLength] = clip;

    // Pairs a grid row with a model row, so one loop can build both boxes. The captions are only
    // marked for translation here and looked up by Tr inside the loop.
    const struct {
        int gridRow;
        Row row;
        const char* name;
        const char* caption;
    } durations[] = {
        {3, CompositionLength, "spinBoxCompDuration",
         QT_TRANSLATE_NOOP("GeneralSettingsWidget", "Composite Shot Default Duration:")},
        {4, EditorLength, "spinBoxEditorDuration",
         QT_TRANSLATE_NOOP("GeneralSettingsWidget", "Timeline Default Duration:")},
    };
    for (const auto& duration : durations) {
        auto* box = new DurationSpinBox(page);
        box->setObjectName(QString::fromLatin1(duration.name));
        options_form::AddCaption(grid, duration.gridRow, 0, Tr(duration.caption), box);
        grid->addWidget(box, duration.gridRow, 1, 1, 2);
        widgets[duration.row] = box;
    }

    auto* waveform = new QComboBox(page);
    waveform->setObjectName(QStringLiteral("comboBoxWaveForm"));
    // The index itself is stored, with no offset, so RMS Amplitude is saved as 2. New styles
    // belong at the end, or saved numbers would select another style.
    waveform->addItems({Tr("Channel List"), Tr("Channel Composite"), Tr("RMS Amplitude")});
    options_form::AddCaption(grid, 5, 0, Tr("Audio Waveforms:"), waveform);
    grid->addWidget(waveform, 5, 1, 1, 2);
    widgets[WaveformStyle] = waveform;

    // Grid row first, then model row: the screen layout box is in grid row 7 but is model row 9.
    const options_form::CheckRow checks[] = {
        {7, ScreenLayout, "SaveScreenLayout",
         QT_TRANSLATE_NOOP("GeneralSettingsWidget", "Include screen layout when saving projects")},
        {8, RelativePaths, "RelativePaths",
         QT_TRANSLATE_NOOP("GeneralSettingsWidget", "Use relative paths in saved projects")},
        {10, SleepWakeAssets, "CloseOpenReload",
         QT_TRANSLATE_NOOP("GeneralSettingsWidget", "Close all media files when application is not active")},
        {12, PlayAudioScrubbing, "PlayAudioScrubbing",
         QT_TRANSLATE_NOOP("GeneralSettingsWidget", "Play audio when scrubbing timeline")},
        {14, LogarithmicWaveforms, "LogarithmicWaveforms",
         QT_TRANSLATE_NOOP("GeneralSettingsWidget", "Use logarithmic waveform scaling")},
    };
    options_form::AddCheckRows(grid, 0, 2, "GeneralSettingsWidget", checks, widgets);
    // Made without a caption, because the constructor puts together the text with its link later.
    auto* analytics = options_form::AddCheckRow(grid, 15, 0, 2, QStringLiteral("checkBoxAnalytics"),
                                                QStringLiteral("labelAnalytics"), QString());
    widgets[Analytics] = analytics;
    // Looks the label up by the name given to the helper just above; the two must stay equal,
    // since the pointer is used right away.
    analyticsLabel = page->findChild<QLabel*>(QStringLiteral("labelAnalytics"));
    analyticsLabel->setTextFormat(Qt::RichText);
    // Lets Qt open the link in the browser; otherwise the label would only emit linkActivated.
    analyticsLabel->setOpenExternalLinks(true);

    layout->addStretch(1);
    options_form::AddRestartHint(layout);

    // Links the controls from top to bottom up to the first check box. Each call places its second
    // widget behind the first, so the order of the calls matters.
    QWidget::setTabOrder(undo, templateBox);
    QWidget::setTabOrder(templateBox, clip);
    QWidget::setTabOrder(clip, widgets[CompositionLength]);
    QWidget::setTabOrder(widgets[CompositionLength], widgets[EditorLength]);
    QWidget::setTabOrder(widgets[EditorLength], waveform);
    QWidget::setTabOrder(waveform, widgets[ScreenLayout]);
}

// Limits are set before the rows are loaded, and the template box gets its model and its index
// connection before a template is selected. Moving Load or the selection further up would lose
// values.
GeneralSettingsWidget::GeneralSettingsWidget(const std::shared_ptr<KespDocument>& document, QWidget* parent)
    : OptionsSettingsWidget(parent)
    , d(std::make_unique<Private>())
{
    // Every key the page loads is read through one opened store.
    const KespUserPref::SharedStore store;
    d->document = document;
    d->model = new OptionsRowModel(Defaults(), OptionsRowModel::Roles::Any, OptionsRowModel::Parents::Any, this);
    d->mapper = options_form::CreateMapper(d->model, this);
    d->SetupUi(this);
    LinkLabelsToCheckBoxes(this);

    // These limits match the tests in Commit. They have to be in place before Load, because a
    // QSpinBox starts with a maximum of 99 and would cut the default clip length of 150 down to
    // it.
    static_cast<QSpinBox*>(d->widgets[MaxUndo])->setRange(1, 300);
    static_cast<QSpinBox*>(d->widgets[ClipLength])->setRange(1, 1000);
    d->analyticsLabel->setText(
        Tr("Allow analytics data to be gathered. This data helps us understand software usage and highlights where "
           "improvements can be made.*")
        + QStringLiteral("<br><a href=\"%1\">").arg(QString::fromLatin1(kPrivacyPageAddress)) + Tr("Read more")
        + QStringLiteral("</a>") + Tr(" about how data is captured and used."));
    // This edition hides the clip length and analytics controls, but their rows are still mapped
    // and loaded, so Commit writes back the values they were loaded with. Without a document
    // everything is shown.
    if (document && document->ProductEdition() == 5000) {
        d->clipCaption->hide();
        d->widgets[ClipLength]->hide();
        d->widgets[Analytics]->hide();
        d->analyticsLabel->hide();
    }
    for (Row row : {CompositionLength, EditorLength}) {
        auto* box = static_cast<DurationSpinBox*>(d->widgets[row]);
        box->SetFrameRate(DefaultDurationFrameRate());
        // The lower limit keeps a default length from being empty: a stored text that does not
        // parse loads as 0, which is outside the range.
        box->setRange(1, LongestDefaultDurationFrames());
        connect(box, &DurationSpinBox::ValidStateChanged, box, [box](bool valid) {
            box->setProperty("valid", valid);
            // Qt does not apply style-sheet rules again when a dynamic property changes, so the
            // box is unpolished and polished to show its new valid state.
            box->style()->unpolish(box);
            box->style()->polish(box);
        });
    }
    // The waveform style is stored as an index, so it is mapped through currentIndex instead of
    // the combo box's text.
    for (int row = 0; row < Rows; ++row)
        options_form::MapRow(d->mapper, d->widgets[row], row, row == WaveformStyle ? "currentIndex" : QByteArray());
    d->templateBox->setModel(d->templates.Model());
    // Has to exist before SetCurrentSettings is called, so that the announced index reaches the
    // box. The receiver is the manager itself, which is why the disconnect in Commit leaves this
    // connection alone.
    connect(
        &d->templates, &TemplateManager::SetCurrentIndex, &d->templates,
        [box = d->templateBox](int index) { box->setCurrentIndex(index); }, Qt::DirectConnection);

    // One value for each row, in the order of the enum. Lengths turn into frames, and scale type 1
    // becomes a ticked logarithmic box.
    d->model->Load({KespUserPref::MaxUndo(), KespUserPref::SequenceObjectDefaultImageLength(),
                    FramesOf(KespUserPref::CompositionLength()), FramesOf(KespUserPref::EditorSequenceLength()),
                    KespUserPref::SavePathsAsRelative(), KespUserPref::AutoSleepWakeAssets(),
                    KespUserPref::PlayAudioDuringScrub(), KespUserPref::AudioWaveformStyle(),
                    KespUserPref::WaveformScaleType() == 1, KespUserPref::SerializeScreenLayout(),
                    KespUserPref::Value(kOptions, QStringLiteral("AnalyticsReportingEnabled"), true).toBool()});
    // The list is filled first, so that there are templates to compare the stored format with.
    d->templates.Model()->Reload();
    d->templates.SetCurrentSettings(StoredNewProjectFormat());
}

GeneralSettingsWidget::~GeneralSettingsWidget() = default;

// Starts from the built-in format and replaces each field on its own, so one missing or unusable
// entry does not throw away the others.
AVData GeneralSettingsWidget::StoredNewProjectFormat()
{
    AVData data = BuiltInFormat();
    const auto stored = [](const char* key) { return KespUserPref::Value(kEditor, QString::fromLatin1(key)); };
    const auto has = [](const char* key) { return KespUserPref::Contains(kEditor, QString::fromLatin1(key)); };
    // Without an OpenGL context yet the largest texture is unknown (0); 8192 still holds.
    const auto limit = [](int texture) { return texture > 0 ? std::min(texture, 8192) : 8192; };
    // Sizes are held to the texture limit and to 8192, whichever is smaller: with textures up to
    // 4096 a stored width of 5000 loads as 4096, and with 16384 the limit is still 8192.
    const int widest = limit(glarn::GlarnOpenGLInfo::MaxTextureWidth());
    const int tallest = limit(glarn::GlarnOpenGLInfo::MaxTextureHeight());
    // A stored size that is zero, negative or not a number ends up as 1, since toInt gives 0 for
    // unreadable text.
    if (has("Width"))
        data.width = std::max(1, std::min(stored("Width").toInt(), widest));
    if (has("Height"))
        data.height = std::max(1, std::min(stored("Height").toInt(), tallest));
    if (has("FrameRate"))
        data.frameRate = SnappedFrameRate(stored("FrameRate").toDouble());
    if (has("PixelAspectRatio")) {
        const int code = stored("PixelAspectRatio").toInt();
        // A code outside 0 to 7 is ignored and the built-in 0 stays.
        if (code >= 0 && code <= 7)
            data.pixelAspect = code;
    }
    if (has("AudioSampleRate")) {
        const int rate = stored("AudioSampleRate").toInt();
        const int known[] = {8000, 12000, 16000, 24000, 32000, 44100, 48000, 88200, 96000};
        // Only an exact match is taken over: 44100 is accepted, while 22050 leaves the built-in
        // 48000.
        if (std::find(std::begin(known), std::end(known), rate) != std::end(known))
            data.audioSampleRate = rate;
    }
    return data;
}

// Stores the template first, then the rows, and sends the waveform signal last, when all
// preferences are written.
void GeneralSettingsWidget::Commit()
{
    // Connected for the length of this call only, so that choosing a template while the page is
    // open writes nothing. The five fields are stored together, from one and the same template.
    connect(&d->templates, &TemplateManager::ValidTemplateSelected, this, [](const AVData& data) {
        KespUserPref::SetValue(kEditor, QStringLiteral("Width"), data.width);
        KespUserPref::SetValue(kEditor, QStringLiteral("Height"), data.height);
        KespUserPref::SetValue(kEditor, QStringLiteral("FrameRate"), data.frameRate);
        KespUserPref::SetValue(kEditor, QStringLiteral("PixelAspectRatio"), data.pixelAspect);
        KespUserPref::SetValue(kEditor, QStringLiteral("AudioSampleRate"), data.audioSampleRate);
    });
    d->templates.SelectIndex(d->templateBox->currentIndex());
    // Removes the handler again; without this a second commit on the same page would run it twice.
    disconnect(&d->templates, nullptr, this, nullptr);

    // Read before the rows are written, because the old values cannot be had afterwards.
    const int scaleBefore = KespUserPref::WaveformScaleType();
    const int styleBefore = KespUserPref::AudioWaveformStyle();
    const std::shared_ptr<KespDocument> document = d->document.lock();
    const OptionsRowModel& model = *d->model;
    const auto set = [](const char* key, const QVariant& value) {
        KespUserPref::SetValue(kOptions, QString::fromLatin1(key), value);
    };
    const int undo = model.Int(MaxUndo);
    // Compared before writing, so an unchanged number is not stored again and does not ask for a
    // restart.
    if (undo != KespUserPref::MaxUndo()) {
        if (undo >= 1 && undo <= 300)
            set("MaxUndo", undo);
        if (document)
            document->UserPref().SetRestartRequired(true);
    }
    const int clip = model.Int(ClipLength);
    // A length outside 1 to 1000 is passed over and the stored one stays.
    if (clip >= 1 && clip <= 1000)
        set("SequenceObjectDefaultImageLength", clip);
    set("SavePathsAsRelative", model.Bool(RelativePaths));
    set("AutoSleepWakeAssets", model.Bool(SleepWakeAssets));
    KespUserPref::SetPlayAudioDuringScrub(model.Bool(PlayAudioScrubbing));
    set("AudioWaveformStyle", model.Int(WaveformStyle));
    set("WaveformScaleType", model.Bool(LogarithmicWaveforms) ? 1 : 0);
    KespUserPref::SetSerializeScreenLayout(model.Bool(ScreenLayout));
    set("AnalyticsReportingEnabled", model.Bool(Analytics));
    set("CompositionLength", TimeCodeOf(model.Int(CompositionLength)));
    set("EditorSequenceLength", TimeCodeOf(model.Int(EditorLength)));

    // Read back from the preferences rather than the model, so the signal carries the values that
    // later readers will get.
    const int scale = KespUserPref::WaveformScaleType();
    const int style = KespUserPref::AudioWaveformStyle();
    // One signal covers a change of style, scale or both. It needs a document that is still alive
    // and has its signals object.
    if ((scale != scaleBefore || style != styleBefore) && document && document->Signals())
        emit document->Signals()->AudioWaveformStyleChanged(style, scale);
}

// Resets both flows, as the model knows nothing of the template. The preferences are untouched
// until Commit runs.
void GeneralSettingsWidget::RestoreDefaults()
{
    d->model->RestoreDefaults();
    d->templates.SetCurrentSettings(BuiltInFormat());
}

} // namespace kesp::ui::common
