/*
 * Checks the debug switch read from the user's registry, the line printed for a GL message, and
 * the box shown when no usable context exists. Each is observed from outside: registry values go
 * to a temporary folder, standard output is diverted to a file, and a timer inspects the modal box
 * while the call under test is blocked.
 */
#include "app/OpenGLStartup.h"
#include "ScopedApplicationNames.h"
#include "platform/RegistryHives.h"
#include "platform/RegistryKey.h"
#include "support/QtTestEnvironment.h"
#include "support/TempFolder.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCoreApplication>
#include <QMessageBox>
#include <QTimer>
#include <QUrl>
#include <gtest/gtest.h>

#include <memory>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <unistd.h>

using namespace kesp::ui::common;
using kesp::platform::RegistryHives;
using kesp::platform::RegistryKey;

namespace {

class GlobalOptions : public ::testing::Test {
protected:
    void SetUp() override
    {
        RegistryHives::SetUserFolder(m_folder.Path("user"));
        m_names = std::make_unique<ScopedApplicationNames>("ZavoraDazezov");
    }
    void TearDown() override { RegistryHives::SetUserFolder(QString()); }

    // The assertions here leave this helper alone, not the calling test, so a failed write is
    // reported and the test carries on.
    void Write(const QString& value)
    {
        RegistryKey key;
        ASSERT_EQ(
            key.Create(kesp::platform::RegistryHive::CurrentUser, "SOFTWARE\\Tessaro\\ZavoraDazezov\\GlobalOptions"),
            kesp::platform::RegistryStatus::Ok);
        ASSERT_EQ(key.WriteString("EnableGLDebug", value), kesp::platform::RegistryStatus::Ok);
    }

    std::unique_ptr<ScopedApplicationNames> m_names;
    zdtest::TempFolder m_folder;
};

// Captures what a call prints on the process's standard output.
template <typename F>
std::string CaptureStdout(F call)
{
    zdtest::TempFolder folder;
    const std::string path = folder.Path("out.txt").toStdString();
    // Text already buffered must go to the real output first, or it would turn up in the captured
    // file.
    std::fflush(stdout);
    const int saved = ::dup(1);
    FILE* file = std::fopen(path.c_str(), "w");
    ::dup2(::fileno(file), 1);
    call();
    // Flushes while descriptor 1 still points at the file; after the restore, the call's buffered
    // text would miss it.
    std::fflush(stdout);
    ::dup2(saved, 1);
    ::close(saved);
    std::fclose(file);
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

} // namespace

TEST_F(GlobalOptions, EnableGLDebugIsOffWithoutTheValue) { EXPECT_FALSE(EnableGLDebug()); }

TEST_F(GlobalOptions, EnableGLDebugAcceptsTrueInAnyCaseOnly)
{
    // The whole text has to match apart from letter case: "TRUE" turns the switch on, while "true
    // " with its trailing space does not.
    const std::pair<const char*, bool> rows[] = {{"true", true}, {"TRUE", true}, {"True", true}, {"true ", false},
                                                 {"1", false},   {"yes", false}, {"", false}};
    for (const auto& [text, on] : rows) {
        Write(text);
        EXPECT_EQ(EnableGLDebug(), on) << '"' << text << '"';
    }
    // A value far longer than the accepted word must read as off as well.
    Write(QString(300, 't'));
    EXPECT_FALSE(EnableGLDebug());
}

TEST(GLDebugCallback, PrintsOneLinePerMessage)
{
    const std::string error = CaptureStdout([] { GLDebugCallback(0, 0x824C, 7, 0x9146, 5, "bad", nullptr); });
    EXPECT_EQ(error, "GL CALLBACK: ** GL ERROR ** type = 0x824c, severity = 0x9146, message = bad\n");
    // Without the error marker its place stays empty, hence the two spaces after the colon. The
    // third argument, 7, is not printed.
    const std::string other = CaptureStdout([] { GLDebugCallback(0, 0x8250, 7, 0x826b, 4, "note", nullptr); });
    EXPECT_EQ(other, "GL CALLBACK:  type = 0x8250, severity = 0x826b, message = note\n");
}

TEST(InvalidContextMessage, ShowsTheRequirementsAndOneExitButton)
{
    ScopedApplicationNames names;
    QString title, text;
    QStringList buttons;
    bool critical = false;
    // Without a window manager the X server refuses focus to a window that is not mapped yet.
    zdtest::ExpectQtMessage focus("SetInputFocus");
    // Queued beforehand because the next call blocks in the box's own event loop, where this timer
    // fires. The values are copied out while the box is still open.
    QTimer::singleShot(200, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        title = box->windowTitle();
        text = box->text();
        critical = box->icon() == QMessageBox::Critical;
        for (QAbstractButton* button : box->buttons())
            buttons << button->text();
        // The button is found by its standard role, Abort, although its label reads "Exit";
        // clicking it lets the blocked call return.
        box->button(QMessageBox::Abort)->click();
    });
    ShowInvalidContextMessage(QUrl("https://support.example/requirements"));
    EXPECT_EQ(title, "Zavora Dazezov : Invalid OpenGL Context");
    EXPECT_TRUE(critical);
    EXPECT_EQ(buttons, QStringList{"Exit"});
    EXPECT_TRUE(text.startsWith("Your computer does not appear to meet the minimum requirements to run Zavora Dazezov."
                                "<br><br><a href=\"https://support.example/requirements\">"));
    EXPECT_TRUE(text.endsWith("Zavora Dazezov will now exit."));
}
