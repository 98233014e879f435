/*
 * Builds the import form, fills it from a scene's summary and, once accepted, sends the edited
 * summary out by signal. The widgets are created first, then the validators and connections, then
 * the values. The two functions at the end are separate: they ask for a camera file and remember
 * its folder for the next time.
 */
#include "prerender/CameraTrackingDialog.h"

#include "common/settings/KespUserPref.h"
#include "engines/kivo/IntegerScrubberSpinBox.h"
#include "platform/KnownFolders.h"
#include "projectio/FileUtilities.h"
#include "projectio/KespFileFilter.h"
#include "widgets/DialogFooter.h"
#include "widgets/FramerateValidator.h"
#include "widgets/SettingsFormParts.h"
#include "widgets/StringLengthValidator.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QSpacerItem>
#include <QStyle>
#include <QToolButton>

#include <algorithm>

namespace kesp::ui::media {

namespace {

constexpr const char* kContext = "CameraTrackingDialog";
constexpr double kFallbackFrameRate = 25.0;

QString Tr(const char* text) { return QCoreApplication::translate(kContext, text); }

// A style sheet rule that selects on a property is not applied again when the property changes, so
// the widget is unpolished and polished to make its new state show.
void ShowValid(QWidget* widget, bool valid)
{
    widget->setProperty("valid", valid);
    widget->style()->unpolish(widget);
    widget->style()->polish(widget);
}

} // namespace

// The summary as it was given, and the widgets that hold the user's edits. The widgets belong to
// the Qt parent tree; these pointers only reach them.
struct CameraTrackingDialog::Private {
    CameraTrackingFactory::FileInfo info;
    QLineEdit* name = nullptr;
    QComboBox* frameRate = nullptr;
    kivo::IntegerScrubberSpinBox* points = nullptr;
    QCheckBox* importVideo = nullptr;
    QLineEdit* videoPath = nullptr;
    QToolButton* cancel = nullptr;
    QToolButton* create = nullptr;

    void Build(QWidget* content)
    {
        content->setObjectName(QStringLiteral("CameraTrackingDialog"));
        content->resize(440, 313);
        content->setMinimumWidth(440);
        content->setMaximumWidth(440);
        QVBoxLayout* root = form::Root(content);

        auto* main = form::Named<QWidget>(content, "widgetMain");
        auto* grid = new QGridLayout(main);
        grid->setObjectName(QStringLiteral("gridLayout_2"));
        grid->setSpacing(6);
        grid->setContentsMargins(12, 12, 12, 12);
        QLabel* nameLabel = form::Caption(main, kContext, "labelName", "Name:");
        name = form::Named<QLineEdit>(main, "lineEditName");
        nameLabel->setBuddy(name);
        grid->addWidget(nameLabel, 0, 0);
        grid->addWidget(name, 0, 1);

        QWidget* fields = form::Group(main, grid, 1, kContext, "groupBoxFileInformation", "labelFileInformation",
                                      "File Information", "widgetFileInformation");
        fields->parentWidget()->layout()->setObjectName(QStringLiteral("verticalLayout_3"));
        auto* fieldGrid = new QGridLayout(fields);
        fieldGrid->setObjectName(QStringLiteral("gridLayout"));
        fieldGrid->setSpacing(6);
        fieldGrid->setContentsMargins(12, 12, 12, 12);
        fieldGrid->addWidget(form::Caption(fields, kContext, "labelFrameRate", "Frame Rate:"), 0, 0);
        frameRate = form::Named<QComboBox>(fields, "comboBoxFrameRate");
        frameRate->setEditable(true);
        // A rate typed by hand stays in the edit field and is not added to the list.
        frameRate->setInsertPolicy(QComboBox::NoInsert);
        for (const char* item : {"23.976", "24", "25 (PAL)", "29.97 (NTSC)", "30", "50", "59.94", "60"})
            frameRate->addItem(Tr(item));
        // No list item is chosen; `Fill` puts the scene's own rate into the edit field.
        frameRate->setCurrentIndex(-1);
        fieldGrid->addWidget(frameRate, 0, 1);
        QLabel* pointsLabel = form::Caption(fields, kContext, "labelNumberOfPoints", "Number of Points:");
        points = form::Named<kivo::IntegerScrubberSpinBox>(fields, "spinBoxNumberOfPoints");
        points->setMaximum(kMaximumPoints);
        points->setSizePolicy(QSizePolicy::Expanding, points->sizePolicy().verticalPolicy());
        pointsLabel->setBuddy(points);
        fieldGrid->addWidget(pointsLabel, 1, 0);
        fieldGrid->addWidget(points, 1, 1);
        importVideo = form::Named<QCheckBox>(fields, "checkBoxImportVideo");
        importVideo->setText(Tr("Import Video"));
        fieldGrid->addWidget(importVideo, 2, 1);
        videoPath = form::Named<QLineEdit>(fields, "lineEditVideoPath");
        videoPath->setReadOnly(true);
        videoPath->setFocusPolicy(Qt::NoFocus);
        videoPath->setText(Tr("No video path found"));
        fieldGrid->addWidget(videoPath, 3, 1);
        // The spacer takes up spare height, so the fields stay together at the top.
        grid->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding), 2, 0);
        root->addWidget(main);

        common::DialogFooter footer = common::DialogFooter::Build(content, kContext);
        cancel = footer.cancel;
        create = footer.ok;
        create->setText(Tr("Create"));
        root->addWidget(footer.widget);

