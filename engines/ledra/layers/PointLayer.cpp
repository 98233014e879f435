/*
 * Creates and copies layers that add no fields to the base class, so cloning only passes the
 * options on. Creation sets the name and frames before the properties are initialized.
 */
#include "engines/ledra/layers/PointLayer.h"

namespace kesp::ledra {

std::shared_ptr<PointLayer> PointLayer::Create(const std::wstring& name, FrameNumber startFrame, FrameNumber endFrame)
{
    std::shared_ptr<PointLayer> layer(new PointLayer());
    layer->SetName(name);
    layer->SetStartFrame(startFrame);
    layer->SetEndFrame(endFrame);
    layer->InitializeProperties();
    return layer;
}

QString PointLayer::ElementName() const { return QStringLiteral("PointLayer"); }

LayerPtr PointLayer::Clone(unsigned options) const { return LayerPtr(new PointLayer(*this, options)); }

} // namespace kesp::ledra
