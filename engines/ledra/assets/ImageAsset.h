#pragma once

#include "engines/ledra/assets/AbstractAsset.h"
#include "engines/ledra/assets/MediaOverrideOptions.h"
#include "engines/ledra/assets/PixelAspect.h"
#include "engines/ledra/core/AudioVideoSettings.h"

#include <utility>

namespace kesp::ledra {

/// A still image file.
///
///   <ImageAsset> common parts, <Filename/> <Width/> <Height/> <PixelAspectRatio/>
///   [<PixelAspectRatioCode/>] (only when the ratio alone does not give the code)
///   [<AlphaOverridden/>] [<Alpha/>] (only when they differ from their defaults)
class ImageAsset : public AbstractAsset {
public:
    static std::shared_ptr<ImageAsset> Create(const std::wstring& path);

    AssetType Type() const override { return AssetType_Image; }
    QString ElementName() const override;

    const std::wstring& Filename() const { return m_data->filename; }
    void SetFilename(const std::wstring& path) { m_data.Mutable().filename = path; }
    /// Whether the file is there now: `Status_Missing` for an empty name or no such file.
    enum StatusValue { Status_Found = 0, Status_Missing = 1 };
    int Status() const;

    int Width() const override { return m_data->width; }
    int Height() const override { return m_data->height; }
    double PixelAspectRatioValue() const override { return m_data->aspect.ratio; }
    bool HasVideo() const override { return true; }
    void SetSize(int width, int height);
    /// Sets the ratio and the code whose ratio it is (custom for none).
    void SetPixelAspectRatio(double ratio);
    PAR PixelAspectRatio() const { return m_data->aspect.code; }
    /// A listed code sets its ratio; the custom code keeps the ratio there is.
    void SetPixelAspectRatio(PAR par);
    /// The alpha mode that replaces the file's, when the flag is set.
    const std::pair<bool, AlphaMode>& OverriddenAlpha() const { return m_data->overriddenAlpha; }
    void SetOverriddenAlpha(const std::pair<bool, AlphaMode>& alpha) { m_data.Mutable().overriddenAlpha = alpha; }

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
        PixelAspect aspect;
        std::pair<bool, AlphaMode> overriddenAlpha{false, AlphaMode_Straight};
    };

    SharedData<Data> m_data;
};

} // namespace kesp::ledra
