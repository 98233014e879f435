#pragma once

#include "media/AbstractMediaWidget.h"

#include <memory>

namespace kesp::ledra {
class Model3DAsset;
class Model3DAnimationAsset;
} // namespace kesp::ledra

namespace kesp::ui::media {

/// The row widget of a 3D model: the model picture, and its faces and the transform groups
/// directly under its root as description. A click on the thumbnail does nothing.
class Model3DAssetTreeWidget : public AbstractMediaWidget {
    Q_OBJECT

public:
    Model3DAssetTreeWidget(const std::shared_ptr<ledra::Model3DAsset>& asset, QWidget* parent);
    ~Model3DAssetTreeWidget() override;

    /// "%1 face(s)\n%2 transform group(s)": the triangles of the model's geometry (0 without
    /// geometry) and the root's direct child groups with a transform of their own.
    static QString Describe(const ledra::Model3DAsset& asset);

protected:
    QString StoredName() const override;
    QString DescriptionText() const override;
    void RequestPreview() override;

private:
    std::shared_ptr<ledra::Model3DAsset> m_asset;
};

/// The row widget of a 3D-model animation: "<length> @ <rate>fps", or the state of its file;
/// the offline picture when the file is gone. A click on the thumbnail asks for a new file.
class Model3DAnimationAssetTreeWidget : public AbstractMediaWidget {
    Q_OBJECT

public:
    Model3DAnimationAssetTreeWidget(const std::shared_ptr<ledra::Model3DAnimationAsset>& asset, QWidget* parent);
    ~Model3DAnimationAssetTreeWidget() override;

    /// The description of a file status: 0 "%1 @ %2fps" (the length as a time code at the rate,
    /// the rate to three decimals in its shortest form), 1 "File Not Found", 2 "File Error",
    /// any other nothing.
    static QString Describe(int status, int frameCount, double frameRate);

protected:
    QString StoredName() const override;
    QString DescriptionText() const override;
    void RequestPreview() override;

private:
    std::shared_ptr<ledra::Model3DAnimationAsset> m_asset;
};

} // namespace kesp::ui::media
