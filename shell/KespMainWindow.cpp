/*
 * Keeps the main window's geometry and state across runs and supplies the dialogs shown when
 * rendering or memory fails. RestoreGeometryAndShow reads what closeEvent stored, picks how to
 * show the window and sets the normal geometry that the next closeEvent writes back.
 * InstallRenderExceptionHooks hands the save offer and the out-of-memory message to the reporter.
 * The video memory functions need no main window and work from four flags.
 */
#include "shell/KespMainWindow.h"

#include "common/application/KespDocument.h"
#include "common/settings/EditionConstants.h"
#include "common/settings/KespUserPref.h"
#include "projectio/KespFileFilter.h"
#include "projectio/ProjectIO.h"
#include "render/RenderExceptionReporter.h"
#include "shell/WindowHeaderWidget.h"
#include "viewer/TaskbarState.h"

#include <QAction>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QFileDialog>
#include <QMessageBox>
#include <QPointer>
#include <QScreen>
#include <QSettings>
#include <QWindow>

#include <cstdio>
#include <new>

namespace kesp::ui::common {

namespace {

const char kGroup[] = "MainWindow";
/// The screen a project saved after a render failure opens on.
constexpr int kCurrentScreen = 2;
constexpr int kMinimumWidth = 1024;
constexpr int kMinimumHeight = 728;
/// What a restored maximised geometry is widened by on every side. Zero: the window manager's
/// frame lies outside the geometry and it keeps maximised windows within the work area itself.
constexpr int kFrameMargin = 0;

// Falls back both when the key is missing and when the stored value cannot become a T, so a
// damaged setting acts like an absent one. A value kept as text still works: "2" read as an int
// gives 2.
template <typename T>
T Read(const char* key, const T& fallback)
{
    const QVariant value = KespUserPref::Value(QString::fromLatin1(kGroup), QString::fromLatin1(key));
    if (!value.isValid())
        return fallback;
    QVariant converted = value;
    if (value.userType() != qMetaTypeId<T>() && !converted.convert(qMetaTypeId<T>()))
        return fallback;
    return converted.value<T>();
}

/// Appends UTF-8 of `text` to `out` without touching the heap; stops when full.
std::size_t EncodeUtf8(const QString& text, char* out, std::size_t capacity)
{
    std::size_t used = 0;
    const ushort* units = text.utf16();
    const int count = text.size();
    for (int i = 0; i < count; ++i) {
        uint code = units[i];
        // A surrogate pair is one code point, and ++i consumes its second half. For U+1F600 the
        // units D83D and DE00 become one code, written below as F0 9F 98 80.
        if (QChar::isHighSurrogate(code) && i + 1 < count && QChar::isLowSurrogate(units[i + 1]))
            code = QChar::surrogateToUcs4(static_cast<ushort>(code), units[++i]);
        char bytes[4];
        std::size_t length = 0;
        if (code < 0x80) {
            bytes[length++] = static_cast<char>(code);
        } else if (code < 0x800) {
            bytes[length++] = static_cast<char>(0xC0 | (code >> 6));
            bytes[length++] = static_cast<char>(0x80 | (code & 0x3F));
        } else if (code < 0x10000) {
            bytes[length++] = static_cast<char>(0xE0 | (code >> 12));
            bytes[length++] = static_cast<char>(0x80 | ((code >> 6) & 0x3F));
            bytes[length++] = static_cast<char>(0x80 | (code & 0x3F));
        } else {
            bytes[length++] = static_cast<char>(0xF0 | (code >> 18));
            bytes[length++] = static_cast<char>(0x80 | ((code >> 12) & 0x3F));
            bytes[length++] = static_cast<char>(0x80 | ((code >> 6) & 0x3F));
            bytes[length++] = static_cast<char>(0x80 | (code & 0x3F));
        }
        // The whole sequence must fit before a byte of it is copied, so a full buffer does not end
        // in half a character. With one byte free, a two-byte character stops the loop.
        if (used + length > capacity)
            break;
        for (std::size_t b = 0; b < length; ++b)
            out[used++] = bytes[b];
    }
    return used;
}

/// The save offer after a render failure. Only a written file or a cancelled dialog ends it: a
/// failed save must not lose the project, so the user is told and asked again.
void OfferToSaveAfterRenderFailure(const std::shared_ptr<KespDocument>& document, QWidget* parent)
{
    using viewer::RenderExceptionReporter;
    const int edition = kZavoraEdition;
    for (;;) {
        const QString name = QFileDialog::getSaveFileName(parent, RenderExceptionReporter::tr("Save Project"),
                                                          QString(), KespFileFilter::ProjectFilter(edition));
        // The project is checked after the dialog, which runs its own event loop while it is open.
        // Without a project there is nothing to write, and asking again would not help.
        if (name.isEmpty() || !document->Project())
            return;
        if (ProjectIO::SaveProject(edition, name, document->Project(), kCurrentScreen, QString(), QString(), false))
            return;
        QMessageBox::warning(parent, QString(),
                             RenderExceptionReporter::tr("Could not save the project to:\n\n%1").arg(name));
    }
}

} // namespace

struct KespMainWindow::Private {
    QRect normalGeometry;
    QPointer<WindowHeaderWidget> header;
    int frameMargin = kFrameMargin;
};

KespMainWindow::KespMainWindow()
    : QMainWindow(nullptr)
    , d(std::make_unique<Private>())
{
    setWindowTitle(QCoreApplication::applicationName());
    setMinimumSize(kMinimumWidth, kMinimumHeight);
    // Made without a parent because setMenuWidget takes ownership. The QPointer turns null if the
    // header is destroyed before the window.
    d->header = new WindowHeaderWidget(nullptr);
    setMenuWidget(d->header);
    // Exit goes through close(), so it reaches closeEvent and the settings are stored as for any
    // other close.
    connect(d->header->actionExit, &QAction::triggered, this, &QWidget::close);
}

KespMainWindow::~KespMainWindow() = default;

WindowHeaderWidget* KespMainWindow::Header() const { return d->header; }

QRect KespMainWindow::SavedNormalGeometry() const { return d->normalGeometry; }

QColor KespMainWindow::MacTitleBarColor() const { return property("mac-titlebar-color").value<QColor>(); }

void KespMainWindow::SetMacTitleBarColor(const QColor& color) { setProperty("mac-titlebar-color", color); }

void KespMainWindow::closeEvent(QCloseEvent* event)
{
    const QString group = QString::fromLatin1(kGroup);
    KespUserPref::SetValue(group, QStringLiteral("Geometry"), saveGeometry());
    KespUserPref::SetValue(group, QStringLiteral("NormalGeometry"), d->normalGeometry);
    // Stored as an int because RestoreGeometryAndShow reads it back as one and compares it with
    // Qt's window state values.
    KespUserPref::SetValue(group, QStringLiteral("WindowState"), static_cast<int>(windowState()));
    event->accept();
}

void KespMainWindow::RestoreGeometryAndShow(KespMainWindow& window)
{
    const QByteArray geometry = Read<QByteArray>("Geometry", QByteArray());
    window.d->normalGeometry = Read<QRect>("NormalGeometry", QRect());
    const int state = Read<int>("WindowState", 0);
    bool hasNormal = false;
    {
        QSettings settings;
        settings.beginGroup(QString::fromLatin1(kGroup));
        // Read gives a null QRect both for a missing key and for an unreadable value, so presence
        // is asked for separately. It chooses between the two restored branches below.
        hasNormal = settings.contains(QStringLiteral("NormalGeometry"));
    }
    // An empty or unrecognised byte array makes this return false, which leads to the first-start
    // branch. It has to precede the maximised and screen queries, as they depend on what it
    // restored.
    const bool restored = window.restoreGeometry(geometry);
    // Skipped while the margin is zero. A margin of 8 would turn a 1920 × 1080 geometry at 0,0
    // into 1936 × 1096 at -8,-8.
    if (window.isMaximized() && viewer::HasNoTopAutoHideTaskbar() && window.d->frameMargin > 0) {
        const int m = window.d->frameMargin;
        window.setGeometry(window.geometry().adjusted(-m, -m, m, m));
    }

    // The native window may not exist before the first show, hence the fallback to the widget's
    // screen and then to a rectangle of the minimum size.
    QScreen* screen = window.windowHandle() ? window.windowHandle()->screen() : nullptr;
    if (!screen)
        screen = window.screen();
    const QRect available = screen ? screen->availableGeometry() : QRect(0, 0, kMinimumWidth, kMinimumHeight);
    // QRect's right and bottom are the last pixels inside it. For an available area of 1920 × 1080
    // at 0,0 this gives 1919 / 2 - 512 = 447 and 1079 / 2 - 364 = 175.
    const QPoint centre((available.left() + available.right()) / 2 - kMinimumWidth / 2,
                        (available.top() + available.bottom()) / 2 - kMinimumHeight / 2);

    if (!restored) {
        window.showMaximized();
        window.d->normalGeometry = QRect(centre, QSize(kMinimumWidth, kMinimumHeight));
    } else if (hasNormal) {
        // Either source is enough: the state restoreGeometry gave the widget or the separately
        // stored number. A window that was full screen comes back maximised.
        if (window.isMaximized() || window.isFullScreen() || state == Qt::WindowMaximized
            || state == Qt::WindowFullScreen) {
            window.showMaximized();
            window.d->normalGeometry = Read<QRect>("NormalGeometry", QRect());
        } else {
            window.show();
        }
    } else {
        // Without a stored normal geometry the rectangle comes from the widget, which
        // restoreGeometry has just filled in.
        window.d->normalGeometry = window.normalGeometry();
        if (window.isMaximized() || window.isFullScreen())
            window.showMaximized();
        else
            window.show();
    }
}

int KespMainWindow::ShowOutOfMemoryMessage(QWidget* handle, const QString& text, const QString& caption)
{
    static char buffer[4096];
    // One byte is held back for the newline, so at most 4095 bytes of text are kept. Printing
    // comes before the box because building the box may itself run out of memory.
    std::size_t length = EncodeUtf8(text, buffer, sizeof(buffer) - 1);
    buffer[length++] = '\n';
    std::fwrite(buffer, 1, length, stderr);
    std::fflush(stderr);
    try {
        const QMessageBox::StandardButton answer = QMessageBox::critical(handle, caption, text, QMessageBox::Ok);
        switch (answer) {
        case QMessageBox::Cancel: return 1;
        case QMessageBox::Yes: return 2;
        case QMessageBox::No: return 3;
        default: return 0;
        }
    } catch (const std::bad_alloc&) {
        // A box that could not be built counts as an OK answer; the text has already gone to
        // standard error.
        return 0;
    }
}

void InstallRenderExceptionHooks(viewer::RenderExceptionReporter& reporter)
{
    reporter.SetSaveFunction(&OfferToSaveAfterRenderFailure);
    // The reporter passes no caption, so an empty one is used, and the answer code is dropped.
    reporter.SetOutOfMemoryFunction(
        [](QWidget* parent, const QString& text) { KespMainWindow::ShowOutOfMemoryMessage(parent, text, QString()); });
}

QStringList VideoMemoryAdvice(bool frame, bool reflection, bool shadow, bool model)
{
    QStringList lines;
    // One failed part can give several lines. If only the shadow map does not fit, the result is
    // bit depth, antialiasing and shadow map size; if only the reflection map does not fit, it is
    // the reflection line alone.
    if (!frame || !shadow || !model)
        lines << QObject::tr("Reduce the project bit depth.\n");
    if (!frame || !shadow)
        lines << QObject::tr("Change the antialiasing mode.\n");
    if (!frame)
        lines << QObject::tr("Lower the project resolution.\n");
    if (!reflection)
        lines << QObject::tr("Lower the reflection map size.\n");
    if (!shadow)
        lines << QObject::tr("Lower the shadow map size.\n");
    if (!model)
        lines << QObject::tr("Lower the maximum 3D model map size.\n");
    return lines;
}

void ShowVideoMemoryWarning(bool frame, bool reflection, bool shadow, bool model, QWidget* parent)
{
    if (frame && reflection && shadow && model)
        return;
    // The advice lines end in newlines already, so they are joined with nothing between them, and
    // the newline after %1 leaves a blank line before the closing sentence.
    const QString text =
        QObject::tr("Your video card does not have enough memory to support the current settings.\n\n%1\nYou are "
                    "very likely to experience visual problems if you continue to work with the project using the "
                    "current settings.")
            .arg(VideoMemoryAdvice(frame, reflection, shadow, model).join(QString()));
    QMessageBox::warning(parent ? parent->window() : nullptr, QString(), text, QMessageBox::Ok, QMessageBox::NoButton);
}

} // namespace kesp::ui::common
