/*
 * Loads export presets from the files of one folder into two name-sorted lists, shipped and
 * user-created, and keeps lists, files and the stored default in step as presets are added,
 * renamed or removed. A preset takes its name from its file, and names are looked up in any letter
 * case. Adding, renaming and removing touch the disk first and the lists only once that has
 * worked. The default is stored as a name and looked up in the lists on demand, so it yields a
 * preset only when one of that name is loaded. Outcomes go out as return values and as Error or
 * Success signals.
 */
#include "exporter/ExportPresetManager.h"

#include "exporter/ExportTask.h"

#include "common/settings/KespUserPref.h"
#include "engines/glarn/GlarnOpenGLInfo.h"
#include "engines/ledra/xml/XmlDocument.h"
#include "exporter/presets/AVIExportPreset.h"
#include "exporter/presets/ImageSequenceExportPreset.h"
#include "exporter/presets/MOVExportPreset.h"
#include "exporter/presets/MP4ExportPreset.h"
#include "exporter/presets/WAVExportPreset.h"

#include <QCollator>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QRegularExpression>
#include <QSettings>

#include <algorithm>
#include <exception>

namespace kesp::ui::exporter {
namespace {

const QString kOptions = QStringLiteral("Options");
const QString kDefaultKey = QStringLiteral("DefaultExportPreset");
const QString kExtension = QStringLiteral("cvxp");

// Moves the pointers into the key pairs and back again, so the list must not hold a null. The sort
// is stable: names that compare equal keep the order they had.
void SortByName(std::vector<ExportPresetPtr>& presets)
{
    // The C locale compares code points only and would put "Preset 10" before "Preset 2".
    const QLocale locale =
        QLocale().language() == QLocale::C ? QLocale(QLocale::English, QLocale::UnitedStates) : QLocale();
    QCollator collator(locale);
    collator.setNumericMode(true);
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    // One sort key per name; comparing keys orders as the collator does.
    std::vector<std::pair<QCollatorSortKey, ExportPresetPtr>> keyed;
    keyed.reserve(presets.size());
    for (ExportPresetPtr& preset : presets)
        keyed.emplace_back(collator.sortKey(preset->Name()), std::move(preset));
    std::stable_sort(keyed.begin(), keyed.end(),
                     [](const auto& a, const auto& b) { return a.first.compare(b.first) < 0; });
    for (std::size_t i = 0; i < keyed.size(); ++i)
        presets[i] = std::move(keyed[i].second);
}

// Returns the first match in list order, or null; the list must not hold a null.
ExportPresetPtr FindByName(const std::vector<ExportPresetPtr>& presets, const QString& name)
{
    for (const auto& preset : presets) {
        if (preset->Name().compare(name, Qt::CaseInsensitive) == 0)
            return preset;
    }
    return nullptr;
}

/// The existing file of the folder whose name equals the path's in any letter case; empty for none.
QString ExistingPresetFile(const QString& path)
{
    // Settles an exact match, and any match on a file system that ignores case. The scan below
    // serves systems where "Clip.cvxp" and "clip.cvxp" are two different files.
    if (QFileInfo::exists(path))
        return path;
    const QFileInfo info(path);
    const QDir folder = info.absoluteDir();
    if (!folder.exists())
        return {};
    // Folders, system and hidden entries count too, because whatever already holds the name would
    // stand in the way of a preset file.
    for (const QString& entry : folder.entryList(QDir::Files | QDir::Dirs | QDir::System | QDir::Hidden)) {
        if (entry.compare(info.fileName(), Qt::CaseInsensitive) == 0)
            return folder.filePath(entry);
    }
    return {};
}

} // namespace

bool PresetFileExists(const QString& path) { return !ExistingPresetFile(path).isEmpty(); }

ExportPresetManager::ExportPresetManager()
    : QObject(nullptr)
{
    qRegisterMetaType<ExportPresetPtr>("kesp::ui::exporter::ExportPresetPtr");
    // Seeds the setting only when no name is stored, so a default the user chose survives. The
    // name need not match a loaded preset; Reload checks that.
    if (DefaultPresetName().isEmpty())
        StoreDefaultPresetName(QStringLiteral("YouTube 1080p HD"));
    connect(this, &ExportPresetManager::Error, this, &ExportPresetManager::KeepErrorMessage);
}

ExportPresetManager::~ExportPresetManager() = default;

// Returns false in every case, so that a caller can report an error and leave in one statement.
bool ExportPresetManager::Fail(const QString& message)
{
    emit Error(message);
    return false;
}

// Both lists are emptied before the folder is checked, so a missing folder leaves no presets at
// all and PresetsWereReloaded is not emitted. A false result can also mean that only some files
// failed: the others are then loaded and usable.
bool ExportPresetManager::Reload()
{
    m_shipped.clear();
    m_user.clear();
    const QString folder = PresetsDirectory();
    // An empty setting names no folder: QDir("") would be the working folder.
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        return Fail(tr("The export preset directory '%1' does not exist.").arg(folder));

    const int maxWidth = MaxExportWidth();
    const int maxHeight = MaxExportHeight();
    bool complete = true;
    // Subfolders are not searched, and symbolic links are passed over.
    QDirIterator files(folder, {QStringLiteral("*.") + kExtension}, QDir::Files | QDir::NoSymLinks);
    while (files.hasNext()) {
        const QString path = files.next();
        // The listing names regular files only: they are read without asking again.
        QFile file(path);
        ledra::XmlDocument document;
        if (!file.open(QIODevice::ReadOnly) || !document.Read(file.readAll()) || file.error() != QFileDevice::NoError) {
            // Only a file that can't be read or parsed makes the whole reload report an error. A
            // preset that throws, comes back null or exceeds the size limits is left out without
            // affecting the result.
            complete = false;
            continue;
        }
        ExportPresetPtr preset;
        try {
            preset = CreatePresetFromXml(document.RootElementNode());
            // A size beyond what the card can render is not offered.
            if (preset) {
                const ledra::AudioVideoSettings output = preset->OutputSettings();
                if (output.Width() > maxWidth || output.Height() > maxHeight)
                    preset.reset();
            }
        } catch (const std::exception&) {
            continue;
        }
        if (!preset)
            continue;
        preset->SetName(QFileInfo(path).baseName());
        (preset->IsUserCreated() ? m_user : m_shipped).push_back(std::move(preset));
    }
    SortByName(m_shipped);
    SortByName(m_user);
    // Covers a stored default whose file has gone or whose size is no longer offered. It runs
    // after sorting, so the replacement is the first shipped preset by name; with no shipped
    // presets nothing is chosen here.
    if (!m_shipped.empty() && !DefaultPreset())
        MakeDefault(m_shipped.front());
    // Emitted before a partial failure is reported, so that listeners pick up the presets that did
    // load.
    emit PresetsWereReloaded();
    if (!complete)
        return Fail(tr("Some export presets could not be loaded."));
    emit Success();
    return true;
}

// Shipped presets come first, then the user's, each group in name order. The vector is a copy, but
// its pointers refer to the manager's own preset objects.
std::vector<ExportPresetPtr> ExportPresetManager::Presets() const
{
    std::vector<ExportPresetPtr> presets = m_shipped;
    presets.insert(presets.end(), m_user.begin(), m_user.end());
    return presets;
}

// A shipped preset wins over a user preset of the same name.
ExportPresetPtr ExportPresetManager::FindPreset(const QString& name) const
{
    if (auto preset = FindByName(m_shipped, name))
        return preset;
    return FindByName(m_user, name);
}

ExportPresetPtr ExportPresetManager::FindUserPreset(const QString& name) const { return FindByName(m_user, name); }

// A missing entry and a value that can't be read as text both give an empty string, which callers
// take as "no default".
QString ExportPresetManager::DefaultPresetName() const
{
    if (!common::KespUserPref::Contains(kOptions, kDefaultKey))
        return {};
    const QVariant value = common::KespUserPref::Value(kOptions, kDefaultKey);
    return value.canConvert<QString>() ? value.toString() : QString();
}

ExportPresetPtr ExportPresetManager::DefaultPreset() const
{
    const QString name = DefaultPresetName();
    return name.isEmpty() ? nullptr : FindPreset(name);
}

std::vector<PresetFormat> ExportPresetManager::Formats()
{
    // Built once, on the first call, from temporary presets; later calls copy the same list in
    // this order.
    static const std::vector<PresetFormat> formats{
        MP4ExportPreset().FormatInfo(), ImageSequenceExportPreset().FormatInfo(), AVIExportPreset().FormatInfo(),
        MOVExportPreset().FormatInfo(), WAVExportPreset().FormatInfo()};
    return formats;
}

bool ExportPresetManager::StoreDefaultPresetName(const QString& name)
{
    return common::KespUserPref::SetValue(kOptions, kDefaultKey, name);
}

bool ExportPresetManager::SetDefaultPreset(const ExportPresetPtr& preset)
{
    // Null means "no default": the key is removed rather than stored as empty text, and
    // DefaultPresetWasSet then carries the null pointer.
    if (!preset) {
        QSettings settings;
        settings.beginGroup(kOptions);
        settings.remove(kDefaultKey);
        settings.endGroup();
        settings.sync();
    } else if (!StoreDefaultPresetName(preset->Name())) {
        return Fail(tr("The preset '%1' could not be set as the default.").arg(preset->DisplayName()));
    }
    emit DefaultPresetWasSet(preset);
    emit Success();
    return true;
}

// Returns the path unchanged when it is free. If "Clip.cvxp" is taken, it tries "Clip[2].cvxp",
// then "Clip[3].cvxp" and so on. Nothing is created, so the name is not reserved until a file is
// written there.
QString ExportPresetManager::UniquePresetPath(const QString& path)
{
    if (!PresetFileExists(path))
        return path;
    const QFileInfo info(path);
    const QString folder = info.absolutePath();
    QString stem = info.baseName();
    // Drops numbers added earlier, so a copy of "Clip[2]" becomes "Clip[3]" and not "Clip[2][2]".
    stem.remove(QRegularExpression(QStringLiteral("\\[\\d+\\]")));
    const QString suffix = info.completeSuffix();
    for (int n = 2;; ++n) {
        const QString candidate = QStringLiteral("%1/%2[%3].%4").arg(folder, stem).arg(n).arg(suffix);
        if (!PresetFileExists(candidate))
            return candidate;
    }
}

// With makeUnique a taken name leads to a new numbered file; without it the existing file is
// overwritten. The preset folder must already exist as far as this method is concerned, and the
// lists are left alone: AddPreset takes care of both.
bool ExportPresetManager::SavePreset(const ExportPresetPtr& preset, bool makeUnique)
{
    if (!preset)
        return Fail(tr("The export preset '%1' could not be saved.").arg(QString()));
    if (PresetsDirectory().isEmpty())
        return Fail(tr("The export preset '%1' could not be saved.").arg(preset->DisplayName()));
    QString path = ExportPreset::PresetFilePath(preset->Name());
    if (makeUnique) {
        path = UniquePresetPath(path);
    } else if (const QString existing = ExistingPresetFile(path); !existing.isEmpty()) {
        // The preset's own file, written in other letter case: it is replaced, never doubled.
        path = existing;
    }
    ledra::XmlDocument document;
    document.AppendXmlDeclaration();
    ledra::XmlNode root = document.AppendRootElementNode(QStringLiteral("Preset"));
    preset->WriteXml(root);
    if (document.WriteFile(path, ledra::XmlDocument::ScratchFile) != ledra::XmlDocument::WriteOk)
        return Fail(tr("The export preset '%1' could not be saved.").arg(preset->DisplayName()));
    // The file name may carry a number or other letter case, so the preset takes it over. This
    // waits for the write, so a failed save leaves the old name in place.
    preset->SetName(QFileInfo(path).baseName());
    emit Success();
    return true;
}

bool ExportPresetManager::AddPreset(const ExportPresetPtr& preset)
{
    const QString folder = PresetsDirectory();
    if (folder.isEmpty())
        return Fail(tr("The export preset directory path is empty."));
    // Creates the folder with its parents if needed, and succeeds when it is already there. It has
    // to come before SavePreset, which doesn't create it.
    if (!QDir().mkpath(folder))
        return Fail(tr("The export preset directory '%1' does not exist or could not be created.").arg(folder));
    if (!preset || !SavePreset(preset, true))
        return Fail(tr("The preset could not be added."));
    // Listed only after its file was written. The name may have changed during the save, so the
    // list is sorted afterwards.
    m_user.push_back(preset);
    SortByName(m_user);
    emit PresetWasAdded(preset);
    if (!DefaultPreset())
        MakeDefault(preset);
    emit Success();
    return true;
}

bool ExportPresetManager::RenamePreset(const ExportPresetPtr& preset, const QString& newName)
{
    // Only names found among the user presets can be renamed; shipped presets are refused here.
    if (!preset || !FindUserPreset(preset->Name()))
        return Fail(tr("The export preset '%1' could not be renamed.").arg(preset ? preset->DisplayName() : QString()));
    // Kept because SetName below replaces it, while the default setting still holds the old name
    // and is compared with it at the end.
    const QString oldName = preset->Name();
    const QString oldPath = ExistingPresetFile(ExportPreset::PresetFilePath(oldName));
    const QString newPath = ExportPreset::PresetFilePath(newName);
    if (PresetFileExists(newPath)) {
        return Fail(tr("The export preset '%1' could not be renamed because a preset or other file with the name "
                       "'%2' already exists.")
                        .arg(preset->DisplayName(), newName));
    }
    if (oldPath.isEmpty() || !QFile::rename(oldPath, newPath))
        return Fail(tr("The export preset '%1' could not be renamed.").arg(preset->DisplayName()));
    preset->SetName(QFileInfo(newPath).baseName());
    SortByName(m_user);
    emit Success();
    emit PresetWasEdited(preset);
    // The default is stored by name, so it has to be written again under the new one; otherwise
    // the lookup would no longer find this preset.
    if (oldName == DefaultPresetName())
        MakeDefault(preset);
    return true;
}

bool ExportPresetManager::RemovePresets(const std::vector<ExportPresetPtr>& presets)
{
    // The default is given up before anything is deleted, while its name can still be matched to a
    // preset in the lists.
    const ExportPresetPtr current = DefaultPreset();
    if (current && std::find(presets.begin(), presets.end(), current) != presets.end())
        MakeDefault(nullptr);
    std::size_t removed = 0;
    for (const auto& preset : presets) {
        // Skips nulls, shipped presets and objects that are not the listed one, even if they share
        // its name. A preset passed twice is skipped the second time, since it has left the list
        // by then.
        if (!preset || !preset->IsUserCreated() || FindUserPreset(preset->Name()) != preset)
            continue;
        for (const auto& task : preset->Tasks()) {
            preset->RemoveTask(task);
            task->SetPreset(nullptr);
        }
        const QString path = ExistingPresetFile(ExportPreset::PresetFilePath(preset->Name()));
        if (path.isEmpty() || !QFile::remove(path))
            continue;
        // The check above found this very pointer in the list, so the search can't come back
        // empty. It runs only after the file is gone; a preset whose file could not be deleted
        // stays listed.
        m_user.erase(std::find(m_user.begin(), m_user.end(), preset));
        ++removed;
        emit PresetWasRemoved(preset);
    }
    // Picks the first remaining preset, a shipped one if there is any, else the first of the
    // user's. With nothing left, no default is set.
    if (!DefaultPreset()) {
        const auto remaining = Presets();
        if (!remaining.empty())
            MakeDefault(remaining.front());
    }
    // Each skipped entry counts as a failure, even though the others are already removed: three
    // passed and two removed gives an error. An empty list gives success.
    if (removed < presets.size())
        return Fail(tr("One or more export presets could not be removed."));
    emit Success();
    return true;
}

// The type must match in exact letter case; an unknown one gives null. The new preset is neither
// saved nor listed, which is left to AddPreset.
ExportPresetPtr ExportPresetManager::CreatePreset(const QString& type) const
{
    ExportPresetPtr preset;
    if (type == QLatin1String("MP4"))
        preset = std::make_shared<MP4ExportPreset>();
    else if (type == QLatin1String("ImageSequence"))
        preset = std::make_shared<ImageSequenceExportPreset>();
    else if (type == QLatin1String("AVI"))
        preset = AVIExportPreset::Create();
    else if (type == QLatin1String("MOV"))
        preset = MOVExportPreset::Create();
    else if (type == QLatin1String("WAV"))
        preset = std::make_shared<WAVExportPreset>();
    if (!preset)
        return nullptr;
    // Proposes a name whose file is still free, with a bracketed number if the preset's initial
    // name is taken. AddPreset makes the name unique again when it saves, as the file may have
    // appeared since.
    preset->SetName(QFileInfo(UniquePresetPath(ExportPreset::PresetFilePath(preset->Name()))).baseName());
    return preset;
}

ExportPresetPtr ExportPresetManager::CreatePresetFromXml(const ledra::XmlNode& root)
{
    return ExportPreset::CreateFromXml(root);
}

} // namespace kesp::ui::exporter
