/*
 * Refuses hardware video by matching the vendor and renderer strings of the current OpenGL
 * context, plus the driver version on AMD. CurrentGpuIsSuitable gathers these inputs and passes
 * them to IsSuitable, which makes no OpenGL calls itself. The AMD flag is shared by later calls,
 * while the strings are read afresh each time.
 */
#include "common/graphics/HardwareVideoGpuCheck.h"

#include "common/graphics/GpuChecks.h"

#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QStringList>

#include <mutex>

namespace kesp::ui::common {
namespace {

// The number made of the leading decimal digits of a version part; 0 when it has none.
qint64 LeadingNumber(const QString& part)
{
    qint64 value = 0;
    for (QChar c : part) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            break;
        value = value * 10 + (c.unicode() - '0');
        // Stopping above 32 bits leaves ample room in the 64-bit value for the last multiplication
        // by ten.
        if (value > 0xFFFFFFFFLL)
            break; // large enough to decide; avoids overflow on absurd texts
    }
    return value;
}

// Returns false without touching the outputs when no context is current. The renderer is also kept
// in its original case for the driver lookup.
bool GlStrings(QString& vendor, QString& renderer, QString& rawRenderer)
{
    QOpenGLContext* context = QOpenGLContext::currentContext();
    if (!context)
        return false;
    QOpenGLFunctions* f = context->functions();
    vendor = QString::fromLatin1(reinterpret_cast<const char*>(f->glGetString(GL_VENDOR))).toLower();
    rawRenderer = QString::fromLatin1(reinterpret_cast<const char*>(f->glGetString(GL_RENDERER)));
    renderer = rawRenderer.toLower();
    return true;
}

} // namespace

bool HardwareVideoGpuCheck::IsAmdGpu(const QString& vendor, const QString& renderer)
{
    return vendor.contains(QLatin1String("amd")) || vendor.contains(QLatin1String("ati technologies"))
        || renderer.contains(QLatin1String("amd")) || renderer.contains(QLatin1String("radeon"));
}

bool HardwareVideoGpuCheck::IsSuitable(bool amd, const QString& vendor, const QString& renderer,
                                       const QString& driverVersion)
{
    if (amd) {
        const QStringList parts = driverVersion.split(QLatin1Char('.'));
        // Missing parts and text such as "unknown" count as 0, so an unreadable version passes the
        // AMD tests and reaches the Intel one.
        const auto part = [&](int i) { return i < parts.size() ? LeadingNumber(parts[i]) : 0; };
        const qint64 major = part(0);
        const qint64 minor = part(1);
        const qint64 build = part(2);
        if (major > 31)
            return true;
        // For example, 31.0.14001 is accepted here and 31.0.14000 is refused.
        if (major == 31)
            return minor > 0 || build > 14000;
        // 30.0.15021 and anything lower fall through to the check below; 30.0.15022 is refused.
        if (major == 30 && (minor > 0 || build > 15021))
            return false;
    }
    const auto either = [&](const char* s) {
        return vendor.contains(QLatin1String(s)) || renderer.contains(QLatin1String(s));
    };
    return !(either("intel") && either("xe"));
}

bool HardwareVideoGpuCheck::CurrentGpuIsSuitable()
{
    QString vendor;
    QString renderer;
    QString rawRenderer;
    if (!GlStrings(vendor, renderer, rawRenderer))
        return IsSuitable(false, vendor, renderer, QString());
    static std::once_flag once;
    static bool amd = false;
    // Reached only with a current context, so a call made too early cannot fix the flag at false.
    std::call_once(once, [&] { amd = IsAmdGpu(vendor, renderer); });
    return IsSuitable(amd, vendor, renderer,
                      amd ? QString::fromStdWString(ReadGpuDriverInfo(rawRenderer.toStdString()).version) : QString());
}

} // namespace kesp::ui::common
