#include "projectio/MediaHandler.h"

#include "common/KespSignals.h"
#include "engines/ledra/assets/MediaAsset.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>

namespace kesp::ui::common {
namespace {

/// File-name order of a person: letter case ignored, digit runs compared as numbers (frame2
/// before frame10), whatever the locale.
bool NaturalLess(const QString& a, const QString& b)
{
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
            while (runA.size() > 1 && runA.at(0) == QLatin1Char('0'))
                runA = runA.mid(1);
            while (runB.size() > 1 && runB.at(0) == QLatin1Char('0'))
                runB = runB.mid(1);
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
    if ((a.size() - i) != (b.size() - j))
        return (a.size() - i) < (b.size() - j);
    return a < b;
}

} // namespace

std::shared_ptr<MediaHandler> MediaHandler::Create() { return std::shared_ptr<MediaHandler>(new MediaHandler()); }

MediaHandler::MediaHandler()
    : QObject(nullptr)
{
}

MediaHandler::~MediaHandler() = default;

void MediaHandler::SetSignals(const std::shared_ptr<KespSignals>& hub)
{
    if (m_signals.expired())
        m_signals = hub;
}

std::shared_ptr<KespSignals> MediaHandler::Signals() const { return m_signals.lock(); }

void MediaHandler::SetProject(const std::shared_ptr<ledra::Project>& project) { m_project = project; }

std::shared_ptr<ledra::Project> MediaHandler::Project() const { return m_project.lock(); }

MediaHandler::SequencePath MediaHandler::FolderSequencePath(const std::shared_ptr<ledra::MediaAsset>& asset)
{
    if (!asset || !asset->IsImageSequence())
        return {};
    const QString folder = QString::fromStdWString(asset->Filename());
    if (!QFileInfo(folder).isDir())
        return {};
    QStringList names = QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Unsorted);
    if (names.isEmpty())
        return {};
    std::sort(names.begin(), names.end(), NaturalLess);
    return {QDir::toNativeSeparators(QDir(folder).absoluteFilePath(names.first())).toStdWString(), std::wstring()};
}

void MediaHandler::SetVFRCacheFile(const std::shared_ptr<ledra::MediaAsset>& asset)
{
    if (!asset || asset->IsMediaLoaded())
        return;
}

} // namespace kesp::ui::common
