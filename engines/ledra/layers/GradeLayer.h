#pragma once

#include "engines/ledra/layers/AbstractLayer.h"

namespace kesp::ledra {

/// A grade (adjustment) layer of its own size (layer type 4): its effects apply to the layers
/// below it.
///
///   <GradeLayer> common parts, <Width/> <Height/> </GradeLayer>
class GradeLayer : public AbstractLayer {
public:
    static std::shared_ptr<GradeLayer> Create(const std::wstring& name, int width, int height, FrameNumber startFrame,
                                              FrameNumber endFrame);

    LayerType Type() const override { return LayerType_Grade; }
    bool HasVideo(const AssetList&) const override { return true; }
    QString ElementName() const override;
    bool SupportsTrackers() const override { return true; }

    int Width() const { return m_width; }
    void SetWidth(int width) { m_width = width; }
    int Height() const { return m_height; }
    void SetHeight(int height) { m_height = height; }

protected:
    void WriteContent(XmlNode& element) const override;
    void ReadContent(const XmlNode& element) override;
    LayerPtr Clone(unsigned options) const override;

private:
    friend class AbstractLayer;
    GradeLayer() = default;
    GradeLayer(const GradeLayer& source, unsigned options);

    int m_width = 0;
    int m_height = 0;
};

} // namespace kesp::ledra
