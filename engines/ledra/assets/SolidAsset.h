#pragma once

#include "engines/ledra/assets/AbstractAsset.h"
#include "engines/ledra/core/KespColor.h"

namespace kesp::ledra {

/// A plane of one colour (asset type 2).
///
///   <SolidAsset> common parts, <Color/> <Width/> <Height/> <PixelAspectRatio/>
class SolidAsset : public AbstractAsset {
public:
    static std::shared_ptr<SolidAsset> Create(const std::wstring& name, const KespColor& color, int width, int height,
                                              double pixelAspectRatio);

    AssetType Type() const override { return AssetType_Solid; }
    QString ElementName() const override;

    const KespColor& Color() const { return m_color; }
    void SetColor(const KespColor& color) { m_color = color; }
    int Width() const override { return m_width; }
    int Height() const override { return m_height; }
    void SetWidth(int width) { m_width = width; }
    void SetHeight(int height) { m_height = height; }
    double PixelAspectRatio() const { return m_pixelAspectRatio; }
    double PixelAspectRatioValue() const override { return m_pixelAspectRatio; }
    void SetPixelAspectRatio(double ratio) { m_pixelAspectRatio = ratio; }
    bool HasVideo() const override { return true; }

    std::shared_ptr<AbstractAsset> Copy(const std::shared_ptr<AbstractMediaBackend>& media,
                                        unsigned options) const override;

protected:
    void WriteContent(XmlNode& element) const override;
    void ReadContent(const XmlNode& element, const std::shared_ptr<AbstractMediaBackend>& media,
                     const std::shared_ptr<AbstractPluginManager>& plugins,
                     const std::shared_ptr<AbstractEffect3DEngine>& effects, int creationOption) override;

private:
    friend class AbstractAsset;
    SolidAsset() = default;
    SolidAsset(const SolidAsset& source, unsigned options);

    KespColor m_color;
    int m_width = 0;
    int m_height = 0;
    double m_pixelAspectRatio = 1.0;
};

} // namespace kesp::ledra
