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

    const std::wstring& Filename() const { return m_data->filename; }
    void SetFilename(const std::wstring& path) { m_data.Mutable().filename = path; }

    int Width() const override { return m_data->width; }
    int Height() const override { return m_data->height; }
    double PixelAspectRatioValue() const override { return m_data->pixelAspectRatio; }
    bool HasVideo() const override { return true; }
    void SetSize(int width, int height);
    void SetPixelAspectRatio(double ratio) { m_data.Mutable().pixelAspectRatio = ratio; }

    std::shared_ptr<AbstractAsset> Copy(const std::shared_ptr<AbstractMediaBackend>& media,
                                        unsigned options) const override;

protected:
    bool SharesContentWith(const AbstractAsset& source, unsigned options) const override;
    void WriteContent(XmlNode& element) const override;
    void ReadContent(const XmlNode& element, const std::shared_ptr<AbstractMediaBackend>& media,
                     const std::shared_ptr<AbstractPluginManager>& plugins,
                     const std::shared_ptr<AbstractEffect3DEngine>& effects, int creationOption) override;

private:
    friend class AbstractAsset;
    ImageAsset() = default;
    ImageAsset(const ImageAsset& source, unsigned options);

    struct Data {
        std::wstring filename;
        int width = 0;
        int height = 0;
        double pixelAspectRatio = 1.0;
    };

    SharedData<Data> m_data;
};

} // namespace kesp::ledra
