/*
 * Builds the parameters, clips and effects whose addresses plug-ins hold as handles, and gives
 * each the properties a plug-in may read or fill in. Define and DefineClip refuse a duplicate
 * name, append the new object and report through `status`. Each object is held by its own
 * unique_ptr, so its address, and with it the handle, stays the same when the vector grows.
 * Parameter values are read through ValueAt, which shares a per-parameter mutex with SetValue.
 */
#include "engines/zelk/ofx/OfxObjects.h"

#include <cstring>

namespace kesp::zelk::ofx {

namespace {

// Compares the text, not the pointers, so a type string from a plug-in's own memory matches too.
bool IsServedType(const std::string& type)
{
    for (const char* served : {kOfxParamTypeInteger, kOfxParamTypeDouble, kOfxParamTypeBoolean, kOfxParamTypeChoice,
                               kOfxParamTypeRGBA, kOfxParamTypeGroup})
        if (type == served)
            return true;
    return false;
}

} // namespace

OfxParam::OfxParam(std::string name, std::string type)
    : m_name(std::move(name))
    , m_type(std::move(type))
{
    m_properties.DeclareString(kOfxPropType, {kOfxTypeParameter});
    m_properties.DeclareString(kOfxPropName, {m_name});
    m_properties.DeclareString(kOfxPropLabel, {m_name});
    m_properties.DeclareString(kOfxParamPropType, {m_type});
    m_properties.DeclareString(kOfxParamPropParent, {""});
    m_properties.DeclareString(kOfxParamPropHint, {""});
    // A group carries no value, so it gets neither a default nor the animates flag.
    if (m_type == kOfxParamTypeGroup)
        return;
    // The comparison becomes 1 for double, RGBA and integer, and 0 for the boolean and choice
    // types.
    m_properties.DeclareInt(
        kOfxParamPropAnimates,
        {m_type == kOfxParamTypeDouble || m_type == kOfxParamTypeRGBA || m_type == kOfxParamTypeInteger});
    if (m_type == kOfxParamTypeDouble) {
        m_properties.DeclareDouble(kOfxParamPropDefault, {0.0});
        m_properties.DeclareDouble(kOfxParamPropMin, {-1e300});
        m_properties.DeclareDouble(kOfxParamPropMax, {1e300});
    } else if (m_type == kOfxParamTypeRGBA) {
        m_properties.DeclareDouble(kOfxParamPropDefault, {0.0, 0.0, 0.0, 0.0});
    } else {
        // Integer, boolean and choice share an int default; only integer also gets a range, and
        // only choice an option list, which starts empty.
        m_properties.DeclareInt(kOfxParamPropDefault, {0});
        if (m_type == kOfxParamTypeInteger) {
            // Written as a subtraction because 2147483648 does not fit an int, so its negation
            // would have a wider type.
            m_properties.DeclareInt(kOfxParamPropMin, {-2147483647 - 1});
            m_properties.DeclareInt(kOfxParamPropMax, {2147483647});
        }
        if (m_type == kOfxParamTypeChoice)
            m_properties.DeclareString(kOfxParamPropChoiceOption, {});
    }
}

int OfxParam::ValueCount() const
{
    if (m_type == kOfxParamTypeGroup)
        return 0;
    return m_type == kOfxParamTypeRGBA ? 4 : 1;
}

// A source, once set, hides the value stored by SetValue; if it returns nothing, the default is
// used, not the stored value.
std::vector<double> OfxParam::ValueAt(double time) const
{
    std::vector<double> value;
    {
        // The lock is held while the source runs, so a source must not call ValueAt or SetValue on
        // this same parameter: the mutex is not recursive.
        std::lock_guard<std::mutex> lock(m_mutex);
        value = m_source ? m_source(time) : m_value;
    }
    if (value.empty())
        value = m_properties.Numbers(kOfxParamPropDefault);
    // Callers may index by ValueCount: an RGBA value of {1, 0.5} comes back as {1, 0.5, 0, 0},
    // extra numbers are cut, and a group yields an empty vector.
    value.resize(ValueCount(), 0.0);
    return value;
}

// Setting an empty vector brings the default back, since ValueAt takes empty as not set.
void OfxParam::SetValue(std::vector<double> value)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_value = std::move(value);
}

OfxParam* OfxParamSet::Define(const std::string& type, const std::string& name, OfxStatus& status)
{
    // The type is checked before the name, so an unserved type with a taken name reports
    // unsupported. Either refusal leaves the list unchanged.
    if (!IsServedType(type)) {
        status = kOfxStatErrUnsupported;
        return nullptr;
    }
    if (Find(name)) {
        status = kOfxStatErrExists;
        return nullptr;
    }
    m_params.push_back(std::make_unique<OfxParam>(name, type));
    status = kOfxStatOK;
    return m_params.back().get();
}

OfxParam* OfxParamSet::Find(const std::string& name) const
{
    for (const auto& param : m_params)
        if (param->Name() == name)
            return param.get();
    return nullptr;
}

OfxClip::OfxClip(std::string name)
    : m_name(std::move(name))
{
    m_properties.DeclareString(kOfxPropType, {kOfxTypeClip});
    m_properties.DeclareString(kOfxPropName, {m_name});
    m_properties.DeclareString(kOfxImageEffectPropSupportedComponents, {});
    m_properties.DeclareInt(kOfxImageClipPropOptional, {0});
    m_properties.DeclareInt(kOfxImageClipPropConnected, {1});
    m_properties.DeclareString(kOfxImageEffectPropPixelDepth, {kOfxBitDepthByte});
    m_properties.DeclareString(kOfxImageEffectPropComponents, {kOfxImageComponentRGBA});
    m_properties.DeclareString(kOfxImageEffectPropPreMultiplication, {kOfxImagePreMultiplied});
    m_properties.DeclareDouble(kOfxImageEffectPropRegionOfDefinition, {0, 0, 0, 0});
}

OfxEffect::OfxEffect()
{
    m_properties.DeclareString(kOfxPropType, {kOfxTypeImageEffect});
    m_properties.DeclareString(kOfxPropLabel, {""});
    m_properties.DeclareString(kOfxImageEffectPluginPropGrouping, {""});
    m_properties.DeclareString(kOfxImageEffectPropSupportedContexts, {});
    m_properties.DeclareString(kOfxImageEffectPropSupportedPixelDepths, {});
    m_properties.DeclareString(kOfxImageEffectPropContext, {""});
    m_properties.DeclarePointer(kOfxPropInstanceData, {nullptr});
    m_properties.DeclareString(kOfxImageEffectPluginRenderThreadSafety, {"OfxImageEffectRenderInstanceSafe"});
    m_properties.DeclarePointer(kOfxImageEffectPluginPropOverlayInteractV1, {nullptr});
}

// The effect keeps ownership; the returned pointer is valid as long as the effect lives.
OfxClip* OfxEffect::DefineClip(const std::string& name, OfxStatus& status)
{
    if (FindClip(name)) {
        status = kOfxStatErrExists;
        return nullptr;
    }
    m_clips.push_back(std::make_unique<OfxClip>(name));
    status = kOfxStatOK;
    return m_clips.back().get();
}

OfxClip* OfxEffect::FindClip(const std::string& name) const
{
    for (const auto& clip : m_clips)
        if (clip->Name() == name)
            return clip.get();
    return nullptr;
}

} // namespace kesp::zelk::ofx
