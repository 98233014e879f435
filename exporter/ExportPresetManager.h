#pragma once

#include "exporter/presets/ExportPreset.h"

#include <QObject>
#include <QString>

#include <memory>
#include <vector>

namespace kesp::ui::exporter {

/// Every export preset of the editor: the shipped presets and the user's, both loaded from the
/// preset folder and kept sorted by name, the default preset for new export tasks (stored by
/// name in "Options"/"DefaultExportPreset") and the preset files the user adds, saves, renames
/// and removes. Every change reports through `Success` or `Error`.
///
/// The folder may sit on a file system that tells letter case apart, while preset names never
/// do: a file whose name differs from another only in case counts as the same file, so that two
/// presets never differ by case alone.
class ExportPresetManager : public QObject {
    Q_OBJECT

public:
    /// Stores "YouTube 1080p HD" as the default name when none is stored. The lists start empty.
    ExportPresetManager();
    ~ExportPresetManager() override;

    /// Reads both lists again from the preset folder; false when the folder is missing or some
    /// file could not be read.
    bool Reload();

    /// The shipped presets, then the user's, each list sorted.
    std::vector<ExportPresetPtr> Presets() const;
    /// The first preset whose stored name equals `name` in any letter case; null for none.
    ExportPresetPtr FindPreset(const QString& name) const;
    QString DefaultPresetName() const;
    ExportPresetPtr DefaultPreset() const;
    /// The formats new presets can have: MP4, image sequence, AVI, QuickTime, WAV.
    static std::vector<PresetFormat> Formats();
    /// The text of the last `Error`, empty until the first failure.
    QString LastErrorMessage() const { return m_lastError; }
    static QString PresetsDirectory() { return ExportPreset::PresetsDirectory(); }

    /// Stores the preset's name as the default; null clears the default.
    bool SetDefaultPreset(const ExportPresetPtr& preset);
    /// Only stores the default name; emits nothing.
    bool StoreDefaultPresetName(const QString& name);
    /// Saves the preset under a free file name and lists it among the user presets.
    bool AddPreset(const ExportPresetPtr& preset);
    /// Writes the preset's file; with `makeUnique` a taken name gets a "[2]", "[3]"... suffix.
    /// The preset then carries the written file's base name.
    bool SavePreset(const ExportPresetPtr& preset, bool makeUnique);
    /// Renames a user preset's file.
    bool RenamePreset(const ExportPresetPtr& preset, const QString& newName);
    /// Removes the files of user presets; shipped presets are never removed.
    bool RemovePresets(const std::vector<ExportPresetPtr>& presets);

    /// A new preset of a format ("MP4", "ImageSequence", "AVI", "MOV", "WAV") named for a free
    /// file name; not listed, not saved. Null for another type.
    ExportPresetPtr CreatePreset(const QString& type) const;
    /// The preset a preset document's root element describes, or null.
    static ExportPresetPtr CreatePresetFromXml(const ledra::XmlNode& root);
    /// `path` when no file of that name exists in any letter case, else the first free
    /// "<folder>/<base name>[N].<suffix>" from N = 2 on (a "[digits]" group of the base name is
    /// dropped first).
    static QString UniquePresetPath(const QString& path);

signals:
    void DefaultPresetWasSet(kesp::ui::exporter::ExportPresetPtr preset);
    void PresetsWereReloaded();
    void Success();
    void Error(const QString& errorMessage);
    void PresetWasAdded(kesp::ui::exporter::ExportPresetPtr preset);
    void PresetWasRemoved(kesp::ui::exporter::ExportPresetPtr preset);
    void PresetWasEdited(kesp::ui::exporter::ExportPresetPtr preset);

private slots:
    void KeepErrorMessage(const QString& errorMessage) { m_lastError = errorMessage; }

private:
    bool Fail(const QString& message);
    ExportPresetPtr FindUserPreset(const QString& name) const;
    /// Sets the default as `SetDefaultPreset` does, ignoring its result.
    void MakeDefault(const ExportPresetPtr& preset) { SetDefaultPreset(preset); }

    std::vector<ExportPresetPtr> m_shipped;
    std::vector<ExportPresetPtr> m_user;
    QString m_lastError;
};

/// Whether a file of that path exists, its name compared without regard to letter case.
bool PresetFileExists(const QString& path);

} // namespace kesp::ui::exporter

Q_DECLARE_METATYPE(kesp::ui::exporter::ExportPresetPtr)
