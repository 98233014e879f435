#pragma once

// What every test bundle's effects describe alike: a filter in the "ZD Test" group on 8-bit
// and float pictures, with an RGBA source and output clip.

#include "engines/zelk/ofx/OfxApi.h"

#include <initializer_list>

namespace zdtest::ofxbundle {

/// The parameter set of an effect descriptor or instance.
inline OfxParamSetHandle ParamSet(const OfxImageEffectSuiteV1* effects, OfxImageEffectHandle effect)
{
    OfxParamSetHandle set = nullptr;
    effects->getParamSet(effect, &set);
    return set;
}

/// Labels the effect, puts it in the "ZD Test" group and makes it a filter on 8-bit and float
/// pictures; the effect's property set for more, or null when the host gives none.
inline OfxPropertySetHandle DescribeFilter(const OfxImageEffectSuiteV1* effects, const OfxPropertySuiteV1* props,
                                           OfxImageEffectHandle effect, const char* label)
{
    OfxPropertySetHandle set = nullptr;
    if (effects->getPropertySet(effect, &set) != kOfxStatOK)
        return nullptr;
    props->propSetString(set, kOfxPropLabel, 0, label);
    props->propSetString(set, kOfxImageEffectPluginPropGrouping, 0, "ZD Test");
    props->propSetString(set, kOfxImageEffectPropSupportedContexts, 0, kOfxImageEffectContextFilter);
    props->propSetString(set, kOfxImageEffectPropSupportedPixelDepths, 0, kOfxBitDepthByte);
    props->propSetString(set, kOfxImageEffectPropSupportedPixelDepths, 1, kOfxBitDepthFloat);
    return set;
}

/// Defines the filter's source and output clips, both RGBA.
inline OfxStatus DefineRgbaClips(const OfxImageEffectSuiteV1* effects, const OfxPropertySuiteV1* props,
                                 OfxImageEffectHandle effect)
{
    for (const char* name : {kOfxImageEffectSimpleSourceClipName, kOfxImageEffectOutputClipName}) {
        OfxPropertySetHandle clip = nullptr;
        if (effects->clipDefine(effect, name, &clip) != kOfxStatOK)
            return kOfxStatFailed;
        props->propSetString(clip, kOfxImageEffectPropSupportedComponents, 0, kOfxImageComponentRGBA);
    }
    return kOfxStatOK;
}

} // namespace zdtest::ofxbundle
