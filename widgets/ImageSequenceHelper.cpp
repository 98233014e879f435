/*
 * Finds out which files of an import belong to image sequences and sorts them into one list per
 * sequence. `ResolveImportFiles` picks the still images that have a sequence sibling on disk,
 * obtains one decision for the whole import and passes the files to `GroupSequences`.
 * `FirstSequenceFile` starts from a single path and searches its folder for the first member. Both
 * depend on `NaturalLess` for the order and on the media library to tell whether two names
 * correspond.
 */
#include "widgets/ImageSequenceHelper.h"

#include "app/KespUserPref.h"
#include "engines/qvmedia/QvMediaImageSequence.h"
#include "projectio/KespFileFilter.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QMessageBox>
#include <QPushButton>

#include <algorithm>

namespace kesp::ui::common::ImageSequenceHelper {
namespace {

// Used both for the question box's property and for reading the stored choice, so the two stay on
// the same key.
const char kRememberKey[] = "ShowImageSequenceImportDialog";

QString Tr(const char* text) { return QCoreApplication::translate("kesp::ui::common::ImageSequenceHelper", text); }

// Compares the bare file names; the folders play no part.
bool SameSequence(const QString& a, const QString& b)
{
    return tso::media::QvMediaIsCorrespondingImageSequence(QFileInfo(a).fileName().toStdWString(),
                                                           QFileInfo(b).fileName().toStdWString());
}

// Reads the folder on disk, so a sibling counts even when it is not among the files to import. The
// file's own entry is skipped, otherwise a lone image could match itself.
bool IsSequenceMember(const QFileInfo& file)
{
    const QStringList entries = file.absoluteDir().entryList(QDir::Files, QDir::Unsorted);
    const std::wstring name = file.fileName().toStdWString();
    return std::any_of(entries.begin(), entries.end(), [&](const QString& entry) {
        return entry.compare(file.fileName(), Qt::CaseInsensitive) != 0
            && tso::media::QvMediaIsCorrespondingImageSequence(name, entry.toStdWString());
    });
}

bool AskForSequences(QWidget* parent)
{
    QMessageBox box(parent);
    box.setIcon(QMessageBox::Question);
    box.setText(Tr("It looks like some of the files to import are from image sequences.\n\nDo you want to import "
                   "sequences as videos, or import individual images?"));
    box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
    box.setDefaultButton(QMessageBox::No);
    box.button(QMessageBox::Yes)->setText(Tr("Import Sequence Videos"));
    box.button(QMessageBox::No)->setText(Tr("Import Images"));
    box.setProperty("add-messagebox-remember-choice", QLatin1String(kRememberKey));
    // Every result other than Yes means individual images.
    return box.exec() == QMessageBox::Yes;
}

bool RememberedSequences()
{
    const QString group = QStringLiteral("Options");
    // Without a stored choice the files are treated as individual images. A stored choice is the
    // number of the message box button.
    if (!KespUserPref::Contains(group, QLatin1String(kRememberKey)))
        return false;
    return KespUserPref::Value(group, QLatin1String(kRememberKey), 0).toInt() == QMessageBox::Yes;
}

} // namespace

// Letter case ignored, digit runs compared as numbers, whatever the locale (the collator's
// numeric mode depends on how Qt was built).
bool NaturalLess(const QString& a, const QString& b)
{
    // Walks both names in step, with a separate index for each because digit runs may differ in
    // length. "img9" comes before "img10", since the run "9" is shorter than "10".
    int i = 0;
    int j = 0;
    while (i < a.size() && j < b.size()) {
        if (a.at(i).isDigit() && b.at(j).isDigit()) {
            int endA = i;
            int endB = j;
            while (endA < a.size() && a.at(endA).isDigit())
                ++endA;
            while (endB < b.size() && b.at(endB).isDigit())
                ++endB;
            // Compare the runs without their leading zeros: the longer is larger, else by digits.
            QStringRef runA = a.midRef(i, endA - i);
            QStringRef runB = b.midRef(j, endB - j);
            // Keeps at least one digit, so "000" becomes "0" and equals a plain "0".
            while (runA.size() > 1 && runA.at(0) == QLatin1Char('0'))
                runA = runA.mid(1);
            while (runB.size() > 1 && runB.at(0) == QLatin1Char('0'))
                runB = runB.mid(1);
            // Comparing length and then digits avoids a conversion to an integer, which a long run
            // could overflow.
            if (runA.size() != runB.size())
                return runA.size() < runB.size();
            if (const int c = runA.compare(runB); c != 0)
                return c < 0;
            i = endA;
            j = endB;
            continue;
        }
        const QChar ca = a.at(i).toCaseFolded();
        const QChar cb = b.at(j).toCaseFolded();
        if (ca != cb)
            return ca < cb;
        ++i;
        ++j;
    }
    // At least one name is used up here, and the one with nothing left comes first: "a" before
    // "a1".
    if ((a.size() - i) != (b.size() - j))
        return (a.size() - i) < (b.size() - j);
    // Names that differ only in letter case or leading zeros get a fixed order, "img07" before
    // "img7"; only identical strings count as equal.
    return a < b;
}

std::vector<QStringList> ResolveImportFiles(const QStringList& files, QWidget* parent, bool ask)
{
    const QStringList stills = KespFileFilter::StillImageFormats();
    QStringList candidates;
    for (const QString& path : files) {
        const QFileInfo file(path);
        // The suffix is tested first because the membership test lists a whole folder.
        if (!stills.contains(file.suffix(), Qt::CaseInsensitive) || !IsSequenceMember(file))
            continue;
        // The list is empty only until the first member is accepted, so the decision is made at
        // most once, and not at all if no file belongs to a sequence. A refusal leaves the loop
        // with nothing collected and gives an empty result.
        if (candidates.isEmpty()) {
            const bool sequences = ask ? AskForSequences(parent) : RememberedSequences();
            if (!sequences)
                break;
        }
        candidates << path;
    }
    // Files skipped above, such as lone images and other formats, do not appear in the result.
    return GroupSequences(candidates);
}

std::vector<QStringList> GroupSequences(const QStringList& files)
{
    std::vector<QStringList> groups;
    for (const QString& file : files) {
        // Comparing with the first file of a group is enough to place a file, and that file exists
        // because a group is created with one. Groups keep the order in which their first files
        // arrived.
        auto group = std::find_if(groups.begin(), groups.end(),
                                  [&](const QStringList& each) { return SameSequence(file, each.first()); });
        if (group == groups.end())
            groups.push_back({file});
        else
            group->append(file);
    }
    for (QStringList& group : groups)
        std::stable_sort(group.begin(), group.end(), NaturalLess);
    return groups;
}

QString FirstSequenceFile(const QString& path)
{
    const QFileInfo file(path);
    const QDir folder = file.absoluteDir();
    if (!folder.exists())
        return path;
    QStringList names = folder.entryList(QDir::Files, QDir::Unsorted);
    if (names.isEmpty())
        return path;
    // Sorted before the search, so the first name that corresponds is also the first of the
    // sequence.
    std::sort(names.begin(), names.end(), NaturalLess);
    const std::wstring name = file.fileName().toStdWString();
    for (const QString& each : names) {
        if (tso::media::QvMediaIsCorrespondingImageSequence(name, each.toStdWString()))
            return folder.absoluteFilePath(each);
    }
    // As with a missing or empty folder, the path comes back unchanged when no name corresponds.
    return path;
}

} // namespace kesp::ui::common::ImageSequenceHelper
