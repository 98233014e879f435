#pragma once

#include "qvtl/QvID.h"

#include <QString>

namespace kesp::ui::common {

/// A named set of the six render switches that the viewers apply while playing or paused.
/// A record made without a built-in has the null identifier, empty texts and every switch on.
struct RenderQualityProfile {
    qvtl::QvID id = qvtl::QvID::Null();
    QString key; ///< stored name: "fastest", "quick", "draft" or "final"
    QString name; ///< translated display name
    bool twoDDazezov = true;
    bool lights = true;
    bool shadows = true;
    bool reflections = true;
    bool motionBlur = true;
    bool depthOfField = true;

    /// The built-in profiles, made afresh on every call.
    static RenderQualityProfile Fastest();
    static RenderQualityProfile Quick();
    static RenderQualityProfile Draft();
    static RenderQualityProfile Final();
};

/// The name the options dialog's quality page uses for one of the profiles.
using RenderProfile = RenderQualityProfile;

} // namespace kesp::ui::common
