#include "prerender/CameraTrackingDialog.h"

#include "engines/kivo/IntegerScrubberSpinBox.h"
#include "widgets/DialogFooter.h"
#include "widgets/FramerateValidator.h"
#include "widgets/StringLengthValidator.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QGridLayout>
#include <QGroupBox>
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

template <typename T>
T* Named(QWidget* parent, const char* name)
{
    auto* widget = new T(parent);
    widget->setObjectName(QLatin1String(name));
    return widget;
}

QLabel* Caption(QWidget* parent, const char* name, const char* text)
{
    auto* label = Named<QLabel>(parent, name);
    label->setText(Tr(text));
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    label->setProperty("special-style", QStringLiteral("property-label"));
    return label;
}

void ShowValid(QWidget* widget, bool valid)
{
    widget->setProperty("valid", valid);
    widget->style()->unpolish(widget);
    widget->style()->polish(widget);
}

} // namespace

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
        content->setProperty("fill-background", QStringLiteral("panel"));
        auto* root = new QVBoxLayout(content);
        root->setObjectName(QStringLiteral("verticalLayout"));
        root->setSpacing(0);
        root->setContentsMargins(0, 0, 0, 0);

        auto* main = Named<QWidget>(content, "widgetMain");
        auto* grid = new QGridLayout(main);
        grid->setObjectName(QStringLiteral("gridLayout_2"));
        grid->setSpacing(6);
        grid->setContentsMargins(12, 12, 12, 12);
        QLabel* nameLabel = Caption(main, "labelName", "Name:");
        name = Named<QLineEdit>(main, "lineEditName");
        nameLabel->setBuddy(name);
        grid->addWidget(nameLabel, 0, 0);
        grid->addWidget(name, 0, 1);

        auto* group = Named<QGroupBox>(main, "groupBoxFileInformation");
        auto* groupLayout = new QVBoxLayout(group);
        groupLayout->setObjectName(QStringLiteral("verticalLayout_3"));
        groupLayout->setSpacing(0);
        groupLayout->setContentsMargins(0, 0, 0, 0);
        auto* heading = Named<QLabel>(group, "labelFileInformation");
        heading->setText(Tr("File Information"));
        heading->setProperty("heading", true);
        groupLayout->addWidget(heading);
        auto* fields = Named<QWidget>(group, "widgetFileInformation");
        groupLayout->addWidget(fields);
        auto* fieldGrid = new QGridLayout(fields);
        fieldGrid->setObjectName(QStringLiteral("gridLayout"));
        fieldGrid->setSpacing(6);
        fieldGrid->setContentsMargins(12, 12, 12, 12);
        fieldGrid->addWidget(Caption(fields, "labelFrameRate", "Frame Rate:"), 0, 0);
        frameRate = Named<QComboBox>(fields, "comboBoxFrameRate");
        frameRate->setEditable(true);
        frameRate->setInsertPolicy(QComboBox::NoInsert);
        for (const char* item : {"23.976", "24", "25 (PAL)", "29.97 (NTSC)", "30", "50", "59.94", "60"})
            frameRate->addItem(Tr(item));
        frameRate->setCurrentIndex(-1);
        fieldGrid->addWidget(frameRate, 0, 1);
        QLabel* pointsLabel = Caption(fields, "labelNumberOfPoints", "Number of Points:");
        points = Named<kivo::IntegerScrubberSpinBox>(fields, "spinBoxNumberOfPoints");
        points->setMaximum(kMaximumPoints);
        points->setSizePolicy(QSizePolicy::Expanding, points->sizePolicy().verticalPolicy());
        pointsLabel->setBuddy(points);
        fieldGrid->addWidget(pointsLabel, 1, 0);
        fieldGrid->addWidget(points, 1, 1);
        importVideo = Named<QCheckBox>(fields, "checkBoxImportVideo");
        importVideo->setText(Tr("Import Video"));
        fieldGrid->addWidget(importVideo, 2, 1);
        videoPath = Named<QLineEdit>(fields, "lineEditVideoPath");
        videoPath->setReadOnly(true);
        videoPath->setFocusPolicy(Qt::NoFocus);
        videoPath->setText(Tr("No video path found"));
        fieldGrid->addWidget(videoPath, 3, 1);
        grid->addWidget(group, 1, 0, 1, 2);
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
        frameRate->setEditText(QString::number(info.frameRate, 'g', 6));
        const int count = std::max(0, info.locatorCount);
        points->setValue(std::min(count, kStartPoints));
        points->setMaximum(count);
        const bool video = !info.mediaPath.isEmpty();
        if (video)
            videoPath->setText(info.mediaPath);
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
    d->Fill();
}

CameraTrackingDialog::~CameraTrackingDialog() = default;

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
    edited.frameRate = number.hasMatch() ? number.captured(1).toDouble(&ok) : 0.0;
    if (!ok || !(edited.frameRate > 0.0))
        edited.frameRate = kFallbackFrameRate;
    edited.locatorCount = d->points->value();
    edited.mediaPath = d->importVideo->isChecked() ? d->info.mediaPath : QString();
    edited.filePath = d->info.filePath;
    emit SignalFinished(edited);
}

} // namespace kesp::ui::media
