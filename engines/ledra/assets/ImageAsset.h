#pragma once

#include "engines/ledra/assets/AbstractAsset.h"

namespace kesp::ledra {

/// A still image file.
///
///   <ImageAsset> common parts, <Filename/> <Width/> <Height/> <PixelAspectRatio/>
class ImageAsset : public AbstractAsset {
public:
    static std::shared_ptr<ImageAsset> Create(const std::wstring& path);

    AssetType Type() const override { return AssetType_Image; }
    QString ElementName() const override;

    const std::wstring& Filename() const { return m_filename; }
    void SetFilename(const std::wstring& path) { m_filename = path; }

    int Width() const override { return m_width; }
    int Height() const override { return m_height; }
    double PixelAspectRatioValue() const override { return m_pixelAspectRatio; }
    bool HasVideo() const override { return true; }
    void SetSize(int width, int height) { m_width = width; m_height = height; }
    void SetPixelAspectRatio(double ratio) { m_pixelAspectRatio = ratio; }

    std::shared_ptr<AbstractAsset> Copy(const std::shared_ptr<AbstractMediaBackend>& media,
                                        unsigned options) const override;

protected:
    void WriteContent(XmlNode& element) const override;
    void ReadContent(const XmlNode& element, const std::shared_ptr<AbstractMediaBackend>& media,
                     const std::shared_ptr<AbstractPluginManager>& plugins,
                     const std::shared_ptr<AbstractEffect3DEngine>& effects, int creationOption) override;

private:
    friend class AbstractAsset;
    ImageAsset() = default;
    ImageAsset(const ImageAsset& source, unsigned options);

    std::wstring m_filename;
    int m_width = 0;
    int m_height = 0;
    double m_pixelAspectRatio = 1.0;
};

} // namespace kesp::ledra
