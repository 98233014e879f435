#pragma once

#include "common/AssetInfo.h"
#include "widgets/KespDialog.h"

#include <memory>

class QLineEdit;
class QPushButton;

namespace kesp::ledra {
class CompositionAsset;
class ImageAsset;
class MediaAsset;
class Model3DAnimationAsset;
class Project;
class SolidAsset;
} // namespace kesp::ledra

namespace kesp::ui::media {

/// What the asset settings dialogs share: the asset's name in a field ("nameEdit"), OK
/// ("okButton") and Cancel ("cancelButton"), and for assets with a file a Relink button
/// ("relinkButton") that emits `Relink`; `Reload` makes the dialog read the asset again. OK
/// hands the dialog's record to `Commit`; Cancel emits nothing.
class AssetSettingsDialog : public common::KespDialog {
    Q_OBJECT

public:
    ~AssetSettingsDialog() override;

    QLineEdit* NameEdit() const { return m_name; }

signals:
    void Relink();
    void Reload();

protected:
    AssetSettingsDialog(const QString& title, QWidget* parent, bool relinks);
    /// Fills the fields from the asset.
    virtual void ReadAsset() = 0;
    /// OK was pressed: emit the record (or nothing when the dialog reports only changes and
    /// nothing changed).
    virtual void Commit() = 0;

private:
    QLineEdit* m_name = nullptr;
};

/// "Media Properties": the record of a media asset; emitted only when it differs from the asset's.
class MediaSettingsDialog : public AssetSettingsDialog {
    Q_OBJECT

public:
    MediaSettingsDialog(const std::shared_ptr<ledra::MediaAsset>& asset, QWidget* parent);

signals:
    void CommitData(const common::MediaAssetInfo& info);

protected:
    void ReadAsset() override;
    void Commit() override;

private:
    std::shared_ptr<ledra::MediaAsset> m_asset;
    common::MediaAssetInfo m_info;
};

/// "Image Properties": the record of a still image; emitted only when it differs.
class ImageSettingsDialog : public AssetSettingsDialog {
    Q_OBJECT

public:
    ImageSettingsDialog(const std::shared_ptr<ledra::ImageAsset>& asset, QWidget* parent);

signals:
    void CommitData(const common::ImageAssetInfo& info);

protected:
    void ReadAsset() override;
    void Commit() override;

private:
    std::shared_ptr<ledra::ImageAsset> m_asset;
    common::ImageAssetInfo m_info;
};

/// "Plane Properties": the plane's record, emitted on OK.
class PlaneSettingsDialog : public AssetSettingsDialog {
    Q_OBJECT

public:
    PlaneSettingsDialog(const std::shared_ptr<ledra::Project>& project, const std::shared_ptr<ledra::SolidAsset>& asset,
                        QWidget* parent);

signals:
    void CommitData(const common::SolidAssetInfo& info);

protected:
    void ReadAsset() override;
    void Commit() override;

private:
    std::shared_ptr<ledra::SolidAsset> m_asset;
    common::SolidAssetInfo m_info;
};

/// "Composite Shot Properties": the composite shot's record, emitted on OK.
class CompositionSettingsDialog : public AssetSettingsDialog {
    Q_OBJECT

public:
    CompositionSettingsDialog(const std::shared_ptr<ledra::Project>& project,
                              const std::shared_ptr<ledra::CompositionAsset>& asset, QWidget* parent);

signals:
    void CommitData(const common::CompositionAssetInfo& info);

protected:
    void ReadAsset() override;
    void Commit() override;

private:
    std::shared_ptr<ledra::CompositionAsset> m_asset;
    common::CompositionAssetInfo m_info;
};

/// "3D Model Animation Properties": the animation's record, emitted on OK.
class AnimationSettingsDialog : public AssetSettingsDialog {
    Q_OBJECT

public:
    AnimationSettingsDialog(const std::shared_ptr<ledra::Model3DAnimationAsset>& asset, QWidget* parent);

signals:
    void CommitData(const common::AnimationAssetInfo& info);

protected:
    void ReadAsset() override;
    void Commit() override;

private:
    std::shared_ptr<ledra::Model3DAnimationAsset> m_asset;
    common::AnimationAssetInfo m_info;
};

} // namespace kesp::ui::media
