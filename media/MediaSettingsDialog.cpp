/*
 * Shows the properties of one media asset and collects the user's changes to them. SetupUi builds
 * the form, Map ties model rows to widgets, and the constructor then settles what the rows do not
 * cover, such as the stream list and which controls are enabled. Edits gather in the model; done()
 * turns the rows into a record and emits it only when the dialog was accepted and the record
 * differs from the asset's settings. The order is fixed: widgets first, then the mapper's setup,
 * then the asset, whose arrival in the model fills the form.
 */
#include "media/MediaSettingsDialog.h"

#include "common/application/KespApplication.h"
#include "common/application/KespDocument.h"
#include "engines/kivo/WidgetMapperDelegate.h"
#include "engines/ledra/assets/MediaAsset.h"
#include "media/MediaSettingsDialogModel.h"
#include "widgets/DialogFooter.h"
#include "widgets/FramerateValidator.h"
#include "widgets/SettingsFormParts.h"
#include "widgets/StringLengthValidator.h"
#include "widgets/TemplateButtons.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDataWidgetMapper>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QSpacerItem>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

#include <initializer_list>

namespace kesp::ui::media {

namespace {

// Used as the translation context of the form's texts and as the content widget's object name when
// it has none. Changing it would cut the texts off from their translations.
const char* const kContext = "MediaSettingsDialog";

QString FormTr(const char* text) { return QCoreApplication::translate(kContext, text); }

QLabel* Caption(QWidget* parent, const char* name, const char* text)
{
    return form::Caption(parent, kContext, name, text);
}

// A label without text; the mapper writes its "text" property from a model row.
QLabel* Value(QWidget* parent, const char* name) { return form::Named<QLabel>(parent, name); }

// The order of the items matters: most of these boxes are mapped by "currentIndex", so an entry's
// position is the value kept in the model row.
QComboBox* List(QWidget* parent, const char* name, std::initializer_list<const char*> items)
{
    auto* box = form::Named<QComboBox>(parent, name);
    for (const char* item : items)
        box->addItem(FormTr(item));
    return box;
}

QCheckBox* FromFile(QWidget* parent, const char* name)
{
    auto* box = form::Named<QCheckBox>(parent, name);
    box->setText(FormTr("From File"));
    return box;
}

// Read-only rather than disabled, so a long path can still be scrolled, selected and copied.
QLineEdit* ReadOnly(QWidget* parent, const char* name)
{
    auto* edit = form::Named<QLineEdit>(parent, name);
    edit->setReadOnly(true);
    return edit;
}

void SetVisible(std::initializer_list<QWidget*> widgets, bool visible)
{
    for (QWidget* widget : widgets)
        widget->setVisible(visible);
}

} // namespace

// Covers every field that done() fills in. The frame rate is a floating-point value and is
// compared with a tolerance, the rest exactly. A field added to the record must be added here too,
// or a change to it alone would not be committed.
bool Differ(const common::MediaAssetInfo& a, const common::MediaAssetInfo& b)
{
    return a.name != b.name || a.hardwareAccelerationPermitted != b.hardwareAccelerationPermitted
        || a.frameRateOverridden != b.frameRateOverridden || a.pixelAspectOverridden != b.pixelAspectOverridden
        || a.alphaOverridden != b.alphaOverridden || a.colorLevelsOverridden != b.colorLevelsOverridden
        || a.colorSpaceOverridden != b.colorSpaceOverridden || a.videoStreamIndex != b.videoStreamIndex
        || a.audioStreamIndex != b.audioStreamIndex || a.pixelAspectRatio != b.pixelAspectRatio
        || a.alphaMode != b.alphaMode || a.colorLevels != b.colorLevels || a.colorSpace != b.colorSpace
        || !common::FuzzyEqual(a.frameRate, b.frameRate);
}

// The widget pointers are null until SetupUi has run and do not own what they point to.
struct MediaSettingsDialog::Private {
    // May be null: the constructor then treats the asset as having no video, audio or merged
    // sound.
    std::shared_ptr<ledra::MediaAsset> asset;
    // Declared before the mapper, which points to it, so that it is destroyed after the mapper.
    MediaSettingsDialogModel model;
    QDataWidgetMapper mapper;
    // Weak, so an open dialog does not keep the document alive; it is locked only for building the
    // help link.
    std::weak_ptr<common::KespDocument> product;

