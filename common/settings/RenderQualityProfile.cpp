#include "common/settings/RenderQualityProfile.h"

#include "common/settings/ProductConstants.h"

#include <QCoreApplication>

namespace kesp::ui::common {
namespace {

RenderQualityProfile Make(const char* id, const char* key, const char* name, bool twoD, bool lights, bool shadows,
                          bool reflections, bool motionBlur, bool depthOfField)
{
    RenderQualityProfile p;
    p.id = qvtl::QvID(id);
    p.key = QString::fromLatin1(key);
    p.name = QCoreApplication::translate("QObject", name);
    p.twoDDazezov = twoD;
    p.lights = lights;
    p.shadows = shadows;
    p.reflections = reflections;
    p.motionBlur = motionBlur;
    p.depthOfField = depthOfField;
    return p;
}

} // namespace

RenderQualityProfile RenderQualityProfile::Fastest()
{
    return Make("3372E10A-F85D-4711-8012-20E83328C4E6", kQualityProfileKeys[0], QT_TRANSLATE_NOOP("QObject", "Fastest"),
                false, false, false, false, false, false);
}

RenderQualityProfile RenderQualityProfile::Quick()
{
    return Make("D18B9FF1-1A38-46AC-A90A-EA954118CED8", kQualityProfileKeys[1], QT_TRANSLATE_NOOP("QObject", "Quick"),
                true, false, false, false, false, false);
}

RenderQualityProfile RenderQualityProfile::Draft()
{
    return Make("51317187-4EF6-4277-A102-3B0EF56B1E85", kQualityProfileKeys[2], QT_TRANSLATE_NOOP("QObject", "Draft"),
                true, true, true, false, false, false);
}

RenderQualityProfile RenderQualityProfile::Final()
{
    return Make("0C88D65E-403E-4CCF-9B63-3B4D844DFB31", kQualityProfileKeys[3], QT_TRANSLATE_NOOP("QObject", "Final"),
                true, true, true, true, true, true);
}

} // namespace kesp::ui::common
