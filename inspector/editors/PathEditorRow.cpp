/*
 * Builds and runs the path row that an editor widget places in itself. Build makes the controls
 * and has to come before Set and StartFolder, which use the line edit. Set keeps the stored path
 * and the shown text together, while StartFolder and Remember read and write the same preference
 * group. The buttons are made here but not connected.
 */
#include "inspector/editors/PathEditorRow.h"

#include "common/settings/KespUserPref.h"
#include "engines/kivo/ElidedLineEdit.h"
#include "platform/KnownFolders.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QToolButton>

namespace kesp::ui::common {
namespace {

const QString kRecentFolders = QStringLiteral("RecentFolders");

} // namespace

void PathEditorRow::Build(QWidget* widget, const char* context, const char* editName, const char* browseName,
                          const char* placeholder, const char* browseTip, const char* clearTip)
{
    widget->setMinimumSize(0, 20);
    widget->setMaximumSize(16777215, 20);
    // The layout and the controls are owned by `widget` through Qt's parent rule; the pointers
    // kept here are only borrowed and end with it.
    layout = new QHBoxLayout(widget);
    layout->setObjectName(QStringLiteral("horizontalLayout"));
    layout->setSpacing(3);
    layout->setContentsMargins(0, 0, 0, 0);

    pathEdit = new kivo::ElidedLineEdit(widget);
    pathEdit->setObjectName(QLatin1String(editName));
    pathEdit->setFocusPolicy(Qt::ClickFocus);
    // The user can't type a path here; the text changes through Set.
    pathEdit->setReadOnly(true);
    pathEdit->setProperty("IsValid", false);
    pathEdit->setProperty("special-style", QStringLiteral("property-edit"));
    pathEdit->setPlaceholderText(QCoreApplication::translate(context, placeholder));
    layout->addWidget(pathEdit);

    browseButton = new QToolButton(widget);
    browseButton->setObjectName(QLatin1String(browseName));
    browseButton->setFocusPolicy(Qt::NoFocus);
    browseButton->setArrowType(Qt::LeftArrow);
    browseButton->setProperty("icon-image", QStringLiteral("folder-open"));
    browseButton->setProperty("special-style", QStringLiteral("property-icon-button"));
    browseButton->setToolTip(QCoreApplication::translate(context, browseTip));
    layout->addWidget(browseButton);

    clearButton = new QToolButton(widget);
    clearButton->setObjectName(QStringLiteral("toolButtonClear"));
    clearButton->setFocusPolicy(Qt::NoFocus);
    clearButton->setArrowType(Qt::LeftArrow);
    clearButton->setProperty("icon-image", QStringLiteral("close"));
    clearButton->setProperty("special-style", QStringLiteral("property-icon-button"));
    clearButton->setToolTip(QCoreApplication::translate(context, clearTip));
    layout->addWidget(clearButton);
}

bool PathEditorRow::Set(const QString& newPath)
{
    if (newPath == path)
        return false;
    // On Windows C:/clips/a.png is kept as C:\clips\a.png; elsewhere the path stays as it is.
    path = QDir::toNativeSeparators(newPath);
    pathEdit->setText(path);
    return true;
}

QString PathEditorRow::StartFolder(const QString& recentFolderKey) const
{
    QString folder;
    const QFileInfo shown(pathEdit->text());
    // absolutePath drops the last part of the path: /media/clips/a.mov starts in /media/clips, and
    // a shown folder /media/clips starts in /media.
    if (!pathEdit->text().isEmpty() && shown.exists())
        folder = shown.absolutePath();
    else if (!recentFolderKey.isEmpty())
        folder = KespUserPref::Value(kRecentFolders, recentFolderKey).toString();
    // A remembered folder may have been deleted or its drive unplugged since, so it is checked
    // before use.
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        folder = Desktop();
    return folder;
}

QString PathEditorRow::Desktop()
{
    const QString desktop = platform::KnownFolders::Path(platform::KnownFolder::Desktop);
    return QFileInfo(desktop).isDir() ? desktop : QDir::homePath();
}

void PathEditorRow::Remember(const QString& recentFolderKey, const QString& folder)
{
    if (!recentFolderKey.isEmpty())
        KespUserPref::SetValue(kRecentFolders, recentFolderKey, folder);
}

} // namespace kesp::ui::common