    QLineEdit* lineEditName = nullptr;
    QLabel* labelPath = nullptr;
    QLineEdit* lineEditPath = nullptr;
    QLabel* labelLastPath = nullptr;
    QLineEdit* lineEditLastPath = nullptr;
    QWidget* groupBoxVideo = nullptr;
    QComboBox* comboBoxFrameRate = nullptr;
    QCheckBox* checkBoxUseFileFrameRate = nullptr;
    QComboBox* comboBoxPAR = nullptr;
    QCheckBox* checkBoxUseFilePAR = nullptr;
    QLabel* alphaLabel = nullptr;
    QComboBox* comboBoxAlpha = nullptr;
    QCheckBox* checkBoxUseFileAlpha = nullptr;
    QLabel* labelColorLevels = nullptr;
    QComboBox* comboBoxColorLevels = nullptr;
    QLabel* labelColorSpace = nullptr;
    QComboBox* comboBoxColorSpace = nullptr;
    QLabel* labelValueVideoResolution = nullptr;
    QLabel* labelValueVideoColor = nullptr;
    QLabel* labelValueVideoCodec = nullptr;
    QWidget* groupBoxAudio = nullptr;
    QLabel* labelAudio = nullptr;
    QLabel* labelAudioStream = nullptr;
    QComboBox* comboBoxAudioStream = nullptr;
    QLabel* labelAudioMergedPath = nullptr;
    QLineEdit* lineEditAudioMergedPath = nullptr;
    QLabel* labelAudioFormat = nullptr;
    QLabel* labelValueAudioFormat = nullptr;
    QLabel* labelAudioSampleRate = nullptr;
    QLabel* labelValueAudioSampleRate = nullptr;
    QLabel* labelAudioCodec = nullptr;
    QLabel* labelValueAudioCodec = nullptr;
    QWidget* widgetContainer = nullptr;
    QCheckBox* checkBoxPermitHWAcceleration = nullptr;
    QLabel* labelValueContainer = nullptr;
    QLabel* labelValueDuration = nullptr;
    QWidget* groupBoxRelink = nullptr;
    QToolButton* toolButtonRelink = nullptr;
    QWidget* groupBoxInvalid = nullptr;
    QWidget* groupBoxCodec = nullptr;
    QLabel* labelCodecWarning = nullptr;
    common::DialogFooter footer;

