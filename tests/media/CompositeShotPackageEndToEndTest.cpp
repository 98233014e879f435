// A template composite shot saved as a package and brought back through the real main window
// under Xvfb: the bin's "Save As..." writes the zip through the template dialog, File > Import >
// Composite Shot takes it in Qt's own file dialog, and the shot's picture comes from the
// unpacked copy.

#include "MediaEndToEnd.h"
#include "support/FileDialogAnswer.h"

#include "commands/AssetUtilities.h"
#include "engines/ledra/assets/CompositionAsset.h"
#include "engines/ledra/assets/CompositionTemplateProperty.h"
#include "engines/ledra/assets/ImageAsset.h"
#include "engines/ledra/core/AudioVideoSettings.h"
#include "engines/ledra/layers/AssetLayer.h"
#include "media/MediaActions.h"
#include "media/MediaCommon.h"
#include "media/MediaImportMenu.h"
#include "media/MediaTreeWidget.h"
#include "media/SaveCompTemplateDialog.h"
#include "shell/WindowHeaderWidget.h"

#include <QToolButton>

#include <archive.h>
#include <archive_entry.h>

using namespace kesp::ui;
using namespace kesp::ledra;

namespace {

QStringList ZipEntries(const QString& path)
{
    QStringList names;
    archive* a = archive_read_new();
    archive_read_support_format_zip(a);
    if (archive_read_open_filename(a, QFile::encodeName(path).constData(), 65536) == ARCHIVE_OK) {
        archive_entry* entry = nullptr;
        while (archive_read_next_header(a, &entry) == ARCHIVE_OK)
            names << QString::fromUtf8(archive_entry_pathname(entry));
    }
    archive_read_free(a);
    return names;
}

TEST(CompositeShotPackageEndToEnd, ATemplateShotSavedAsAPackageImportsBackWithItsMediaFromTheUnpackedCopy)
{
    Editor editor;
    zdtest::MediaServices services(editor);
    editor.window->NewProject();
    media::MediaPanelWidget* content = zdtest::MediaContent(editor);
    ASSERT_TRUE(content);
    media::MediaTreeWidget* tree = content->Tree();
    QApplication::setActiveWindow(editor.window.get());
    const auto model = tree->Model();
    const auto project = model->CurrentProject();

    const auto still =
        media::MediaCommon::CreateImageAsset(model, nullptr, QStringLiteral(ZD_TEST_DATA_DIR "/still.png"));
    AudioVideoSettings settings;
    settings.SetFrameRate(25.0);
    settings.SetFrameCount(50);
    settings.SetWidth(64);
    settings.SetHeight(36);
    auto shot = CompositionAsset::Create(L"Name", settings);
    shot->Layers().PushBack(AssetLayer::Create(still->ID(), still->Name(), 0, 10, true, false));
    shot->Template().PublishProperty(CompositionTemplateProperty::ForLayer(*shot->Layers()[0], "opacity"));
    common::AssetUtilities::RegisterAsset(model, nullptr, shot, 0, 1);
    tree->SelectItems(QList<qvtl::QvID>{shot->ID()});

    // "Save As..." of the template shot: the template dialog, its Save button, the zip.
    const QString package = editor.folder.Path("Name.zavpxcs");
    const auto actions = content->Actions();
    ASSERT_TRUE(actions->SaveAsAction()->isEnabled());
    QTimer answer;
    QObject::connect(&answer, &QTimer::timeout, [&] {
        auto* dialog = qobject_cast<media::SaveCompTemplateDialog*>(QApplication::activeModalWidget());
        if (!dialog || !dialog->isVisible())
            return;
        answer.stop();
        dialog->SetSavePath(package);
        dialog->findChild<QToolButton*>("toolButtonSave")->click();
    });
    answer.start(20);
    actions->SaveAsAction()->trigger();
    const QStringList entries = ZipEntries(package);
    ASSERT_FALSE(entries.isEmpty());
    EXPECT_EQ(entries.first(), QString("Name.zavpxcs/"));
    EXPECT_TRUE(entries.contains("Name.zavpxcs/Name.zavpxcs"));
    EXPECT_TRUE(entries.contains("Name.zavpxcs/Media/still.png"));

    // File > Import > Composite Shot with the package.
    editor.window->UpdateMediaMenus();
    auto* menu = editor.window->Header()->menuImport;
    QAction* import = nullptr;
    for (QAction* action : menu->actions())
        if (action->text() == "Composite Shot")
            import = action;
    ASSERT_TRUE(import);
    const std::size_t before = project->Assets().Count();
    zdtest::AnswerFileDialog([&](QFileDialog* dialog) { zdtest::AcceptFileName(dialog, package); },
                             [&] { import->trigger(); });
    ASSERT_EQ(project->Assets().Count(), before + 2);
    const auto back = std::dynamic_pointer_cast<CompositionAsset>(project->Assets().All()[before + 1]);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->Name(), std::wstring(L"Name"));
    EXPECT_TRUE(back->Template().HasPublishedProperties());
    EXPECT_TRUE(tree->ItemForID(back->ID())->isSelected());
    const auto& layer = static_cast<const AssetLayer&>(*back->Layers()[0]);
    const auto picture = std::dynamic_pointer_cast<ImageAsset>(project->Assets().GetByID(layer.AssetID()));
    ASSERT_TRUE(picture);
    const QString unpacked = QString::fromStdWString(picture->Filename());
    EXPECT_TRUE(unpacked.endsWith("Name.zavpxcs/Media/still.png")) << unpacked.toStdString();
    EXPECT_NE(unpacked, QString::fromStdWString(still->Filename()));
    EXPECT_EQ(picture->Status(), ImageAsset::Status_Found);
    EXPECT_EQ(QImage(unpacked).size(), QImage(QStringLiteral(ZD_TEST_DATA_DIR "/still.png")).size());
}

} // namespace
