#include "dialogs/AssetSettingsDialogs.h"

#include "engines/ledra/assets/CompositionAsset.h"
#include "engines/ledra/assets/ImageAsset.h"
#include "engines/ledra/assets/MediaAsset.h"
#include "engines/ledra/assets/Model3DAnimationAsset.h"
#include "engines/ledra/assets/SolidAsset.h"

#include <QCoreApplication>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace kesp::ui::media {

namespace {

QString Tr(const char* text) { return QCoreApplication::translate("AssetSettingsDialog", text); }

bool Same(const common::MediaAssetInfo& a, const common::MediaAssetInfo& b)
{
    return a.name == b.name && a.audioStreamIndex == b.audioStreamIndex
        && a.hardwareAccelerationPermitted == b.hardwareAccelerationPermitted
        && a.frameRateOverridden == b.frameRateOverridden && a.pixelAspectOverridden == b.pixelAspectOverridden
        && a.alphaOverridden == b.alphaOverridden && a.colorLevelsOverridden == b.colorLevelsOverridden
        && a.colorSpaceOverridden == b.colorSpaceOverridden && common::FuzzyEqual(a.frameRate, b.frameRate)
        && a.pixelAspectRatio == b.pixelAspectRatio && a.alphaMode == b.alphaMode && a.colorLevels == b.colorLevels
        && a.colorSpace == b.colorSpace;
}

bool Same(const common::ImageAssetInfo& a, const common::ImageAssetInfo& b)
{
    return a.name == b.name && a.pixelAspectSet == b.pixelAspectSet && a.alphaOverridden == b.alphaOverridden
        && a.pixelAspectRatio == b.pixelAspectRatio && a.alphaMode == b.alphaMode;
}

} // namespace

AssetSettingsDialog::AssetSettingsDialog(const QString& title, QWidget* parent, bool relinks)
    : KespDialog(title, parent, common::NoFramelessFlags)
{
    auto* layout = new QVBoxLayout(ContentWidget());
    auto* form = new QFormLayout;
    m_name = new QLineEdit;
    m_name->setObjectName(QStringLiteral("nameEdit"));
    form->addRow(Tr("Name:"), m_name);
    layout->addLayout(form);
    auto* buttons = new QHBoxLayout;
    if (relinks) {
        auto* relink = new QPushButton(Tr("Relink..."));
        relink->setObjectName(QStringLiteral("relinkButton"));
        buttons->addWidget(relink);
        connect(relink, &QPushButton::clicked, this, &AssetSettingsDialog::Relink);
        connect(this, &AssetSettingsDialog::Reload, this, [this] { ReadAsset(); });
    }
    buttons->addStretch();
    auto* ok = new QPushButton(Tr("OK"));
    ok->setObjectName(QStringLiteral("okButton"));
    auto* cancel = new QPushButton(Tr("Cancel"));
    cancel->setObjectName(QStringLiteral("cancelButton"));
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);
    SetDefaultButton(ok);
    connect(ok, &QPushButton::clicked, this, [this] {
        Commit();
        accept();
    });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

AssetSettingsDialog::~AssetSettingsDialog() = default;

MediaSettingsDialog::MediaSettingsDialog(const std::shared_ptr<ledra::MediaAsset>& asset, QWidget* parent)
    : AssetSettingsDialog(Tr("Media Properties"), parent, true)
    , m_asset(asset)
{
    ReadAsset();
}

void MediaSettingsDialog::ReadAsset()
{
    m_info = common::MediaAssetInfo(m_asset);
    NameEdit()->setText(QString::fromStdWString(m_info.name));
}

void MediaSettingsDialog::Commit()
{
    common::MediaAssetInfo info = m_info;
    info.name = NameEdit()->text().toStdWString();
    if (!Same(info, common::MediaAssetInfo(m_asset)))
        emit CommitData(info);
}

ImageSettingsDialog::ImageSettingsDialog(const std::shared_ptr<ledra::ImageAsset>& asset, QWidget* parent)
    : AssetSettingsDialog(Tr("Image Properties"), parent, true)
    , m_asset(asset)
{
    ReadAsset();
}

void ImageSettingsDialog::ReadAsset()
{
    m_info = common::ImageAssetInfo(m_asset);
    NameEdit()->setText(QString::fromStdWString(m_info.name));
}

void ImageSettingsDialog::Commit()
{
    common::ImageAssetInfo info = m_info;
    info.name = NameEdit()->text().toStdWString();
    if (!Same(info, common::ImageAssetInfo(m_asset)))
        emit CommitData(info);
}

PlaneSettingsDialog::PlaneSettingsDialog(const std::shared_ptr<ledra::Project>&,
                                         const std::shared_ptr<ledra::SolidAsset>& asset, QWidget* parent)
    : AssetSettingsDialog(Tr("Plane Properties"), parent, false)
    , m_asset(asset)
{
    ReadAsset();
}

void PlaneSettingsDialog::ReadAsset()
{
    m_info = common::SolidAssetInfo(m_asset);
    NameEdit()->setText(QString::fromStdWString(m_info.name));
}

void PlaneSettingsDialog::Commit()
{
    common::SolidAssetInfo info = m_info;
    info.name = NameEdit()->text().toStdWString();
    emit CommitData(info);
}

CompositionSettingsDialog::CompositionSettingsDialog(const std::shared_ptr<ledra::Project>&,
                                                     const std::shared_ptr<ledra::CompositionAsset>& asset,
                                                     QWidget* parent)
    : AssetSettingsDialog(Tr("Composite Shot Properties"), parent, false)
    , m_asset(asset)
{
    ReadAsset();
}

void CompositionSettingsDialog::ReadAsset()
{
    m_info = common::CompositionAssetInfo(m_asset);
    NameEdit()->setText(QString::fromStdWString(m_info.name));
}

void CompositionSettingsDialog::Commit()
{
    common::CompositionAssetInfo info = m_info;
    info.name = NameEdit()->text().toStdWString();
    emit CommitData(info);
}

AnimationSettingsDialog::AnimationSettingsDialog(const std::shared_ptr<ledra::Model3DAnimationAsset>& asset,
                                                 QWidget* parent)
    : AssetSettingsDialog(Tr("3D Model Animation Properties"), parent, true)
    , m_asset(asset)
{
    ReadAsset();
}

void AnimationSettingsDialog::ReadAsset()
{
    m_info = common::AnimationAssetInfo(m_asset);
    NameEdit()->setText(QString::fromStdWString(m_info.name));
}

void AnimationSettingsDialog::Commit()
{
    common::AnimationAssetInfo info = m_info;
    info.name = NameEdit()->text().toStdWString();
    emit CommitData(info);
}

} // namespace kesp::ui::media