    void SetupUi(QWidget* content);
    void Map();
};

// Stacks a grid of sections, an expanding spacer and the footer. Grid rows 0 to 2 hold the name
// and paths, 3 video, 4 audio, 5 the container, and 6 to 8 the three notices. Only structure and
// fixed texts are set here; values come later through the mapper.
void MediaSettingsDialog::Private::SetupUi(QWidget* content)
{
    using form::Named;
    if (content->objectName().isEmpty())
        content->setObjectName(QLatin1String(kContext));
    content->resize(550, 932);
    content->setMinimumWidth(550);
    content->setProperty("fill-background", QStringLiteral("panel"));
    auto* outer = new QVBoxLayout(content);
    outer->setObjectName(QStringLiteral("verticalLayout"));
    outer->setSpacing(0);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* main = Named<QWidget>(content, "widgetMain");
    auto* grid = new QGridLayout(main);
    grid->setObjectName(QStringLiteral("gridLayout_4"));
    grid->setContentsMargins(12, 12, 12, 12);

    grid->addWidget(Caption(main, "labelName", "Name:"), 0, 0);
    lineEditName = Named<QLineEdit>(main, "lineEditName");
    grid->addWidget(lineEditName, 0, 1);
    labelPath = Caption(main, "labelPath", "Path:");
    grid->addWidget(labelPath, 1, 0);
    lineEditPath = ReadOnly(main, "lineEditPath");
    grid->addWidget(lineEditPath, 1, 1);
    labelLastPath = Caption(main, "labelLastPath", "Last Path:");
    grid->addWidget(labelLastPath, 2, 0);
    lineEditLastPath = ReadOnly(main, "lineEditLastPath");
    grid->addWidget(lineEditLastPath, 2, 1);

    QWidget* video = form::Group(main, grid, 3, kContext, "groupBoxVideo", "labelVideo", "Video", "widgetVideo");
    // form::Group returns the inner widget that takes the fields. Its parent is the whole box,
    // heading included, and that is what has to be hidden or shown.
    groupBoxVideo = video->parentWidget();
    auto* videoGrid = new QGridLayout(video);
    videoGrid->setObjectName(QStringLiteral("gridLayout"));
    videoGrid->setContentsMargins(12, 12, 12, 12);
    videoGrid->addWidget(Caption(video, "labelVideoFrameRate", "Frame Rate:"), 0, 0);
    comboBoxFrameRate =
        List(video, "comboBoxFrameRate", {"23.976", "24", "25 (PAL)", "29.97 (NTSC)", "30", "50", "59.94", "60"});
    // Has to stay editable: the constructor and done() use lineEdit(), which is null for a box
    // that is not. NoInsert keeps a typed rate such as 48 from being added to the list.
    comboBoxFrameRate->setEditable(true);
    comboBoxFrameRate->setInsertPolicy(QComboBox::NoInsert);
    videoGrid->addWidget(comboBoxFrameRate, 0, 1);
    checkBoxUseFileFrameRate = FromFile(video, "checkBoxUseFileFrameRate");
    videoGrid->addWidget(checkBoxUseFileFrameRate, 0, 2);
    videoGrid->addWidget(Caption(video, "labelVideoAspectRatio", "Aspect Ratio:"), 1, 0);
    comboBoxPAR = List(video, "comboBoxPAR",
                       {"Square Pixels (1.0)", "DV NTSC (0.91)", "DV NTSC Wide (1.21)", "DV PAL (1.09)",
                        "DV PAL Wide (1.46)", "HD Anamorphic 1080 (1.33)", "DVCPro HD (1.5)", "Anamorphic 2:1 (2.0)"});
    videoGrid->addWidget(comboBoxPAR, 1, 1);
    checkBoxUseFilePAR = FromFile(video, "checkBoxUseFilePAR");
    videoGrid->addWidget(checkBoxUseFilePAR, 1, 2);
    alphaLabel = Caption(video, "alphaLabel", "Alpha:");
    videoGrid->addWidget(alphaLabel, 2, 0);
    comboBoxAlpha = List(video, "comboBoxAlpha", {"Straight", "Premultiplied"});
    videoGrid->addWidget(comboBoxAlpha, 2, 1);
    checkBoxUseFileAlpha = FromFile(video, "checkBoxUseFileAlpha");
    videoGrid->addWidget(checkBoxUseFileAlpha, 2, 2);
    labelColorLevels = Caption(video, "labelColorLevels", "Color Levels:");
    videoGrid->addWidget(labelColorLevels, 3, 0);
    // done() casts this row's number straight to the enum, so the entries must stay in the order
    // of the enum's values. The color space list below follows the same rule.
    comboBoxColorLevels =
        List(video, "comboBoxColorLevels",
             {"Automatic", "Video (Studio)", "Video (Studio) with Super Whites & Blacks", "Computer (Full)"});
    videoGrid->addWidget(comboBoxColorLevels, 3, 1);
    labelColorSpace = Caption(video, "labelColorSpace", "Color Space:");
    videoGrid->addWidget(labelColorSpace, 4, 0);
    comboBoxColorSpace = List(video, "comboBoxColorSpace", {"Automatic", "Rec. 601", "Rec. 709"});
    videoGrid->addWidget(comboBoxColorSpace, 4, 1);
    videoGrid->addWidget(Caption(video, "labelVideoResolution", "Resolution:"), 5, 0);
    labelValueVideoResolution = Value(video, "labelValueVideoResolution");
    videoGrid->addWidget(labelValueVideoResolution, 5, 1);
    videoGrid->addWidget(Caption(video, "labelVideoColor", "Color:"), 6, 0);
    labelValueVideoColor = Value(video, "labelValueVideoColor");
    videoGrid->addWidget(labelValueVideoColor, 6, 1);
    videoGrid->addWidget(Caption(video, "labelVideoCodec", "Codec:"), 7, 0);
    labelValueVideoCodec = Value(video, "labelValueVideoCodec");
    videoGrid->addWidget(labelValueVideoCodec, 7, 1);

    QWidget* audio = form::Group(main, grid, 4, kContext, "groupBoxAudio", "labelAudio", "Audio", "widgetAudio");
    groupBoxAudio = audio->parentWidget();
    // Found by the name given to form::Group above. The two must match, since the constructor
    // changes this heading for merged audio without a null check.
    labelAudio = groupBoxAudio->findChild<QLabel*>(QStringLiteral("labelAudio"));
    auto* audioGrid = new QGridLayout(audio);
    audioGrid->setObjectName(QStringLiteral("gridLayout_2"));
    labelAudioStream = Caption(audio, "labelAudioStream", "Stream:");
    labelAudioStream->setText(QStringLiteral("Stream:"));
    audioGrid->addWidget(labelAudioStream, 0, 0);
    comboBoxAudioStream = Named<QComboBox>(audio, "comboBoxAudioStream");
    audioGrid->addWidget(comboBoxAudioStream, 0, 1);
    labelAudioMergedPath = Caption(audio, "labelAudioMergedPath", "Path:");
    audioGrid->addWidget(labelAudioMergedPath, 1, 0);
    lineEditAudioMergedPath = ReadOnly(audio, "lineEditAudioMergedPath");
    audioGrid->addWidget(lineEditAudioMergedPath, 1, 1);
    labelAudioFormat = Caption(audio, "labelAudioFormat", "Format:");
    audioGrid->addWidget(labelAudioFormat, 2, 0);
    labelValueAudioFormat = Value(audio, "labelValueAudioFormat");
    audioGrid->addWidget(labelValueAudioFormat, 2, 1);
    labelAudioSampleRate = Caption(audio, "labelAudioSampleRate", "Sample Rate:");
    audioGrid->addWidget(labelAudioSampleRate, 3, 0);
    labelValueAudioSampleRate = Value(audio, "labelValueAudioSampleRate");
    audioGrid->addWidget(labelValueAudioSampleRate, 3, 1);
    labelAudioCodec = Caption(audio, "labelAudioCodec", "Codec:");
    audioGrid->addWidget(labelAudioCodec, 4, 0);
    labelValueAudioCodec = Value(audio, "labelValueAudioCodec");
    audioGrid->addWidget(labelValueAudioCodec, 4, 1);

    widgetContainer = Named<QWidget>(main, "widgetContainer");
    auto* containerGrid = new QGridLayout(widgetContainer);
    containerGrid->setObjectName(QStringLiteral("gridLayout_3"));
    containerGrid->setContentsMargins(12, 12, 12, 12);
    checkBoxPermitHWAcceleration = Named<QCheckBox>(widgetContainer, "checkBoxPermitHWAcceleration");
    checkBoxPermitHWAcceleration->setText(FormTr("Use hardware decoding if available"));
    checkBoxPermitHWAcceleration->setChecked(true);
    containerGrid->addWidget(checkBoxPermitHWAcceleration, 0, 1);
    containerGrid->addWidget(Caption(widgetContainer, "labelContainer", "Container:"), 1, 0);
    labelValueContainer = Value(widgetContainer, "labelValueContainer");
    containerGrid->addWidget(labelValueContainer, 1, 1);
    containerGrid->addWidget(Caption(widgetContainer, "labelDuration", "Duration:"), 2, 0);
    labelValueDuration = Value(widgetContainer, "labelValueDuration");
    containerGrid->addWidget(labelValueDuration, 2, 1);
    grid->addWidget(widgetContainer, 5, 0, 1, 2);

    QWidget* offline =
        form::Group(main, grid, 6, kContext, "groupBoxRelink", "labelImage_3", "Relink Media", "widgetOffline_2");
    groupBoxRelink = offline->parentWidget();
    toolButtonRelink =
        form::RelinkLine(offline, kContext, "label_20", "label_21", "The media file could not be found.");

    QWidget* invalid =
        form::Group(main, grid, 7, kContext, "groupBoxInvalid", "labelImage_5", "Invalid Media", "widgetOffline_4");
    groupBoxInvalid = invalid->parentWidget();
    form::Warning(invalid, kContext, "label_24", "label_25", "The media could not be imported.");

    QWidget* codec =
        form::Group(main, grid, 8, kContext, "groupBoxCodec", "labelImage_8", "Unsupported Codec", "widgetOffline_7");
    groupBoxCodec = codec->parentWidget();
    form::Warning(codec, kContext, "label_30", "labelCodecWarning", "");
    labelCodecWarning = codec->findChild<QLabel*>(QStringLiteral("labelCodecWarning"));
    labelCodecWarning->setText(QString());
    // The warning holds line breaks and an anchor, so rich text is set outright instead of being
    // left to Qt's detection. Its link opens in the external browser, by mouse or by keyboard.
    labelCodecWarning->setTextFormat(Qt::RichText);
    labelCodecWarning->setOpenExternalLinks(true);
    labelCodecWarning->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);

