/*
 * Gives layers with a clip window their size, depth-map settings and the window's matrices. A new
 * layer is filled by SetUp and a loaded one by ReadContent, while the window itself lives in the
 * layer's properties, next to the common ones. World placement is put together on every call from
 * the parent layer's matrix and the window's own, so there is no cached matrix to refresh.
 */
#include "engines/ledra/layers/ClipWindowLayer.h"

#include "engines/ledra/layers/ClipWindow.h"
#include "engines/ledra/xml/XmlHelper.h"

namespace kesp::ledra {

ClipWindowLayer::ClipWindowLayer(const ClipWindowLayer& source, unsigned options)
    : AbstractLayer(source, options)
    , m_width(source.m_width)
    , m_height(source.m_height)
    , m_includeInDepthMap(source.m_includeInDepthMap)
    , m_depthLayerId(source.m_depthLayerId)
{
}

// Fills in fields only. The creator still has to call InitializeProperties afterwards, as
// Effect3DLayer::Create does.
void ClipWindowLayer::SetUp(const std::wstring& name, int width, int height, FrameNumber startFrame,
                            FrameNumber endFrame)
{
    SetName(name);
    SetStartFrame(startFrame);
    SetEndFrame(endFrame);
    SetDimension(LayerDimensions_3DUnrolled);
    m_width = width;
    m_height = height;
}

void ClipWindowLayer::DefineProperties(PropertyManager& p) const
{
    AbstractLayer::DefineProperties(p);
    ClipWindow::DefineProperties(p);
}

void ClipWindowLayer::WriteContent(XmlNode& element) const
{
    XmlHelper::Append(element, QStringLiteral("Width"), m_width);
    XmlHelper::Append(element, QStringLiteral("Height"), m_height);
    XmlHelper::Append(element, QStringLiteral("IncludeInDepthMap"), m_includeInDepthMap);
    XmlHelper::Append(element, QStringLiteral("DepthLayerID"), m_depthLayerId);
}

void ClipWindowLayer::ReadContent(const XmlNode& element)
{
    m_width = XmlHelper::ReadInt(element, QStringLiteral("Width"));
    m_height = XmlHelper::ReadInt(element, QStringLiteral("Height"));
    m_includeInDepthMap = XmlHelper::ReadBool(element, QStringLiteral("IncludeInDepthMap"));
    m_depthLayerId = XmlHelper::ReadQvID(element, QStringLiteral("DepthLayerID"));
}

Matrix4 ClipWindowLayer::ClipWindowParentTransformationAtTime(RelativeTime time,
                                                              const std::shared_ptr<Project>& project, bool) const
{
    return OtherLayerWorldAtTime(ClipWindow::ParentLayerID(*Properties()), time, project);
}

Matrix4 ClipWindowLayer::ClipTransformationAtTime(RelativeTime time, const std::shared_ptr<Project>&, bool) const
{
    return ClipWindow::Transformation(*Properties(), time);
}

Matrix4 ClipWindowLayer::ClipWorldTransformationAtTime(RelativeTime time, const std::shared_ptr<Project>& project,
                                                       bool flag) const
{
    Matrix4 m = ClipWindowParentTransformationAtTime(time, project, flag);
    // The parent's matrix stays on the left, so a point goes through the window's own placement
    // first. With a parent moved by 100 in x and a window moved by 10, neither turned nor scaled,
    // the window's origin lands at 110.
    m *= ClipTransformationAtTime(time, project, flag);
    return m;
}

// Derived layers that override this must call it too, or the depth layer reference is left
// unmapped.
void ClipWindowLayer::RemapOwnLayerReferences(const LayerIdMap& map) { RemapID(m_depthLayerId, map); }

} // namespace kesp::ledra
