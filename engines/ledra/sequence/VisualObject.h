#pragma once

#include "engines/ledra/sequence/AbstractSequenceObject.h"

namespace kesp::ledra {

/// A clip of the video tracks (clip kind 0): its blend mode and motion blur, and the
/// "opacity" property. Children: <BlendMode/> <MotionBlur/>
class VisualObject : public AbstractSequenceObject {
public:
    ObjectType Type() const override { return Visual; }
    /// False for clips that show no asset (text and grade clips).
    virtual bool IsBasedOnAsset() const { return false; }

    Blend BlendMode() const { return m_blendMode; }
    void SetBlendMode(Blend mode) { m_blendMode = mode; }
    bool IsMotionBlurEnabled() const { return m_motionBlur; }
    void SetMotionBlurEnabled(bool enabled) { m_motionBlur = enabled; }

    bool SupportsPlugin(int pluginType) const override { return pluginType == 0; }

protected:
    VisualObject();
    VisualObject(const VisualObject& source, unsigned options);

    void WriteVisual(XmlNode& element) const;
    void ReadVisual(const XmlNode& element);

private:
    Blend m_blendMode = Blend_Normal;
    bool m_motionBlur = false;
};

} // namespace kesp::ledra