    outer->addWidget(main);
    outer->addItem(new QSpacerItem(20, 0, QSizePolicy::Minimum, QSizePolicy::Expanding));
    footer = common::DialogFooter::Build(content, kContext);
    outer->addWidget(footer.widget);
    // Adding the first item to a combo box selects it. Going back to -1 keeps a box from showing a
    // value that no asset supplied. The audio stream box is not listed because it is still empty
    // here.
    for (QComboBox* box : {comboBoxFrameRate, comboBoxPAR, comboBoxAlpha, comboBoxColorLevels, comboBoxColorSpace})
        box->setCurrentIndex(-1);

    QWidget* order[] = {lineEditName,
                        lineEditPath,
                        lineEditLastPath,
                        comboBoxFrameRate,
                        checkBoxUseFileFrameRate,
                        comboBoxPAR,
                        checkBoxUseFilePAR,
                        comboBoxAlpha,
                        checkBoxUseFileAlpha,
                        comboBoxColorLevels,
                        comboBoxColorSpace,
                        comboBoxAudioStream,
                        lineEditAudioMergedPath,
                        checkBoxPermitHWAcceleration,
                        toolButtonRelink,
                        footer.ok,
                        footer.cancel};
    // Links each widget to the one before it, so the 17 entries take 16 calls, made from front to
    // back. The footer's buttons are in the chain, so the footer has to be built before this
    // point.
    for (std::size_t i = 1; i < std::size(order); ++i)
        QWidget::setTabOrder(order[i - 1], order[i]);
}

