/*
 * Wraps a shared path row with a file dialog, a clear button and a validity mark on the line edit.
 * Each route that changes the path (SetPath, Browse, Clear) ends in UpdateValidity, which tests
 * the stored path on disk and restyles the field. Browse and Clear do this before emitting
 * PathEdited, so listeners find the path and the mark already in step.
 */
#include "inspector/editors/FilePathEditorWidget.h"

#include "engines/kivo/ElidedLineEdit.h"
#include "inspector/editors/PathEditorRow.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QStyle>
#include <QToolButton>

namespace kesp::ui::common {

struct FilePathEditorWidget::Private {
    PathEditorRow row;
    QString fileFilter;
    int mode = 0;
    QString recentFolderKey;
};

FilePathEditorWidget::FilePathEditorWidget(int mode, const QString& fileFilter, const QString& recentFolderKey,
                                           QWidget* parent)
    : QWidget(parent)
    , d(std::make_unique<Private>())
{
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("FilePathEditorWidget"));
    resize(179, 20);
    d->row.Build(this, "FilePathEditorWidget", "filePathEdit", "toolButtonFile",
                 QT_TRANSLATE_NOOP("FilePathEditorWidget", "No Path"),
                 QT_TRANSLATE_NOOP("FilePathEditorWidget", "Browse for File"),
                 QT_TRANSLATE_NOOP("FilePathEditorWidget", "Clear Path"));
    d->row.clearButton->setText(QCoreApplication::translate("FilePathEditorWidget", "..."));
    d->fileFilter = fileFilter;
    d->mode = mode;
    d->recentFolderKey = recentFolderKey;
    connect(d->row.browseButton, &QToolButton::clicked, this, &FilePathEditorWidget::Browse);
    connect(d->row.clearButton, &QToolButton::clicked, this, &FilePathEditorWidget::Clear);
    UpdateValidity();
}

FilePathEditorWidget::~FilePathEditorWidget() = default;

void FilePathEditorWidget::SetPath(const QString& path)
{
    // An unchanged path is not tested again, so a file created or deleted meanwhile does not alter
    // the mark through this call.
    if (d->row.Set(path))
        UpdateValidity();
}

QString FilePathEditorWidget::Path() const { return d->row.path; }

bool FilePathEditorWidget::Browse()
{
    // The mode is a plain int, so a value such as 2 can arrive; it must stop here, since the
    // choice below would treat it as SaveFile.
    if (d->mode != OpenFile && d->mode != SaveFile)
        return false;
    const QString start = d->row.StartFolder(d->recentFolderKey);
    const QFileDialog::Options options = QFileDialog::DontUseNativeDialog;
    const QString chosen = d->mode == OpenFile
        ? QFileDialog::getOpenFileName(window(), QString(), start, d->fileFilter, nullptr, options)
        : QFileDialog::getSaveFileName(window(), QString(), start, d->fileFilter, nullptr, options);
    if (chosen.isEmpty())
        return false;
    // The stored path keeps the dialog's forward slashes and just the shown text is converted: on
    // Windows C:/shots/a.mov appears as C:\shots\a.mov.
    d->row.path = chosen;
    d->row.pathEdit->setText(QDir::toNativeSeparators(chosen));
    UpdateValidity();
    PathEditorRow::Remember(d->recentFolderKey, QFileInfo(chosen).absolutePath());
    emit PathEdited();
    return true;
}

void FilePathEditorWidget::Clear()
{
    d->row.path.clear();
    d->row.pathEdit->clear();
    UpdateValidity();
    emit PathEdited();
}

void FilePathEditorWidget::UpdateValidity()
{
    // Empty counts as valid, an existing folder does not. A newly named save target stays invalid
    // until the file exists and the path is tested again.
    const bool valid = d->row.path.isEmpty() || QFileInfo(d->row.path).isFile();
    d->row.pathEdit->setProperty("valid", valid);
    QStyle* style = d->row.pathEdit->style();
    // Style sheet rules that select on a property are not evaluated again when it changes;
    // unpolishing and polishing forces that.
    style->unpolish(d->row.pathEdit);
    style->polish(d->row.pathEdit);
}

} // namespace kesp::ui::common
