#pragma once

#include "engines/ledra/assets/AbstractAsset.h"

#include <vector>

struct aiScene;

namespace kesp::ledra {

/// An animation file for 3D models.
///
///   <Model3DAnimationAsset> common parts, <Filename/> <FrameRate/> <FrameCount/>
///   [<FrameRateOverridden/>] [<OverriddenFrameRate/>] (only when they differ from their defaults)
class Model3DAnimationAsset : public AbstractAsset {
public:
    /// The animation at `index` among those the file at `path` holds, named after the file (with
    /// the animation's name, or its number, when the file holds several), with its frame rate and
    /// length read from the file. A file that is not there or cannot be read leaves the defaults
    /// (30 fps, no frames) and an animation count of 0.
    static std::shared_ptr<Model3DAnimationAsset> Create(const std::wstring& path, int index = 0);
    /// Every animation of the file, in the file's order, each as `Create(path, index)` makes it,
    /// from one reading of the file; one asset with the defaults when it holds none or cannot be
    /// read.
    static std::vector<std::shared_ptr<Model3DAnimationAsset>> CreateAll(const std::wstring& path);
    /// How many animations the file held when this asset was made from it; 0 when unread.
    int AnimationCount() const { return m_animationCount; }

    AssetType Type() const override { return AssetType_Model3DAnimation; }
    QString ElementName() const override;
    /// An animation has content to show once its file gave it frames; it never has sound.
    bool HasVideo() const override { return m_data->frameCount > 0; }

    const std::wstring& Filename() const { return m_data->filename; }
    void SetFilename(const std::wstring& path) { m_data.Mutable().filename = path; }
    /// Whether the file is there now: `Status_Missing` for an empty name or no such file,
    /// `Status_NotImportable` for a file that is there but failed to import.
    enum StatusValue { Status_Found = 0, Status_Missing = 1, Status_NotImportable = 2 };
    int Status() const;
    /// Marks the file as one the importer could not read (not saved with the project).
    void SetImportFailed(bool failed) { m_importFailed = failed; }
    /// The animation's timing is known: its file is there and was imported.
    bool IsLoaded() const { return Status() == Status_Found; }
    /// The rate in force: the overridden rate when the override is on, else the file's.
    double FrameRate() const;
    /// The file's rate.
    double FileFrameRate() const { return m_data->frameRate; }
    double OriginalFrameRate() const { return FileFrameRate(); }
    int FrameCount() const { return m_data->frameCount; }
    void SetTiming(double frameRate, int frameCount);
    bool IsFrameRateOverridden() const { return m_data->frameRateOverridden; }
    void SetFrameRateOverridden(bool overridden) { m_data.Mutable().frameRateOverridden = overridden; }
    /// 0 until set. Setting a rate turns the override on.
    double OverriddenFrameRate() const { return m_data->overriddenFrameRate; }
    void SetOverriddenFrameRate(double frameRate);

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
    /// The animation at `index` of `scene` (null: the file was not read) of the file at `path`.
    static std::shared_ptr<Model3DAnimationAsset> FromScene(const std::wstring& path, const aiScene* scene, int index);
    Model3DAnimationAsset() = default;
    Model3DAnimationAsset(const Model3DAnimationAsset& source, unsigned options);

    struct Data {
        std::wstring filename;
        double frameRate = 30.0;
        int frameCount = 0;
        bool frameRateOverridden = false;
        double overriddenFrameRate = 0.0;
    };

    SharedData<Data> m_data;
    bool m_importFailed = false;
    int m_animationCount = 0;
};

} // namespace kesp::ledra
