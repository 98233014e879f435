/*
 * Picks out the image-sequence frames among imported files, groups them, and finds the first frame
 * of a sequence. ResolveImportFiles filters by still-image suffix and by a matching neighbour in
 * the folder, settles the choice between sequences and images at the first hit, and hands the
 * collected paths to GroupSequences. Membership is decided by QvMediaIsCorrespondingImageSequence,
 * which gets bare file names without their folders.
 */
#include "projectio/ImageSequenceHelper.h"

#include "qvtl/NaturalOrder.h"

#include "common/settings/KespUserPref.h"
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

const char kRememberKey[] = "ShowImageSequenceImportDialog";

QString Tr(const char* text) { return QCoreApplication::translate("kesp::ui::common::ImageSequenceHelper", text); }

bool SameSequence(const QString& a, const QString& b)
{
    return tso::media::QvMediaIsCorrespondingImageSequence(QFileInfo(a).fileName().toStdWString(),
                                                           QFileInfo(b).fileName().toStdWString());
}

bool IsSequenceMember(const QFileInfo& file)
{
    const QStringList entries = file.absoluteDir().entryList(QDir::Files, QDir::Unsorted);
    const std::wstring name = file.fileName().toStdWString();
    return std::any_of(entries.begin(), entries.end(), [&](const QString& entry) {
        // The file's own entry is skipped, so a lone image cannot count as a sequence by matching
        // itself.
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
    return box.exec() == QMessageBox::Yes;
}

// The stored value is a button code. Only QMessageBox::Yes means sequences; a missing key or
// another value means images.
bool RememberedSequences()
{
    const QString group = QStringLiteral("Options");
    if (!KespUserPref::Contains(group, QLatin1String(kRememberKey)))
        return false;
    return KespUserPref::Value(group, QLatin1String(kRememberKey), 0).toInt() == QMessageBox::Yes;
}

} // namespace

bool NaturalLess(const QString& a, const QString& b) { return qvtl::NaturalLess(a, b); }

std::vector<QStringList> ResolveImportFiles(const QStringList& files, QWidget* parent, bool ask)
{
    // Without asking, only a remembered "sequences" makes groups: nothing to look for otherwise.
    if (!ask && !RememberedSequences())
        return {};
    const QStringList stills = KespFileFilter::StillImageFormats();
    QStringList candidates;
    for (const QString& path : files) {
        const QFileInfo file(path);
        if (!stills.contains(file.suffix(), Qt::CaseInsensitive) || !IsSequenceMember(file))
            continue;
        // The list is empty only until the first frame is accepted, so the question comes up at
        // most once, and not at all when no file qualifies. Choosing images leaves the loop with
        // the list still empty, which yields no groups.
        if (candidates.isEmpty()) {
            const bool sequences = ask ? AskForSequences(parent) : RememberedSequences();
            if (!sequences)
                break;
        }
        candidates << path;
    }
    return GroupSequences(candidates);
}

// Each file is compared with the first member of every group so far. If a_1 and a_2 match, and b_1
// and b_2 match, the input b_2, a_1, b_1, a_2 gives {b_1, b_2} and {a_1, a_2}: groups keep their
// order of arrival, only their contents are sorted.
std::vector<QStringList> GroupSequences(const QStringList& files)
{
    std::vector<QStringList> groups;
    for (const QString& file : files) {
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
    // Sorting comes before the search, so the first match met is the earliest frame and the loop
    // can stop there.
    std::sort(names.begin(), names.end(), NaturalLess);
    const std::wstring name = file.fileName().toStdWString();
    for (const QString& each : names) {
        if (tso::media::QvMediaIsCorrespondingImageSequence(name, each.toStdWString()))
            return folder.absoluteFilePath(each);
    }
    return path;
}

} // namespace kesp::ui::common::ImageSequenceHelper
