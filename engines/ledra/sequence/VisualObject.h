#pragma once

#include "engines/ledra/layers/TransformMath.h"
#include "engines/ledra/masks/Mask.h"
#include "engines/ledra/observe/ResponseDelegate.h"
#include "engines/ledra/sequence/AbstractSequenceObject.h"

namespace kesp::ledra {

class XmlSink;

class Project;

/// A clip of the video tracks (clip kind 0): its blend mode, motion blur, masks and its
/// placement in the frame: properties "anchorPoint" and "position" (2D points, pixels from the
/// frame's centre), "scale" (percent), "scaleLinked", "rotationZ" (degrees) and "opacity"
/// (percent). Children: <BlendMode/> <MotionBlur/> <Masks/>
class VisualObject : public AbstractSequenceObject {
public:
    using MaskList = ListChangeObserver<MaskPtr, ResponseDelegate::RecordChanges>;

    ObjectType Type() const override { return Visual; }
    /// False for clips that show no asset (text and grade clips).
    virtual bool IsBasedOnAsset() const { return false; }

    Blend BlendMode() const { return m_blendMode; }
    void SetBlendMode(Blend mode) { m_blendMode = mode; }
    bool IsMotionBlurEnabled() const { return m_motionBlur; }
    void SetMotionBlurEnabled(bool enabled) { m_motionBlur = enabled; }

    bool SupportsPlugin(int pluginType) const override { return pluginType == 0; }

    /// The clip's placement at a time relative to its start (milliseconds).
    Matrix4 TransformationAtTime(RelativeTime time) const;
    /// The same at a fractional time, keyframes interpolated continuously (a sub-frame sample of
    /// motion blur); at a whole millisecond equal to `TransformationAtTime`.
    Matrix4 TransformationAtFractionalTime(double time) const;
    /// The placement in the sequence's frame; clips have no parents, so this is
    /// `TransformationAtTime`. The project, flag and identifier are those of the layer query
    /// and are not needed here.
    Matrix4 WorldTransformationAtTime(const std::shared_ptr<Project>& project, RelativeTime time, bool flag,
                                      const qvtl::QvID& excluded) const;
    /// The placement that the clip's behaviour effects add at a time relative to its start. No
    /// behaviour effect runs yet, so this is the identity; `applied` (when given) is set to
    /// false to say that nothing was applied. The project and identifier are those of the layer
    /// query.
    Matrix4 BehaviorEffectTransformation(RelativeTime time, const std::shared_ptr<Project>& project,
                                         const qvtl::QvID& excluded, bool* applied) const;

    MaskList& Masks() { return m_masks; }
    const MaskList& Masks() const { return m_masks; }

    /// The part of the clip picked in the viewer (a mask, an effect), null for none; not saved.
    const qvtl::QvID& SubSelectionID() const { return m_subSelection; }
    void SetSubSelectionID(const qvtl::QvID& id) { m_subSelection = id; }

protected:
    VisualObject();
    VisualObject(const VisualObject& source, unsigned options);

    void WriteVisual(XmlSink& sink) const;
    void ReadVisual(const XmlNode& element);

private:
    Blend m_blendMode = Blend_Normal;
    bool m_motionBlur = false;
    MaskList m_masks;
    qvtl::QvID m_subSelection = qvtl::QvID::Null();
};

} // namespace kesp::ledra
