#pragma once

#include "../widgets/ModalAnswer.h"
#include "app/KespEventFilter.h"
#include "common/ColorLabelManager.h"
#include "common/KespSignals.h"
#include "common/ShortcutsController.h"
#include "common/application/KespDocument.h"
#include "common/settings/KespUserPref.h"
#include "options/OptionsDialog.h"
#include "resources/Resources.h"
#include "support/QtTestEnvironment.h"

#include <QApplication>
#include <QFile>
#include <QPointer>
#include <QSettings>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <memory>

namespace zdtest {

/// A document of an edition with fresh "Options" and "Editor" groups, and the real options
/// dialog over it, closed the way its owner closes it.
class OptionsPageTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        kesp::ui::InitResources();
        QSettings().remove("Options");
        QSettings().remove("Editor");
        UseEdition(5000);
    }
    void TearDown() override
    {
        for (const QPointer<kesp::ui::common::OptionsDialog>& dialog : m_dialogs)
            delete dialog.data();
        document->SetProject(nullptr);
        QFile::remove(document->ShortcutsController()->CustomFilePath());
    }

    void UseEdition(int edition)
    {
        document->SetProductEdition(edition);
        document->SetColorLabelManager(std::make_shared<kesp::ui::common::ColorLabelManager>());
        document->SetShortcutsController(kesp::ui::common::ShortcutsController::Create(edition, false));
    }

    kesp::ui::common::OptionsDialog* Open(kesp::ui::common::OptionsDialog::OptionsPage page)
    {
        auto* dialog = new kesp::ui::common::OptionsDialog(document, page, nullptr);
        m_dialogs << dialog;
        dialog->ShowPage(page);
        return dialog;
    }

    template <typename Page>
    Page* PageOf(kesp::ui::common::OptionsDialog* dialog, kesp::ui::common::OptionsDialog::OptionsPage page)
    {
        auto* widget = qobject_cast<Page*>(dialog->PageWidget(page));
        EXPECT_TRUE(widget);
        return widget;
    }

    /// Runs the dialog modally and closes it with OK or Cancel.
    static void Close(kesp::ui::common::OptionsDialog* dialog, bool accept)
    {
        QPointer<kesp::ui::common::OptionsDialog> alive(dialog);
        QTimer::singleShot(0, dialog, [dialog, accept] { accept ? dialog->accept() : dialog->reject(); });
        dialog->exec();
        delete alive.data();
    }

    /// Presses the dialog's reset button.
    static void RestoreDefaults(kesp::ui::common::OptionsDialog* dialog)
    {
        auto* reset = dialog->findChild<QAbstractButton*>(QStringLiteral("toolButtonReset"));
        ASSERT_TRUE(reset);
        reset->click();
    }

    /// The named child of `parent`; a missing one fails the test.
    template <typename T>
    static T* Child(QWidget* parent, const char* name)
    {
        auto* child = parent->findChild<T*>(QString::fromLatin1(name));
        EXPECT_TRUE(child) << name;
        return child;
    }

    static QVariant Stored(const QString& key) { return QSettings().value(key); }

    // A box answered at once closes before the X server has mapped it, and with no window
    // manager Qt's focus request for it then fails with this error.
    ExpectQtMessage m_unmappedFocus{QStringLiteral("major code: 42 (SetInputFocus)")};
    std::shared_ptr<kesp::ui::common::KespDocument> document = std::make_shared<kesp::ui::common::KespDocument>();
    QList<QPointer<kesp::ui::common::OptionsDialog>> m_dialogs;
};

} // namespace zdtest