// Where no property is named, the mapper uses the widget's user property: the text of a line edit,
// the checked state of a check box. Labels have none, and a combo box's is its text, so these name
// theirs. Rows mapped to "visible" show or hide a whole section. The audio section has no such
// row; the constructor decides on it.
void MediaSettingsDialog::Private::Map()
{
    using Rows = MediaSettingsDialogModel;
    mapper.addMapping(lineEditName, Rows::RowName);
    mapper.addMapping(lineEditPath, Rows::RowPath);
    mapper.addMapping(lineEditLastPath, Rows::RowLastPath);
    mapper.addMapping(groupBoxVideo, Rows::RowHasVideo, "visible");
    mapper.addMapping(checkBoxUseFileFrameRate, Rows::RowFrameRateFromFile);
    mapper.addMapping(comboBoxFrameRate, Rows::RowFrameRate, "currentText");
    mapper.addMapping(comboBoxPAR, Rows::RowPixelAspect, "currentIndex");
    mapper.addMapping(checkBoxUseFilePAR, Rows::RowPixelAspectFromFile);
    mapper.addMapping(comboBoxAlpha, Rows::RowAlpha, "currentIndex");
    mapper.addMapping(checkBoxUseFileAlpha, Rows::RowAlphaFromFile);
    mapper.addMapping(comboBoxColorLevels, Rows::RowColorLevels, "currentIndex");
    mapper.addMapping(comboBoxColorSpace, Rows::RowColorSpace, "currentIndex");
    mapper.addMapping(labelValueVideoResolution, Rows::RowResolution, "text");
    mapper.addMapping(labelValueVideoColor, Rows::RowBitDepth, "text");
    mapper.addMapping(labelValueVideoCodec, Rows::RowVideoCodec, "text");
    mapper.addMapping(labelValueAudioFormat, Rows::RowAudioFormat, "text");
    mapper.addMapping(labelValueAudioSampleRate, Rows::RowAudioSampleRate, "text");
    mapper.addMapping(labelValueAudioCodec, Rows::RowAudioCodec, "text");
    mapper.addMapping(labelValueContainer, Rows::RowContainer, "text");
    mapper.addMapping(labelValueDuration, Rows::RowDuration, "text");
    mapper.addMapping(widgetContainer, Rows::RowHasContent, "visible");
    mapper.addMapping(groupBoxRelink, Rows::RowFileMissing, "visible");
    mapper.addMapping(groupBoxInvalid, Rows::RowInvalid, "visible");
    mapper.addMapping(groupBoxCodec, Rows::RowCodecMissing, "visible");
    mapper.addMapping(lineEditAudioMergedPath, Rows::RowMergedAudioPath);
    mapper.addMapping(checkBoxPermitHWAcceleration, Rows::RowHardwareDecoding);
    mapper.addMapping(comboBoxAudioStream, Rows::RowAudioStreamIndex, "currentIndex");
}

