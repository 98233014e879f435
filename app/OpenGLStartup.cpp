/*
 * Prepares OpenGL for the program and judges and reports the result.
 * ApplyOpenGLApplicationSettings sets the request that later contexts start from; once a context
 * exists, IsUsableContextFormat checks what the driver really gave, and ShowInvalidContextMessage
 * tells the user when that is too little. The debug switch is read from the user's stored
 * settings, and GLDebugCallback prints the driver's messages.
 */
#include "app/OpenGLStartup.h"

#include "app/StartupReport.h"
#include "common/settings/RegistryValues.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QMessageBox>
#include <QUrl>

#include <cstdio>

namespace kesp::ui::common {

QSurfaceFormat DefaultSurfaceFormat(bool debugContext)
{
    QSurfaceFormat format;
    format.setVersion(3, 2);
    format.setProfile(QSurfaceFormat::CoreProfile);
    // With interval 0 a buffer swap does not wait for the screen's vertical refresh.
    format.setSwapInterval(0);
    if (debugContext)
        format.setOption(QSurfaceFormat::DebugContext);
    return format;
}

void ApplyOpenGLApplicationSettings(bool debugContext)
{
    // Qt reads these attributes while the application object is constructed, so setting them later
    // has no effect.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QCoreApplication::setAttribute(Qt::AA_UseDesktopOpenGL);
    QSurfaceFormat::setDefaultFormat(DefaultSurfaceFormat(debugContext));
}

bool IsUsableContextFormat(const QSurfaceFormat& format)
{
    // The minor version counts only for major version 3: 4.0 and 3.2 pass, 3.1 fails. OpenGL ES
    // fails whatever its version, and the profile is not looked at.
    return format.renderableType() != QSurfaceFormat::OpenGLES
        && (format.majorVersion() > 3 || (format.majorVersion() == 3 && format.minorVersion() >= 2));
}

bool IsEnableGLDebugValue(const QString& value) { return !value.isNull() && value.toUpper() == QStringLiteral("TRUE"); }

bool EnableGLDebug()
{
    // The organization and application names are part of the path, so both must be set before this
    // is called.
    const QString key = QStringLiteral("SOFTWARE\\%1\\%2\\GlobalOptions")
                            .arg(QCoreApplication::organizationName(), QCoreApplication::applicationName());
    return IsEnableGLDebugValue(UserRegistryString(key, QStringLiteral("EnableGLDebug")));
}

void GLDebugCallback(GLenum, GLenum type, GLuint, GLenum severity, GLsizei, const GLchar* message, const void*)
{
    constexpr GLenum kDebugTypeError = 0x824C;
    std::printf("GL CALLBACK: %s type = 0x%x, severity = 0x%x, message = %s\n",
                type == kDebugTypeError ? "** GL ERROR **" : "", type, severity, message ? message : "");
    // Flushed at once, so the last driver message is not lost in the buffer if the process crashes
    // right after it.
    std::fflush(stdout);
}

void ShowInvalidContextMessage(const QUrl& supportPage)
{
    const QString name = QCoreApplication::applicationName();
    QMessageBox box;
    box.setWindowTitle(QCoreApplication::translate("QObject", "%1 : Invalid OpenGL Context").arg(name));
    box.setIcon(QMessageBox::Critical);
    box.setStandardButtons(QMessageBox::Abort);
    box.setDefaultButton(QMessageBox::Abort);
    // The button exists only once setStandardButtons has run, so the new caption has to come after
    // it.
    box.button(QMessageBox::Abort)->setText(QCoreApplication::translate("QObject", "Exit"));
    // The text holds a link and line breaks in HTML, which plain text would show as tags.
    box.setTextFormat(Qt::RichText);
    box.setText(
        QCoreApplication::translate("QObject",
                                    "Your computer does not appear to meet the minimum requirements to run %1.<br><br>"
                                    "<a href=\"%2\">Click here to see the minimum system requirements.</a><br><br>"
                                    "If you already meet the minimum system requirements, please ensure that you have "
                                    "the latest GPU drivers installed and try again.<br><br>"
                                    "%1 does not support running inside a virtual machine or over a network "
                                    "connection.<br><br>%1 will now exit.")
            .arg(name, supportPage.toString()));
    StartupReport::Exec(box);
}

} // namespace kesp::ui::common
