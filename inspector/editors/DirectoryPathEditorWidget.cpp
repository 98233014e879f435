/*
 * Wraps a shared path row with a folder dialog and a clear button. The row holds the path and its
 * line edit; browsing and clearing write both directly and then emit PathEdited, while SetPath
 * goes through the row's own Set and emits nothing from here.
 */
#include "inspector/editors/DirectoryPathEditorWidget.h"

#include "engines/kivo/ElidedLineEdit.h"
#include "inspector/editors/PathEditorRow.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QStyle>
#include <QToolButton>

namespace kesp::ui::common {

struct DirectoryPathEditorWidget::Private {
    PathEditorRow row;
    QString recentFolderKey;
};

DirectoryPathEditorWidget::DirectoryPathEditorWidget(const QString& recentFolderKey, QWidget* parent)
    : QWidget(parent)
    , d(std::make_unique<Private>())
{
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("DirectoryPathEditorWidget"));
    resize(203, 20);
    d->row.Build(this, "DirectoryPathEditorWidget", "directoryPathEdit", "toolButtonDirectory",
                 QT_TRANSLATE_NOOP("DirectoryPathEditorWidget", "No Directory"),
                 QT_TRANSLATE_NOOP("DirectoryPathEditorWidget", "Browse for Directory"),
                 QT_TRANSLATE_NOOP("DirectoryPathEditorWidget", "Clear path"));
    d->recentFolderKey = recentFolderKey;
    connect(d->row.browseButton, &QToolButton::clicked, this, &DirectoryPathEditorWidget::Browse);
    connect(d->row.clearButton, &QToolButton::clicked, this, &DirectoryPathEditorWidget::Clear);
}

DirectoryPathEditorWidget::~DirectoryPathEditorWidget() = default;

void DirectoryPathEditorWidget::SetPath(const QString& path) { d->row.Set(path); }

QString DirectoryPathEditorWidget::Path() const { return d->row.path; }

bool DirectoryPathEditorWidget::Browse()
{
    const QString start = d->row.StartFolder(d->recentFolderKey);
    const QString chosen = QFileDialog::getExistingDirectory(
        window(), QString(), start, QFileDialog::ShowDirsOnly | QFileDialog::DontUseNativeDialog);
    // A cancelled dialog returns an empty string; leaving here keeps the path, the remembered
    // folder and the listeners untouched.
    if (chosen.isEmpty())
        return false;
    d->row.path = chosen;
    d->row.pathEdit->setText(chosen);
    // absolutePath drops the last component, so choosing /work/shots remembers /work and the next
    // dialog can list the folder among its siblings.
    if (QFileInfo(chosen).isDir())
        PathEditorRow::Remember(d->recentFolderKey, QFileInfo(chosen).absolutePath());
    // Emitted last, so a slot that calls Path already gets the new folder.
    emit PathEdited();
    return true;
}

// Emits even when the path was already empty.
void DirectoryPathEditorWidget::Clear()
{
    d->row.path.clear();
    d->row.pathEdit->clear();
    emit PathEdited();
}

} // namespace kesp::ui::common
