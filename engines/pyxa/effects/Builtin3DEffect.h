#pragma once

#include "engines/ledra/effects/Abstract3DEffect.h"

namespace kesp::pyxa {

/// One of the built-in 3D effects that are settings only (smoke, bonfire, flame explosion,
/// shockwave, falling debris, sparks, clouds, rain, missile smoke); the type identifier
/// chooses the properties. Its content element is empty.
class Builtin3DEffect : public ledra::Abstract3DEffect {
public:
    static bool IsBuiltinType(const qvtl::QvID& typeID);

    Builtin3DEffect() = default;

    void ClearInvalidLayerPickerValues(const std::unordered_set<qvtl::QvID>& valid) override;
    int ClearInvalid3DUnrolledLayerPickerValues(const std::unordered_set<qvtl::QvID>& unrolled) override;

protected:
    void WriteContent(ledra::XmlNode& content) const override;
    void ReadContent(const ledra::XmlNode& content) override;
    void CopyContent(const ledra::Abstract3DEffect& source, unsigned options) override;
    void DefineProperties(ledra::PropertyManager& properties) override;
};

} // namespace kesp::pyxa
