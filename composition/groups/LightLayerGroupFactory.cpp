#include "composition/groups/LightLayerGroupFactory.h"

#include "common/DataType.h"
#include "composition/groups/RowTable.h"
#include "inspector/TreeItem.h"

#include <QCoreApplication>

namespace kesp::ui::common {

QString LightLayerGroupFactory::tr(const char* text)
{
    return QCoreApplication::translate("LightLayerGroupFactory", text, nullptr, -1);
}

std::shared_ptr<TreeItem> LightLayerGroupFactory::LightGroup(const std::shared_ptr<ledra::AbstractLayer>& layer)
{
    return NamedPropertiesGroup(LayerRowContext(layer, "LightLayerGroupFactory"),
                                QT_TRANSLATE_NOOP("LightLayerGroupFactory", "Light"), TypePropertyGroup, "light",
                                {{QT_TRANSLATE_NOOP("LightLayerGroupFactory", "Color"), "color"},
                                 {QT_TRANSLATE_NOOP("LightLayerGroupFactory", "Intensity"), "intensity"},
                                 {QT_TRANSLATE_NOOP("LightLayerGroupFactory", "Casts Shadows"), "castShadows"},
                                 {QT_TRANSLATE_NOOP("LightLayerGroupFactory", "Falloff"), "falloff"},
                                 {QT_TRANSLATE_NOOP("LightLayerGroupFactory", "Reach"), "reach"},
                                 {QT_TRANSLATE_NOOP("LightLayerGroupFactory", "Cone Angle"), "spotlightAngle"},
                                 {QT_TRANSLATE_NOOP("LightLayerGroupFactory", "Cone Feather"), "spotlightFeather"},
                                 {QT_TRANSLATE_NOOP("LightLayerGroupFactory", "Shadow Opacity"), "shadowOpacity"},
                                 {QT_TRANSLATE_NOOP("LightLayerGroupFactory", "Shadow Diffusion"), "shadowDiffusion"},
                                 {QT_TRANSLATE_NOOP("LightLayerGroupFactory", "Shadow Color"), "shadowColor"}});
}

} // namespace kesp::ui::common