// Builds the form, connects it, and only then loads the asset into the model. The visibility of
// single fields is decided once, here; a later Reload refreshes only the model and the codec
// warning.
MediaSettingsDialog::MediaSettingsDialog(const std::shared_ptr<ledra::MediaAsset>& asset,
                                         const std::shared_ptr<common::KespDocument>& product, QWidget* parent)
    : KespDialog(QCoreApplication::translate(kContext, "Media Properties"), parent, common::NoFramelessFlags)
    , d(std::make_unique<Private>())
{
    d->SetupUi(ContentWidget());
    QDataWidgetMapper& mapper = d->mapper;
    mapper.setModel(&d->model);
    // Each property is a row of the model, hence vertical. Changing the orientation drops existing
    // mappings, and addMapping installs the delegate current at that time as the widget's event
    // filter, so both are set before Map().
    mapper.setOrientation(Qt::Vertical);
    mapper.setItemDelegate(new kivo::WidgetMapperDelegate(this));
    d->Map();
    // The mapper does not follow a model reset by itself; toFirst makes it read all rows into the
    // widgets again. It must be connected before the asset is loaded below.
    connect(&d->model, &QAbstractItemModel::modelReset, &mapper, &QDataWidgetMapper::toFirst);
    connect(d->footer.ok, &QToolButton::clicked, this, &QDialog::accept);
    connect(d->footer.cancel, &QToolButton::clicked, this, &QDialog::reject);
    connect(d->toolButtonRelink, &QToolButton::clicked, this, &MediaSettingsDialog::Relink);
    auto* rateValidator = new common::FramerateValidator(1.0, 100.0, this);
    d->comboBoxFrameRate->setValidator(rateValidator);
    // A disabled box is never marked invalid: it shows the file's own rate, which the user cannot
    // correct there. With valid false and the box disabled, the result is still true.
    connect(rateValidator, &common::FramerateValidator::ValidStateChanged, this, [this](bool valid) {
        common::ShowValidity(d->comboBoxFrameRate, valid || !d->comboBoxFrameRate->isEnabled());
    });
    // The limit is read from the field at this moment, so a maximum length set later would not
    // reach the validator.
    auto* nameValidator = new common::StringLengthValidator(d->lineEditName->maxLength(), this);
    d->lineEditName->setValidator(nameValidator);
    connect(nameValidator, &common::StringLengthValidator::ValidStateChanged, this,
            [this](bool valid) { common::ShowValidity(d->lineEditName, valid); });
    d->product = product;

    d->asset = asset;
    // Ties the dialog to its size hint: the user cannot resize it, and it grows or shrinks as
    // sections appear or disappear.
    layout()->setSizeConstraint(QLayout::SetFixedSize);
    const bool range = asset && asset->IsImageSequence();
    SetVisible({d->labelLastPath, d->lineEditLastPath}, range);
    if (range)
        d->labelPath->setText(FormTr("First Path"));
    // An image sequence is given its rate by the user, so there is no "From File" choice. done()
    // likewise always records a sequence's rate as overridden.
    if (range) {
        d->checkBoxUseFileFrameRate->hide();
        d->comboBoxFrameRate->setEnabled(true);
    }
    const bool hasVideo = asset && asset->HasVideo();
    const bool hasAudio = asset && asset->HasAudio();
    const bool merged = asset && asset->IsMerged();
    // Stream details are read only when there is a video stream. Alpha controls appear for channel
    // orders 2 to 5 inclusive: 5 shows them, 6 hides them.
    if (hasVideo) {
        const ledra::MediaVideoStreamInfo& video = asset->VideoStreamInfo();
        SetVisible({d->comboBoxAlpha, d->checkBoxUseFileAlpha, d->alphaLabel},
                   video.pixelChannelOrder >= 2 && video.pixelChannelOrder <= 5);
        SetVisible({d->comboBoxColorLevels, d->labelColorLevels}, video.colorLevelsValid);
        SetVisible({d->comboBoxColorSpace, d->labelColorSpace}, video.colorSpaceValid);
    }
    d->labelAudio->setText(merged ? FormTr("Audio (Merged)") : FormTr("Audio"));
    SetVisible({d->labelAudioFormat, d->labelAudioSampleRate, d->labelAudioCodec, d->labelValueAudioFormat,
                d->labelValueAudioSampleRate, d->labelValueAudioCodec},
               hasAudio);
    SetVisible({d->labelAudioMergedPath, d->lineEditAudioMergedPath}, merged);
    const std::size_t streams = asset ? asset->AudioStreamCount() : 0;
    // Must be filled before the asset reaches the model, because the mapped row selects by index
    // and an index into an empty box selects nothing.
    for (std::size_t i = 0; i < streams; ++i) {
        const std::string title = asset->AudioStreamInfo(i).title;
        const int number = int(i) + 1;
        // Numbers start at 1: stream 0 without a title becomes "Audio 1", stream 1 titled "Music"
        // becomes "Audio 2 - Music". The title is inserted last, so a "%1" inside it is left
        // alone.
        d->comboBoxAudioStream->insertItem(
            int(i),
            title.empty() ? QCoreApplication::translate(kContext, "Audio %1", "Audio stream index").arg(number)
                          : QCoreApplication::translate(kContext, "Audio %1 - %2", "Audio stream index")
                                .arg(number)
                                .arg(QString::fromStdString(title)));
    }
    // With a single stream there is nothing to choose, so the list is hidden. The section itself
    // also shows for a merged asset without audio streams, for the sake of its path line.
    SetVisible({d->labelAudioStream, d->comboBoxAudioStream}, hasAudio && streams > 1);
    d->groupBoxAudio->setVisible(hasAudio || merged);

    d->model.SetAsset(asset);
    UpdateCodecWarning();

    // The check boxes now hold the asset's state, but clicked fires only for the user, so the
    // first enabled state is set by hand. A sequence keeps its rate box enabled even if the hidden
    // check box is ticked. Afterwards clicked passes the checked state to setDisabled: ticking
    // "From File" locks the list.
    d->comboBoxFrameRate->setEnabled(!d->checkBoxUseFileFrameRate->isChecked() || range);
    d->comboBoxPAR->setEnabled(!d->checkBoxUseFilePAR->isChecked());
    d->comboBoxAlpha->setEnabled(!d->checkBoxUseFileAlpha->isChecked());
    connect(d->checkBoxUseFileFrameRate, &QCheckBox::clicked, d->comboBoxFrameRate, &QWidget::setDisabled);
    connect(d->checkBoxUseFilePAR, &QCheckBox::clicked, d->comboBoxPAR, &QWidget::setDisabled);
    connect(d->checkBoxUseFileAlpha, &QCheckBox::clicked, d->comboBoxAlpha, &QWidget::setDisabled);
    SetDefaultButton(d->footer.ok);
    // The captured pointer keeps the asset alive as long as this connection exists.
    connect(this, &MediaSettingsDialog::Reload, this, [this, asset] {
        d->model.SetAsset(asset);
        UpdateCodecWarning();
    });
    // A choice from a list reaches its row at once; a typed rate when its field is left.
    using Rows = MediaSettingsDialogModel;
    const std::pair<QComboBox*, int> lists[] = {{d->comboBoxPAR, Rows::RowPixelAspect},
                                                {d->comboBoxAlpha, Rows::RowAlpha},
                                                {d->comboBoxColorLevels, Rows::RowColorLevels},
                                                {d->comboBoxColorSpace, Rows::RowColorSpace},
                                                {d->comboBoxAudioStream, Rows::RowAudioStreamIndex}};
    for (const auto& [box, row] : lists) {
        // A plain copy, because lambdas cannot capture a structured binding before C++20. The
        // activated signal fires only for the user's choices, so values the mapper puts in the
        // boxes do not come back through here.
        const int at = row;
        connect(box, qOverload<int>(&QComboBox::activated), this,
                [this, at](int index) { d->model.setData(d->model.index(at, 0), index); });
    }
    connect(d->comboBoxFrameRate, qOverload<int>(&QComboBox::activated), this,
            [this] { d->model.setData(d->model.index(Rows::RowFrameRate, 0), d->comboBoxFrameRate->currentText()); });
    // With a validator set, editingFinished is held back while the text is not acceptable, so a
    // half-typed rate does not reach the model this way.
    connect(d->comboBoxFrameRate->lineEdit(), &QLineEdit::editingFinished, this,
            [this] { d->model.setData(d->model.index(Rows::RowFrameRate, 0), d->comboBoxFrameRate->currentText()); });
    // Unlike activated, this signal also fires when code changes the index. Connecting it last
    // keeps the filling of the list and the first load from calling SetAudioStream; a Reload that
    // moves the index does call it.
    connect(d->comboBoxAudioStream, qOverload<int>(&QComboBox::currentIndexChanged), this,
            [this, asset](int index) { d->model.SetAudioStream(asset, index); });
    d->lineEditName->selectAll();
}

