#pragma once

#include "engines/ledra/core/KespColor.h"
#include "engines/ledra/core/LedraTypes.h"
#include "engines/ledra/layers/TransformMath.h"
#include "engines/ledra/masks/MotionPath.h"
#include "engines/ledra/properties/PropertyManager.h"

#include <memory>
#include <string>

namespace kesp::ledra {

class XmlSink;

class Mask;
using MaskPtr = std::shared_ptr<Mask>;

/// A mask of a layer or clip: a closed path with its look ("color", "inverted", "blendMode",
/// "expansion", "featherMode", "feather", "roundness", "opacity") and its own 2D transform
/// ("anchorPoint", "position", "scale", "scaleLinked", "rotationZ", "extraTransform"). The
/// shape's animation is keyed on "motionPath": a key frame of it stands for key frames at the
/// same time on the properties of every path point.
///
///   <Mask> <ID/> <ParentID/> <Name/> <Visible/> <PropertyManager/> <MotionPath/> </Mask>
class Mask {
public:
    /// "featherMode" values.
    enum FeatherMode : int { FeatherIn = 0, FeatherOut = 1, FeatherBoth = 2 };

    static MaskPtr Create(const qvtl::QvID& parentId, const std::wstring& name);
    /// An independent copy with a copy of the path; option 0 gives everything fresh identifiers.
    static MaskPtr Copy(const Mask& source, unsigned options);
    static MaskPtr Copy(const std::shared_ptr<const Mask>& source, unsigned options) { return Copy(*source, options); }
    /// Gives the mask, its key frames and its path fresh identifiers in place, as `Copy` with
    /// option 0 gives its copy; for a mask nothing refers to yet (one just read).
    void RenewIdentifiers();
    static MaskPtr CreateFromXml(const XmlNode& element);
    XmlNode Serialize(XmlNode& parent) const;
    /// The same element written to `sink`.
    void Write(XmlSink& sink) const;

    const qvtl::QvID& ID() const { return m_id; }
    /// The layer or clip that the mask belongs to.
    const qvtl::QvID& ParentID() const { return m_parentId; }
    void SetParentID(const qvtl::QvID& id) { m_parentId = id; }
    const std::wstring& Name() const { return m_name; }
    void SetName(const std::wstring& name) { m_name = name; }
    bool IsVisible() const { return m_visible; }
    void SetVisible(bool visible) { m_visible = visible; }
    /// The outline colour: the static value of "color".
    KespColor Color() const;
    void SetColor(const KespColor& color);
    /// A colour shown in place of the stored one while the user tries colours out; the stored
    /// colour is untouched.
    bool IsPreviewingColor() const { return m_previewingColor; }
    void SetIsPreviewingColor(bool previewing) { m_previewingColor = previewing; }
    const KespColor& PreviewColor() const { return m_previewColor; }
    void SetPreviewColor(const KespColor& color) { m_previewColor = color; }
    /// The colour the outline is drawn in: the preview colour while one is set, else Color().
    KespColor OutlineColor() const { return m_previewingColor ? m_previewColor : Color(); }

    /// The mask's shape; never null.
    const MotionPathPtr& Path() const { return m_path; }
    const PropertyManagerPtr& Properties() const { return m_properties; }

    /// The matrix from mask space to the plane of the masked object (origin at its centre) at
    /// an owner-local time: T(position) * Rz(rotationZ) * S(scale) * T(-anchorPoint), followed
    /// (on the right) by "extraTransform" when `withExtraTransform`. The result may be singular.
    Matrix4 TransformationAtTime(RelativeTime time, bool withExtraTransform) const;

private:
    Mask() = default;
    static void DefineProperties(PropertyManager& properties);

    qvtl::QvID m_id;
    qvtl::QvID m_parentId = qvtl::QvID::Null();
    std::wstring m_name;
    bool m_visible = true;
    bool m_previewingColor = false;
    KespColor m_previewColor;
    PropertyManagerPtr m_properties;
    MotionPathPtr m_path;
};

} // namespace kesp::ledra