        QWidget::setTabOrder(name, frameRate);
        QWidget::setTabOrder(frameRate, points);
        QWidget::setTabOrder(points, importVideo);
        QWidget::setTabOrder(importVideo, create);
        QWidget::setTabOrder(create, cancel);
        QWidget::setTabOrder(cancel, videoPath);
    }

    void Fill()
    {
        name->setText(info.name);
        // Six significant digits keep the text short: 25.0 shows as "25", and 29.97003 as "29.97".
        frameRate->setEditText(QString::number(info.frameRate, 'g', 6));
        // With 120 locators the box starts at 50 and goes up to 120; with 12 it starts at 12,
        // which is also its limit. A negative count is taken as 0.
        const int count = std::max(0, info.locatorCount);
        points->setValue(std::min(count, kStartPoints));
        points->setMaximum(count);
        const bool video = !info.mediaPath.isEmpty();
        if (video)
            videoPath->setText(info.mediaPath);
        // Without a video the box is cleared and disabled, so the user cannot ask for footage that
        // was not found.
        importVideo->setChecked(video);
        importVideo->setEnabled(video);
        name->selectAll();
    }
};

CameraTrackingDialog::CameraTrackingDialog(const CameraTrackingFactory::FileInfo& info, QWidget* parent)
    : KespDialog(Tr("Camera Tracking Import"), parent, common::NoFramelessFlags)
    , d(std::make_unique<Private>())
{
    d->info = info;
    // Limits the offer, whatever the scene holds: 1000 locators count as 250 here, and `Fill`
    // takes its range from this value.
    d->info.locatorCount = std::min(info.locatorCount, kMaximumPoints);
    d->Build(ContentWidget());

    auto* nameValidator = new common::StringLengthValidator(d->name->maxLength(), d->name);
    d->name->setValidator(nameValidator);
    connect(nameValidator, &common::StringLengthValidator::ValidStateChanged, this,
            [this](bool valid) { ShowValid(d->name, valid); });
    auto* rateValidator = new common::FramerateValidator(1.0, 100.0, d->frameRate);
    d->frameRate->setValidator(rateValidator);
    connect(rateValidator, &common::FramerateValidator::ValidStateChanged, this,
            [this](bool valid) { ShowValid(d->frameRate, valid); });

    SetDefaultButton(d->create);
    connect(d->create, &QToolButton::clicked, this, &QDialog::accept);
    connect(d->cancel, &QToolButton::clicked, this, &CameraTrackingDialog::reject);
    // Runs last, so the validators and their connections are in place when the texts arrive.
    d->Fill();
}

// Defined here because `Private` must be a complete type where the unique_ptr deletes it.
CameraTrackingDialog::~CameraTrackingDialog() = default;

// Accepting and rejecting both end here. The base class closes the dialog first; the edited
// summary then goes out for an accepted dialog alone.
void CameraTrackingDialog::done(int result)
{
    KespDialog::done(result);
    if (result != QDialog::Accepted)
        return;
    CameraTrackingFactory::FileInfo edited;
    edited.name = d->name->text();
    // An item's label follows its rate ("29.97 (NTSC)"): the leading number is the rate.
    static const QRegularExpression leading(QStringLiteral(R"(^\s*([0-9]*\.?[0-9]+))"));
    const QRegularExpressionMatch number = leading.match(d->frameRate->currentText());
    bool ok = false;
    // "29.97 (NTSC)" gives 29.97. Text with no leading number leaves `ok` false, and the fallback
    // of 25 applies, as it does for a rate of 0.
    edited.frameRate = number.hasMatch() ? number.captured(1).toDouble(&ok) : 0.0;
    if (!ok || !(edited.frameRate > 0.0))
        edited.frameRate = kFallbackFrameRate;
    edited.locatorCount = d->points->value();
    // An empty path tells the receiver that the footage is not wanted.
    edited.mediaPath = d->importVideo->isChecked() ? d->info.mediaPath : QString();
    edited.filePath = d->info.filePath;
    emit SignalFinished(edited);
}

// Uses one dialog for both directions: saving accepts a name that does not exist yet, while
// reading insists on an existing file.
QString AskCameraDataPath(QWidget* parent, const QString& title, const QString& key, const QString& name, bool save)
{
    const QString folder = common::FileUtilities::RecentFolderPath(
        key, QStringLiteral("RecentFolders"), platform::KnownFolders::Path(platform::KnownFolder::Desktop));
    // With a name, the dialog starts on that file inside the folder; without one, it starts in the
    // folder itself.
    QFileDialog dialog(parent, title, name.isEmpty() ? folder : QDir(folder).filePath(name),
                       KespFileFilter::FbxCameraFilter());
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    // A name typed without a suffix gets one: "shot" becomes "shot.fbx".
    if (save)
        dialog.setDefaultSuffix(QStringLiteral("fbx"));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return QString();
    const QString path = dialog.selectedFiles().first();
    // Stored only after a file was chosen, so cancelling keeps the folder remembered before.
    common::KespUserPref::SetValue(QStringLiteral("RecentFolders"), key, QFileInfo(path).absolutePath());
    return path;
}

// Opens for reading with no file name offered, and keeps its folder under a key of its own.
QString AskFbxCameraFile(QWidget* parent)
{
    return AskCameraDataPath(
        parent,
        QCoreApplication::translate("CompositionActions",
                                    QT_TRANSLATE_NOOP("CompositionActions", "Import Camera From FilmBox")),
        QStringLiteral("ImportCameraFromFBX"), QString(), false);
}

} // namespace kesp::ui::media
