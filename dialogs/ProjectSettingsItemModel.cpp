#include "dialogs/ProjectSettingsItemModel.h"

#include "commands/SetFieldCmd.h"
#include "common/CommonModel.h"
#include "common/DataField.h"
#include "common/DataType.h"
#include "common/settings/KespUserPref.h"
#include "engines/ledra/project/Project.h"
#include "widgets/SettingMetaTypes.h"

namespace kesp::ui::common {

namespace {

int IntOf(const QVariant& value)
{
    QVariant copy = value;
    return copy.convert(QMetaType::Int) ? copy.toInt() : 0;
}

} // namespace

ProjectSettingsItemModel::ProjectSettingsItemModel(QObject* parent)
    : QAbstractListModel(parent)
{
    RegisterSettingMetaTypes();
}

ProjectSettingsItemModel::~ProjectSettingsItemModel() = default;

int ProjectSettingsItemModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : RowCount; }

QVariant ProjectSettingsItemModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole))
        return QVariant();
    switch (index.row()) {
    case RowBitDepth: return QVariant::fromValue(m_bitDepth);
    case RowAntialiasing: return QVariant::fromValue(m_antialiasing);
    case RowReflectionMapSize: return m_reflectionMapSize;
    case RowShadowMapSize: return m_shadowMapSize;
    case RowModelTextureMaxSize: return m_modelTextureMaxSize;
    default: return QVariant();
    }
}

bool ProjectSettingsItemModel::setData(const QModelIndex& index, const QVariant& value, int)
{
    if (!index.isValid())
        return false;
    switch (index.row()) {
    case RowBitDepth:
        m_bitDepth = value.userType() == qMetaTypeId<BitDepthComboBox::BitDepth>()
            ? value.value<BitDepthComboBox::BitDepth>()
            : BitDepthComboBox::BitDepth();
        break;
    case RowAntialiasing:
        m_antialiasing = value.userType() == qMetaTypeId<qvtl::gl::QvAntialiasingMode>()
            ? value.value<qvtl::gl::QvAntialiasingMode>()
            : static_cast<qvtl::gl::QvAntialiasingMode>(IntOf(value));
        break;
    case RowReflectionMapSize: m_reflectionMapSize = IntOf(value); break;
    case RowShadowMapSize: m_shadowMapSize = IntOf(value); break;
    case RowModelTextureMaxSize: m_modelTextureMaxSize = IntOf(value); break;
    default: return false;
    }
    emit dataChanged(index, index, {});
    return true;
}

void ProjectSettingsItemModel::Load(const ledra::ProjectSettings& settings)
{
    beginResetModel();
    m_bitDepth.depth = settings.ColorBitDepth();
    m_bitDepth.linearColor = settings.UseLinearColor();
    m_antialiasing = static_cast<qvtl::gl::QvAntialiasingMode>(settings.AntialiasingMode());
    m_reflectionMapSize = settings.ReflectionMapSize();
    m_shadowMapSize = settings.ShadowMapSize();
    m_modelTextureMaxSize = settings.ModelTextureMaxSize();
    endResetModel();
}

void ProjectSettingsItemModel::RestoreDefaults()
{
    beginResetModel();
    m_bitDepth.depth = KespUserPref::RenderBitDepth();
    m_bitDepth.linearColor = KespUserPref::UseLinearColor();
    m_antialiasing = static_cast<qvtl::gl::QvAntialiasingMode>(KespUserPref::Antialiasing());
    m_reflectionMapSize = KespUserPref::ReflectionMapSize();
    m_shadowMapSize = KespUserPref::ShadowMapSize();
    m_modelTextureMaxSize = KespUserPref::ModelTextureMaxSize();
    endResetModel();
}

void ProjectSettingsItemModel::Apply(const std::shared_ptr<CommonModel>& model,
                                     const std::shared_ptr<ledra::Project>& project)
{
    if (!project)
        return;
    ledra::ProjectSettings& settings = project->Settings();
    const auto depth = static_cast<ledra::BPC>(m_bitDepth.depth);
    if (!model || model->Project() != project) {
        settings.SetColorBitDepth(depth);
        settings.SetAntialiasingMode(static_cast<int>(m_antialiasing));
        settings.SetReflectionMapSize(m_reflectionMapSize);
        settings.SetShadowMapSize(m_shadowMapSize);
        settings.SetModelTextureMaxSize(m_modelTextureMaxSize);
        settings.SetUseLinearColor(m_bitDepth.linearColor);
        return;
    }
    const boost::any object = project;
    auto push = [&](int field, const boost::any& value) {
        CommonModel::Push(model, new SetFieldCmd(model, TypeProject, object, field, value, boost::any(), nullptr));
    };
    if (depth != settings.ColorBitDepth())
        push(FieldColorBitDepth, depth);
    if (static_cast<int>(m_antialiasing) != settings.AntialiasingMode())
        push(FieldAntialiasing, m_antialiasing);
    if (m_reflectionMapSize != settings.ReflectionMapSize())
        push(FieldReflectionMapSize, m_reflectionMapSize);
    if (m_shadowMapSize != settings.ShadowMapSize())
        push(FieldShadowMapSize, m_shadowMapSize);
    if (m_modelTextureMaxSize != settings.ModelTextureMaxSize())
        push(FieldModelTextureMaxSize, m_modelTextureMaxSize);
    if (m_bitDepth.linearColor != settings.UseLinearColor())
        push(FieldUseLinearColor, m_bitDepth.linearColor);
}

} // namespace kesp::ui::common
