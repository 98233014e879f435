/*
 * Decides whether start-up may go on with the current OpenGL context, and warns about a weak GPU
 * or an old driver. RunStartupGraphicsChecks goes from hard failures, which end start-up with a
 * message, to warnings the user may pass with Continue. For the driver warning, a GPU class
 * selects a minimum build, the version text is turned into one comparable number, and a class or
 * version that gives no number raises no warning.
 */
#include "app/StartupGraphicsChecks.h"

#include "app/OpenGLStartup.h"
#include "app/StartupReport.h"
#include "common/graphics/GpuChecks.h"
#include "common/graphics/KespRenderContext.h"
#include "engines/glarn/GlarnOpenGLInfo.h"
#include "engines/glarn/GlarnVideoMemory.h"
#include "engines/qvmedia/QvAbstractHardwareVideoDecoder.h"

#include <QCoreApplication>
#include <QMessageBox>
#include <QOpenGLContext>
#include <QPushButton>
#include <QUrl>

#include <cstdio>
#include <string>
#include <vector>

namespace kesp::ui::common {
namespace {

QString AppName() { return QCoreApplication::applicationName(); }

// Accepts digits only, so an empty piece, a sign or a space gives none.
std::optional<long long> PieceValue(const std::wstring& piece)
{
    // Ten digits cannot overflow the sum below. Leading zeros count towards the length, so
    // "00000000005" is refused although its value is small.
    if (piece.empty() || piece.size() > 10)
        return std::nullopt;
    long long value = 0;
    for (wchar_t c : piece) {
        if (c < L'0' || c > L'9')
            return std::nullopt;
        value = value * 10 + (c - L'0');
    }
    if (value > 2147483647LL)
        return std::nullopt;
    return value;
}

std::vector<std::wstring> SplitAtDots(const std::wstring& text)
{
    // Starting with one empty piece keeps back() valid for an empty text. Adjacent dots give an
    // empty piece between them: "1..2" becomes "1", "", "2".
    std::vector<std::wstring> pieces(1);
    for (wchar_t c : text) {
        if (c == L'.')
            pieces.emplace_back();
        else
            pieces.back() += c;
    }
    return pieces;
}

/// A warning box with Continue (default) and Exit; true when Exit was chosen.
bool WarnAndAskExit(const QString& title, const QString& text, const char* rememberKey)
{
    QMessageBox box;
    box.setWindowTitle(title);
    box.setIcon(QMessageBox::Warning);
    box.setProperty("add-messagebox-auto-accept", QString::fromLatin1(rememberKey));
    // The standard buttons must exist before button() can return them for their new texts. Abort
    // is the only one with the reject role, so closing the box also counts as Exit.
    box.setStandardButtons(QMessageBox::Ignore | QMessageBox::Abort);
    box.setDefaultButton(QMessageBox::Ignore);
    box.button(QMessageBox::Ignore)->setText(QObject::tr("Continue"));
    box.button(QMessageBox::Abort)->setText(QObject::tr("Exit"));
    box.setTextFormat(Qt::RichText);
    box.setText(text);
    return StartupReport::Exec(box) == QMessageBox::Abort;
}

// Flushes after each line, so the output is already written if a later step ends the process.
void PrintLine(const std::string& line)
{
    std::fprintf(stdout, "%s\n", line.c_str());
    std::fflush(stdout);
}

const char* DecoderDeviceName(int device)
{
    switch (device) {
    case 0: return "None";
    case 1: return "Nvidia";
    case 2: return "AMD";
    case 3: return "Intel";
    case 4: return "Apple Silicon";
    default: return "";
    }
}

} // namespace

std::optional<long long> MinimumDriverBuild(int gpuClass)
{
    switch (gpuClass) {
    case 2: return 5059;
    case 3:
    case 4: return 5057;
    case 5:
    case 6:
    // This minimum is in the combined form of DriverBuildValue: 100 * 10000 + 6326, so a version
    // ending in "100.6326" just passes.
    case 7: return 1006326;
    default: return std::nullopt;
    }
}

std::optional<long long> DriverBuildValue(int gpuClass, const std::wstring& driverVersion)
{
    if (!MinimumDriverBuild(gpuClass))
        return std::nullopt;
    const std::vector<std::wstring> pieces = SplitAtDots(driverVersion);
    const std::optional<long long> last = PieceValue(pieces.back());
    if (!last)
        return std::nullopt;
    // Classes below 5 compare the last piece alone. A version without a dot is also judged by its
    // only piece, whatever the class.
    if (gpuClass < 5 || pieces.size() < 2)
        return last;
    const std::optional<long long> before = PieceValue(pieces[pieces.size() - 2]);
    if (!before)
        return std::nullopt;
    // For class 5, "27.21.100.6326" gives 6326 + 10000 * 100 = 1006326. Both pieces fit 32 bits,
    // so the sum stays well inside long long.
    return *last + 10000 * *before;
}

bool IsDriverOutdated(int gpuClass, const std::wstring& driverVersion)
{
    const std::optional<long long> minimum = MinimumDriverBuild(gpuClass);
    const std::optional<long long> value = DriverBuildValue(gpuClass, driverVersion);
    // The minimum itself is accepted: for class 3, 5056 is outdated and 5057 is not. If either
    // value is missing, the answer is false.
    return minimum && value && *value < *minimum;
}

QString DriverDownloadPage(int gpuClass)
{
    // Covers the same classes as MinimumDriverBuild, so a driver warning always has a link to
    // show. Keep the two ranges in step.
    if (gpuClass >= 2 && gpuClass <= 7)
        return QStringLiteral("https://www.intel.com/content/www/us/en/download-center/home.html");
    return QString();
}

QString DriverWarningText(const GpuDriverInfo& driver, const QString& downloadPage)
{
    QString text = QObject::tr("Your GPU driver is out of date.<br>");
    if (!driver.description.empty())
        text += QObject::tr("<br>Device: %1").arg(QString::fromStdWString(driver.description));
    if (!driver.version.empty())
        text += QObject::tr("<br>Driver Version: %1").arg(QString::fromStdWString(driver.version));
    if (!driver.date.empty())
        text += QObject::tr("<br>Driver Date: %1").arg(QString::fromStdWString(driver.date));
    text += QObject::tr("<br><br>Please ensure that you have the latest GPU driver installed and try "
                        "again:<br><br><a href=\"%1\">%1</a><br>")
                .arg(downloadPage);
    return text;
}

bool RunStartupGraphicsChecks(const std::shared_ptr<KespRenderContext>& context, const QUrl& supportPage,
                              bool enableGLDebug, bool consoleOk)
{
    // 1. A usable context.
    QOpenGLContext* current = QOpenGLContext::currentContext();
    // Every GL call below needs a current context, so this comes first.
    if (!context || !current || !current->isValid()) {
        ShowInvalidContextMessage(supportPage);
        return false;
    }
    // 2 to 5. Renderer, support verdict and capabilities.
    try {
        // Making the context current can throw; that ends start-up with the same message as a
        // missing context.
        context->MakeCurrent();
    } catch (const std::exception&) {
        ShowInvalidContextMessage(supportPage);
        return false;
    }
    const char* rendererText = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    // glGetString may return null, from which a std::string must not be built.
    const std::string renderer = rendererText ? rendererText : "";
    PrintLine("OpenGL Renderer: " + renderer);
    // This verdict is only printed. What ends start-up is the capability check below, and by then
    // both lines are out for diagnosis.
    PrintLine(IsGpuSupported(renderer) ? "GPU supported: yes" : "GPU supported: no");
    if (!IsOpenGLSufficient()) {
        ShowInvalidContextMessage(supportPage);
        return false;
    }
    // 6. The driver's debug output.
    if (enableGLDebug) {
        using SetCallback = void(QOPENGLF_APIENTRYP)(GLDEBUGPROC, const void*);
        // The function is looked up at run time; when the driver does not offer it, debug output
        // is left off and start-up goes on.
        if (auto set = reinterpret_cast<SetCallback>(
                QOpenGLContext::currentContext()->getProcAddress("glDebugMessageCallback"))) {
            glEnable(0x92E0); // GL_DEBUG_OUTPUT
            set(GLDebugCallback, nullptr);
        }
    }
    // 7. Hardware video decoding.
    if (tso::media::QvAbstractHardwareVideoDecoder* decoder = tso::media::CreateHardwareVideoDecoder()) {
        // The decoder is created only to see whether that works, and is released at once.
        tso::media::ReleaseHardwareVideoDecoder(decoder);
        if (consoleOk)
            std::fprintf(stdout, "QvMedia OpenGL hardware acceleration enabled with decoder device: %s\n",
                         DecoderDeviceName(0));
    } else if (consoleOk) {
        std::fprintf(stdout, "No QvMedia OpenGL hardware acceleration available. Error code: %d\n", 1);
    }
    std::fflush(stdout);
    // 8, 9. GPU below the minimum, else an outdated driver.
    if (glarn::GlarnOpenGLInfo::IsGPUBelowMinimumRequirements()) {
        // This branch excludes the driver check, so at most one of the two warnings appears in a
        // run.
        const QString text =
            QObject::tr("Your computer does not appear to meet the minimum requirements to run %1.<br><br>Please "
                        "install the software on a computer which meets the system requirements provided "
                        "here:<br><br><a href=\"%2\">%2</a><br><br>If you choose to continue, you may experience "
                        "poor performance or instability.<br><br>If you think this is incorrect, please ensure that "
                        "you have the latest GPU drivers installed and try again.<br>")
                .arg(AppName(), supportPage.toString());
        if (WarnAndAskExit(QObject::tr("%1 : Unsupported GPU").arg(AppName()), text, "ShowGPUWarning"))
            return false;
    } else {
        const int gpuClass = KnownGpuCategory();
        // Driver details are read only for classes that have a minimum to compare them with.
        if (MinimumDriverBuild(gpuClass)) {
            const GpuDriverInfo driver = ReadGpuDriverInfo(renderer);
            // The box is built only when the driver is outdated; Continue falls through to the
            // last step.
            if (IsDriverOutdated(gpuClass, driver.version)
                && WarnAndAskExit(QObject::tr("%1 : Outdated GPU Driver").arg(AppName()),
                                  DriverWarningText(driver, DriverDownloadPage(gpuClass)), "ShowGPUDriverWarning"))
                return false;
        }
    }
    // 10. Video memory for the renderer.
    const int videoMemory = glarn::GlarnVideoMemory::DedicatedSize();
    PrintLine("Video memory: " + std::to_string(videoMemory) + " MB");
    glarn::GlarnOpenGLInfo::InitializeOpenGLInfo(videoMemory);
    return true;
}

} // namespace kesp::ui::common
