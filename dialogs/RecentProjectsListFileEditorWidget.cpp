/*
 * Builds a two-line row from one project entry and formats its texts. The constructor creates the
 * labels with placeholder texts, then copies the path and time stamp, looks at the file on disk
 * and fills in name, age, size and tool tip. Nothing updates these later, so a current age or size
 * takes a new widget. The two static formatters keep no state and can be used without a widget.
 */
#include "dialogs/RecentProjectsListFileEditorWidget.h"

#include "common/TimeDisplayFormat.h"
#include "common/TimeFormatUtilities.h"
#include "engines/kivo/ElidedLabel.h"
#include "projectio/FileUtilities.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

namespace kesp::ui::common {
namespace {

constexpr qint64 kKiloByte = 1024;
constexpr qint64 kMegaByte = 1048576;
constexpr qint64 kGigaByte = 1073741824;

} // namespace

struct RecentProjectsListFileEditorWidget::Private {
    QPointer<QVBoxLayout> layout;
    QPointer<kivo::ElidedLabel> nameLabel;
    QPointer<QLabel> infoLabel;
    QString path;
    QDateTime timeStamp;
};

QString RecentProjectsListFileEditorWidget::AgeText(const QDateTime& timeStamp)
{
    // Positive for a time stamp in the past. A zero or negative difference skips the formatter,
    // which keeps it out of the unsigned cast and gives the empty text that becomes "Just now".
    const qint64 seconds = timeStamp.secsTo(QDateTime::currentDateTime());
    // An entry stamped in the future (a clock that was changed) counts as new.
    const QString duration = seconds > 0
        ? TimeFormatUtilities::DurationText(TimeDisplayApproximate, static_cast<quint64>(seconds) * 1000)
        : QString();
    return duration.isEmpty() ? tr("Just now") : duration + tr(" ago");
}

QString RecentProjectsListFileEditorWidget::InfoText(const QString& ageText, qint64 size)
{
    // The comparisons are strict and the division drops the remainder: 1536 bytes give "1 KB",
    // while exactly 1024 bytes still give "1024 Bytes" and exactly 1048576 give "1024 KB".
    if (size > kGigaByte)
        return tr("%1 | %2 GB").arg(ageText).arg(size / kGigaByte);
    if (size > kMegaByte)
        return tr("%1 | %2 MB").arg(ageText).arg(size / kMegaByte);
    if (size > kKiloByte)
        return tr("%1 | %2 KB").arg(ageText).arg(size / kKiloByte);
    return tr("%1 | %2 Bytes").arg(ageText).arg(size);
}

RecentProjectsListFileEditorWidget::RecentProjectsListFileEditorWidget(const ProjectFileInfo& info, QWidget* parent)
    : QWidget(parent)
    , d(std::make_unique<Private>())
{
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("RecentProjectsListFileEditorWidget"));
    resize(295, 70);
    d->layout = new QVBoxLayout(this);
    d->layout->setObjectName(QStringLiteral("verticalLayout"));
    d->layout->setSpacing(5);
    d->layout->setContentsMargins(0, 15, 0, 15);
    d->nameLabel = new kivo::ElidedLabel(this);
    d->nameLabel->setObjectName(QStringLiteral("labelFileName"));
    d->nameLabel->setText(QStringLiteral("<FileName>"));
    d->nameLabel->setProperty("special-style", QStringLiteral("file-name"));
    d->infoLabel = new QLabel(this);
    d->infoLabel->setObjectName(QStringLiteral("labelFileInfo"));
    d->infoLabel->setText(QStringLiteral("<FileInfo>"));
    d->infoLabel->setProperty("special-style", QStringLiteral("file-info"));
    d->layout->addWidget(d->nameLabel);
    d->layout->addWidget(d->infoLabel);
    QMetaObject::connectSlotsByName(this);

    d->path = info.path;
    d->timeStamp = info.time;
    const QFileInfo file(d->path);
    d->nameLabel->setText(QDir::toNativeSeparators(file.fileName()));
    // A file that is gone shows as 0 Bytes, and its modification time in the tool tip stays blank.
    d->infoLabel->setText(InfoText(AgeText(d->timeStamp), file.exists() ? file.size() : 0));
    setToolTip(
        tr("Path: %1\n\nLast Modified: %2")
            .arg(QDir::toNativeSeparators(file.absoluteFilePath()),
                 file.exists() ? file.lastModified().toString(QStringLiteral("dd MMMM yyyy hh:mm")) : QString()));
    setCursor(Qt::PointingHandCursor);
    // With this policy Qt builds the context menu from the widget's own actions, so adding the
    // action below is enough to show it.
    setContextMenuPolicy(Qt::ActionsContextMenu);
    auto* reveal = new QAction(tr("Open Project Location..."), this);
    addAction(reveal);
    connect(reveal, &QAction::triggered, this, [this] { FileUtilities::RevealInExplorer(d->path); });
}

RecentProjectsListFileEditorWidget::~RecentProjectsListFileEditorWidget() = default;

} // namespace kesp::ui::common
