#pragma once

#include "engines/ledra/assets/AbstractAsset.h"
#include "engines/ledra/assets/PixelAspect.h"
#include "engines/ledra/core/AudioVideoSettings.h"
#include "engines/ledra/core/KespColor.h"

namespace kesp::ledra {

/// A plane of one colour (asset type 2).
///
///   <SolidAsset> common parts, <Color/> <Width/> <Height/> <PixelAspectRatio/>
///   [<PixelAspectRatioCode/>] (only when the ratio alone does not give the code)
class SolidAsset : public AbstractAsset {
public:
    static std::shared_ptr<SolidAsset> Create(const std::wstring& name, const KespColor& color, int width, int height,
                                              double pixelAspectRatio);

    AssetType Type() const override { return AssetType_Solid; }
    QString ElementName() const override;

    const KespColor& Color() const { return m_data->color; }
    void SetColor(const KespColor& color) { m_data.Mutable().color = color; }
    int Width() const override { return m_data->width; }
    int Height() const override { return m_data->height; }
    void SetWidth(int width) { m_data.Mutable().width = width; }
    void SetHeight(int height) { m_data.Mutable().height = height; }
    double PixelAspectRatioValue() const override { return m_data->aspect.ratio; }
    /// Sets the ratio and the code whose ratio it is (custom for none).
    void SetPixelAspectRatio(double ratio);
    PAR PixelAspectRatio() const { return m_data->aspect.code; }
    /// A listed code sets its ratio; the custom code keeps the ratio there is.
    void SetPixelAspectRatio(PAR par);
    bool HasVideo() const override { return true; }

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
    SolidAsset() = default;
    SolidAsset(const SolidAsset& source, unsigned options);

    struct Data {
        KespColor color;
        int width = 0;
        int height = 0;
        PixelAspect aspect;
    };

    SharedData<Data> m_data;
};

} // namespace kesp::ledra
