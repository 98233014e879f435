/*
 * Finds, names and deletes the autosave files in the preference folder. No state is kept: the
 * folder is listed afresh whenever its files are needed, through a name pattern built from the
 * edition's extension. The next number is worked out from the names found, so until a file is
 * really written the same path is offered again. Nothing here writes a file; the caller gets a
 * path and does the writing.
 */
#include "projectio/AutoSave.h"

#include "common/settings/EditionConstants.h"
#include "common/settings/KespUserPref.h"
#include "qvtl/QvID.h"

#include <QDir>
#include <QFile>

#include <algorithm>

namespace kesp::ui::common::AutoSave {
namespace {

QString ProjectExtension(int edition)
{
    if (edition == kZavoraEdition)
        return QStringLiteral("zavpx");
    if (edition == kCorvelEdition)
        return QStringLiteral("cvp");
    return QString();
}

QFileInfoList List(const QString& pattern, bool readableOnly)
{
    QDir::Filters filters = QDir::Files | QDir::NoSymLinks | QDir::Hidden;
    if (readableOnly)
        filters |= QDir::Readable;
    return QDir(KespUserPref::AutoSavePath()).entryInfoList({pattern}, filters, QDir::Name);
}

QString EditionPattern(int edition) { return QStringLiteral("*.%1.autosave*").arg(ProjectExtension(edition)); }

QString IdText(const qvtl::QvID& id) { return QString::fromStdString(id.ToStdString()); }

} // namespace

int IntervalMs() { return KespUserPref::AutoSaveFrequency() * 60000; }

// For "id.zavpx.autosave12" the text after the last dot is "autosave12", which leaves "12" and
// gives 12.
int FileNumber(const QString& fileName)
{
    QString text = fileName.mid(fileName.lastIndexOf(QLatin1Char('.')) + 1);
    text.remove(QStringLiteral("autosave"));
    bool ok = false;
    const int number = text.toInt(&ok, 10);
    return ok ? number : 0;
}

QFileInfo LatestFile(const qvtl::QvID& projectId, int edition)
{
    const QString id = IdText(projectId);
    // Files numbered 1 and 3 make the next one 4, so a gap is not filled; with no file of this
    // project the next is 1.
    int highest = 0;
    for (const QFileInfo& file : List(EditionPattern(edition), true)) {
        const QString name = file.fileName();
        if (name.left(name.indexOf(QLatin1Char('.'))) == id)
            highest = std::max(highest, FileNumber(name));
    }
    const QString name = id + QStringLiteral(".%1.autosave%2").arg(ProjectExtension(edition)).arg(highest + 1);
    return QFileInfo(QDir(KespUserPref::AutoSavePath()).filePath(name));
}

void RemoveFiles(const qvtl::QvID& projectId, int edition)
{
    if (projectId.IsNull())
        return;
    const QString pattern = IdText(projectId) + QStringLiteral(".%1.autosave*").arg(ProjectExtension(edition));
    for (const QFileInfo& file : List(pattern, true))
        QFile::remove(file.absoluteFilePath());
}

bool HasFiles(QList<QFileInfo>& files, int edition)
{
    const QFileInfoList found = List(EditionPattern(edition), true);
    if (found.isEmpty())
        return false;
    files = found;
    return true;
}

void RemoveAll(int edition)
{
    // Unreadable files are listed here too, unlike in the other functions, because deleting a file
    // does not need the right to read it.
    for (const QFileInfo& file : List(EditionPattern(edition), false))
        QFile::remove(file.absoluteFilePath());
}

} // namespace kesp::ui::common::AutoSave
