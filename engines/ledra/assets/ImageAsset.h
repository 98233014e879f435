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
    /// An image asset of the file at `path`; its size, bits per pixel and alpha channel are read
    /// from the file (its header, or the image where the reader only knows them then).
    static std::shared_ptr<ImageAsset> Create(const std::wstring& path);

    AssetType Type() const override { return AssetType_Image; }
    QString ElementName() const override;

    const std::wstring& Filename() const { return m_data->filename; }
    void SetFilename(const std::wstring& path) { m_data.Mutable().filename = path; }
    /// Whether the file is there now: `Status_Missing` for an empty name or no such file;
    /// `Status_Unreadable` when the file was there but no image reader could read it.
    enum StatusValue { Status_Found = 0, Status_Missing = 1, Status_Unreadable = 2 };
    int Status() const;
    /// Whether the file says it was saved by the outside image editor Dremo, or by Zavora Image:
    /// its embedded "Software" text begins with the editor's name. Read from the file each time.
    bool IsDremoFile() const;
    bool IsZavoraImageFile() const;

    int Width() const override { return m_data->width; }
    int Height() const override { return m_data->height; }
    double PixelAspectRatioValue() const override { return m_data->aspect.ratio; }
    bool HasVideo() const override { return true; }
    void SetSize(int width, int height);
    /// Bits per pixel of the file, alpha included (24 for 8-bit RGB, 32 with alpha, 48 or 64
    /// for 16-bit channels, 8 or 16 for grey); 0 when not read.
    int PixelBitCount() const { return m_data->bitCount; }
    /// Whether the file has an alpha channel.
    bool HasAlpha() const { return m_data->hasAlpha; }
    /// The order of the channels the file's pixels come in, as the media library numbers them:
    /// 3 red, green, blue and alpha for a file with alpha, else 1 red, green, blue.
    int PixelChannelOrder() const { return m_data->hasAlpha ? 3 : 1; }
    /// How the file's colours relate to its alpha: premultiplied for OpenEXR, else straight.
    AlphaMode OriginalAlpha() const { return m_data->originalAlpha; }
    /// The alpha mode in use: the overriding one when its flag is set, else the file's.
    AlphaMode Alpha() const;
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
        int bitCount = 0;
        bool hasAlpha = false;
        AlphaMode originalAlpha = AlphaMode_Straight;
        bool unreadable = false;
    };

    void ReadFileFacts();
    bool SavedBy(const QString& editor) const;

    SharedData<Data> m_data;
};

} // namespace kesp::ledra
