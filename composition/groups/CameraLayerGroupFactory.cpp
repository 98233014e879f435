#include "composition/groups/CameraLayerGroupFactory.h"

#include "common/DataType.h"
#include "composition/groups/RowTable.h"
#include "inspector/TreeItem.h"

#include <QCoreApplication>

namespace kesp::ui::common {

QString CameraLayerGroupFactory::tr(const char* text)
{
    return QCoreApplication::translate("CameraLayerGroupFactory", text, nullptr, -1);
}

std::shared_ptr<TreeItem> CameraLayerGroupFactory::LensGroup(const std::shared_ptr<ledra::AbstractLayer>& layer)
{
    return NamedPropertiesGroup(LayerRowContext(layer, "CameraLayerGroupFactory"),
                                QT_TRANSLATE_NOOP("CameraLayerGroupFactory", "Lens"), TypePropertyGroup, "lens",
                                {{QT_TRANSLATE_NOOP("CameraLayerGroupFactory", "Aperture"), "aperture"},
                                 {QT_TRANSLATE_NOOP("CameraLayerGroupFactory", "Zoom"), "zoom"},
                                 {QT_TRANSLATE_NOOP("CameraLayerGroupFactory", "Focus Distance"), "focusDistance"},
                                 {QT_TRANSLATE_NOOP("CameraLayerGroupFactory", "Blur"), "blurDoF"}});
}

} // namespace kesp::ui::common