// Defined here because destroying the unique_ptr needs the complete Private type.
MediaSettingsDialog::~MediaSettingsDialog() = default;

// The model belongs to the dialog, and the pointer is valid only as long as the dialog is.
MediaSettingsDialogModel* MediaSettingsDialog::Model() const { return &d->model; }

// Sets only the text, empty when no decoder is missing; the section's visibility comes from its
// model row. If the document is gone, edition 0 is used for the link.
void MediaSettingsDialog::UpdateCodecWarning()
{
    QString text;
    if (HEVCDecoderMissing(d->asset)) {
        const auto product = d->product.lock();
        QString url;
        try {
            url = common::KespApplication::WebPageUrl(product ? product->ProductEdition() : 0, QStringLiteral("hevc"))
                      .toString();
        } catch (const std::exception&) {
            // An edition without help pages: the text without a working link.
        }
        text = FormTr("Support for this video requires HEVC Video Extensions to be installed.<br><br>")
            + FormTr("You can obtain the HEVC Video Extensions from the Microsoft Store:<br><a href=\"%1\">HEVC Video "
                     "Extensions</a> (link opens in browser)")
                  .arg(url);
    }
    d->labelCodecWarning->setText(text);
}

// Runs for OK and Cancel alike. The pending text is stored before the base class closes the
// dialog, so whoever is told of the closing finds the model up to date. After a cancel the model
// may hold new text, but no record is emitted.
void MediaSettingsDialog::done(int result)
{
    // Text still being typed reaches the model first. Only the two text fields: submitting every
    // row would write the shown file values back over the current ones.
    MediaSettingsDialogModel& rows = d->model;
    // Writes only on a difference, so an untouched field causes no model change.
    const auto take = [&rows](int row, const QString& text) {
        if (rows.data(rows.index(row, 0)).toString() != text)
            rows.setData(rows.index(row, 0), text);
    };
    take(MediaSettingsDialogModel::RowName, d->lineEditName->text());
    // Only typing sets the modified flag; text set by code clears it. A rate that is merely
    // displayed is therefore never taken for the user's.
    if (d->comboBoxFrameRate->isEnabled() && d->comboBoxFrameRate->lineEdit()->isModified())
        rows.setData(rows.index(MediaSettingsDialogModel::RowFrameRate, 0), d->comboBoxFrameRate->currentText());
    KespDialog::done(result);
    if (result != QDialog::Accepted)
        return;
    using Rows = MediaSettingsDialogModel;
    const MediaSettingsDialogModel& model = d->model;
    const auto row = [&model](int r) { return model.data(model.index(r, 0)); };
    // Taken at the time of closing, so the comparison is with the asset's present settings, not
    // those it had when the dialog opened.
    const common::MediaAssetInfo current(d->asset);
    // Every field that Differ compares has to be assigned below; one left at its default could
    // pass for a change.
    common::MediaAssetInfo record;
    record.name = row(Rows::RowName).toString().toStdWString();
    record.frameRateOverridden = (d->asset && d->asset->IsImageSequence()) || !model.FrameRateFromFile();
    record.videoStreamIndex = model.VideoStreamIndex();
    record.audioStreamIndex = row(Rows::RowAudioStreamIndex).toULongLong();
    record.pixelAspectOverridden = !model.PixelAspectFromFile();
    record.alphaOverridden = !model.AlphaFromFile();
    // A rate outside what the list accepts would stop the clip; the asset keeps its own.
    const double rate = model.FrameRateInUse();
    // The limits equal those of the rate validator and are inclusive: 100 is taken, while 0.5 and
    // 120 fall back to the asset's rate. A NaN fails both comparisons and falls back too.
    record.frameRate = rate >= 1.0 && rate <= 100.0 ? rate : current.frameRate;
    record.pixelAspectRatio = ledra::PAR(model.CurrentPixelAspect());
    record.alphaMode = ledra::AlphaMode(model.CurrentAlpha());
    record.colorLevels = ledra::YUVColorLevels(row(Rows::RowColorLevels).toInt());
    // Color levels and color space have no "From File" box; any choice other than Automatic is
    // itself the override.
    record.colorLevelsOverridden = record.colorLevels != ledra::YUVColorLevels_Automatic;
    record.colorSpace = ledra::ColorSpaceStd(row(Rows::RowColorSpace).toInt());
    record.colorSpaceOverridden = record.colorSpace != ledra::ColorSpaceStd_Automatic;
    record.hardwareAccelerationPermitted = row(Rows::RowHardwareDecoding).toBool();
    // Pressing OK without changing anything emits nothing, so receivers are not asked to apply
    // identical settings.
    if (Differ(record, current))
        emit CommitData(record);
}

} // namespace kesp::ui::media
