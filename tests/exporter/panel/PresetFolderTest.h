#pragma once

#include "exporter/ExportPresetManager.h"
#include "exporter/presets/ExportPreset.h"
#include "platform/RegistryKey.h"

#include "support/WorkspaceHomeTest.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTranslator>

namespace zdtest {

/// Translates the shipped presets' names and comments to "[text]", so that a test sees which
/// texts are shown translated.
class PresetTranslator : public QTranslator {
public:
    QString translate(const char* context, const char* text, const char*, int) const override
    {
        if (QByteArray(context) == "ExportPreset")
            return QStringLiteral("[%1]").arg(QString::fromUtf8(text));
        return QString();
    }
    bool isEmpty() const override { return false; }
};

/// A private home and an empty export preset folder named by the machine registry, so that
/// presets and the export queue file are written inside the test's own folder.
class PresetFolderTest : public WorkspaceHomeTest {
protected:
    void SetUp() override
    {
        WorkspaceHomeTest::SetUp();
        kesp::platform::RegistryKey key;
        ASSERT_EQ(key.Create(kesp::platform::RegistryHive::LocalMachine, "SOFTWARE\\Tessaro\\Zavora Dazezov\\Paths"),
                  kesp::platform::RegistryStatus::Ok);
        ASSERT_EQ(key.WriteString("ExportPresets", PresetFolder()), kesp::platform::RegistryStatus::Ok);
        ASSERT_TRUE(QDir().mkpath(PresetFolder()));
    }

    QString PresetFolder() const { return m_folder.Path("ExportPresets"); }

    /// A new preset of `type` saved in the folder and listed by `manager`; a shipped one is
    /// written as the installer writes it and read back by a reload.
    static kesp::ui::exporter::ExportPresetPtr AddPreset(kesp::ui::exporter::ExportPresetManager& manager,
                                                         const QString& type, bool shipped = false)
    {
        auto preset = manager.CreatePreset(type);
        EXPECT_TRUE(preset && manager.AddPreset(preset)) << manager.LastErrorMessage().toStdString();
        if (!preset || !shipped)
            return preset;
        const QString name = preset->Name();
        QFile file(kesp::ui::exporter::ExportPreset::PresetFilePath(name));
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        QByteArray text = file.readAll();
        file.close();
        text.replace("IsUserCreated=\"1\"", "IsUserCreated=\"0\"");
        EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(text);
        file.close();
        manager.Reload();
        return manager.FindPreset(name);
    }
};

} // namespace zdtest
