#pragma once

// The bin's window cases open their project and bring their files in as the user does: through
// the menu bar and the real file dialog.

#include "MediaEndToEnd.h"
#include "shell/viewer_e2e/ViewerE2EFixture.h"
#include "support/ComboBoxPick.h"
#include "support/FileDialogAnswer.h"

#include "common/settings/KespUserPref.h"
#include "shell/WindowHeaderWidget.h"
#include "widgets/KespMenuBar.h"
#include "widgets/MenuEventFilter.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QListView>
#include <QMenuBar>
#include <QPushButton>
#include <QStringList>
#include <QTest>

#include <gtest/gtest.h>

namespace zdtest {

/// File > New... from the menu bar: the new project's bin, or null.
inline kesp::ui::media::MediaPanelWidget* NewProjectFromMenu(Editor& editor)
{
    editor.window->show();
    if (!editor.NewProjectFromMenu())
        return nullptr;
    QApplication::setActiveWindow(editor.window.get());
    return MediaContent(editor);
}

/// File > Import > Media from the menu bar: in the file dialog, which opens in the folder the
/// user last imported from (here `folder`), one file's name typed into the name field
/// (TypeIntoFileDialog), or several files clicked in the list (the second on with Ctrl held);
/// then the dialog's Open button.
inline void ImportFromMenu(Editor& editor, const QString& folder, const QStringList& names)
{
    kesp::ui::common::KespUserPref::SetValue("RecentFolders", "AddMedia", folder);
    bool picked = false;
    bool answered = false;
    AnswerFileDialog(
        [&](QFileDialog* dialog) {
            auto* buttons = dialog->findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"));
            QPushButton* open = buttons ? buttons->button(QDialogButtonBox::Open) : nullptr;
            ASSERT_TRUE(open);
            if (names.size() == 1) {
                answered = TypeIntoFileDialog(dialog, names[0], QDialogButtonBox::Open);
                return;
            }
            auto* files = dialog->findChild<QListView*>(QStringLiteral("listView"));
            ASSERT_TRUE(files);
            const auto rowOf = [files](const QString& name) { return zdtest::FileDialogRow(files, name); };
            ASSERT_TRUE(QTest::qWaitFor(
                [&] {
                    for (const QString& name : names)
                        if (!rowOf(name).isValid())
                            return false;
                    return true;
                },
                10000))
                << "the dialog lists the files of " << dialog->directory().path().toStdString();
            Qt::KeyboardModifiers held = Qt::NoModifier;
            for (const QString& name : names) {
                const QModelIndex index = rowOf(name);
                ASSERT_TRUE(zdtest::ScrollIntoSight(files, index)) << name.toStdString() << " brought into sight";
                QTest::mouseClick(files->viewport(), Qt::LeftButton, held, files->visualRect(index).center());
                held = Qt::ControlModifier;
            }
            ASSERT_TRUE(open->isEnabled());
            answered = true;
            QTest::mouseClick(open, Qt::LeftButton);
        },
        [&] {
            picked = editor.PickFromMenuBar(editor.window->Header()->menuFile,
                                            {QStringLiteral("Import"), QStringLiteral("Media")});
        });
    ASSERT_TRUE(picked && answered) << "File > Import > Media and its file dialog";
}

} // namespace zdtest
