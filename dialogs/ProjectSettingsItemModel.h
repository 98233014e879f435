#pragma once

#include "widgets/BitDepthComboBox.h"

#include "qvtl/gl/QvAntialiasingMode.h"

#include <QAbstractListModel>

#include <memory>

namespace kesp::ledra {
class Project;
class ProjectSettings;
} // namespace kesp::ledra

namespace kesp::ui::common {

class CommonModel;

/// The project's render settings the project settings dialog edits, one row per setting:
///
///   0 bit depth (code and linear colour)   1 antialiasing mode   2 reflection map size
///   3 shadow map size   4 largest 3D model texture
class ProjectSettingsItemModel : public QAbstractListModel {
    Q_OBJECT

public:
    enum Row { RowBitDepth, RowAntialiasing, RowReflectionMapSize, RowShadowMapSize, RowModelTextureMaxSize, RowCount };

    explicit ProjectSettingsItemModel(QObject* parent = nullptr);
    ~ProjectSettingsItemModel() override;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    /// Any role.
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;

    /// One model reset each; the bit depth's name stays.
    void Load(const ledra::ProjectSettings& settings);
    /// The defaults of the user's options.
    void RestoreDefaults();
    /// As field commands when `project` is the model's current project, otherwise directly.
    void Apply(const std::shared_ptr<CommonModel>& model, const std::shared_ptr<ledra::Project>& project);

    const BitDepthComboBox::BitDepth& BitDepth() const { return m_bitDepth; }
    qvtl::gl::QvAntialiasingMode Antialiasing() const { return m_antialiasing; }

private:
    qvtl::gl::QvAntialiasingMode m_antialiasing = qvtl::gl::QvAntialiasingMode::None;
    int m_reflectionMapSize = 0;
    int m_shadowMapSize = 0;
    int m_modelTextureMaxSize = 0;
    BitDepthComboBox::BitDepth m_bitDepth;
};

} // namespace kesp::ui::common
