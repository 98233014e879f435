#include "app/SingleInstance.h"

#include "platform/SingleInstanceLock.h"

namespace kesp::ui::common {
namespace {

bool g_firstInstance = true;

} // namespace

const QString kSingleInstanceKey = QStringLiteral("KbjmscIzkgamk-9JGI04TZ-1P76-2B2F-U6S5-80FQ727U1088");

platform::SingleInstanceLock& SingleInstanceSegment()
{
    static platform::SingleInstanceLock segment;
    return segment;
}

void CheckSingleInstance()
{
    if (!SingleInstanceSegment().TryAcquire())
        g_firstInstance = false;
}

bool IsFirstInstance() { return g_firstInstance; }

} // namespace kesp::ui::common
