#pragma once

#include "qvtl/QvID.h"

#include <QPointer>

#include <memory>
#include <string>
#include <vector>

class QAction;
class QActionGroup;
class QMenu;

namespace kesp::ui::common {
class BlendModeActionGroup;
class DimensionActionGroup;
class LightTypeActionGroup;
class TransformActionGroup;
} // namespace kesp::ui::common

namespace kesp::ui::composition {

class LayerOptionsActionGroup;

/// The layer menus, layer action groups and layer actions of a composite-shot panel: the New
/// Layer group and its menu, "Options", "Blend", "Dimension", "Type" and "Parent", "Transform",
/// the camera's import and export, "Speed/Duration" and the menus of the document's proxy,
/// pre-render and colour-label services. The actions and groups are children of the collection
/// ("Use Proxy" of the panel); the menus are the collection's to delete. The optional members
/// (the proxy, pre-render and label menus and "Use Proxy") are null when the document did not
/// offer their service.
struct LayerActions {
    /// What an entry of the Parent menu was last written from, so a fill compares it without
    /// reading the entry back.
    struct ParentEntry {
        qvtl::QvID layer;
        int position = 0;
        std::wstring name;
    };

    QPointer<QActionGroup> newLayerGroup;
    QPointer<QMenu> newLayerMenu;
    QPointer<QActionGroup> parentGroup;
    /// One record per entry of `parentGroup`, in its order ("None" first).
    std::vector<ParentEntry> parentEntries;
    std::vector<QPointer<QMenu>> layerMenus;
    std::unique_ptr<LayerOptionsActionGroup> layerOptions;
    std::unique_ptr<common::BlendModeActionGroup> blendModes;
    std::unique_ptr<common::DimensionActionGroup> dimensions;
    std::unique_ptr<common::LightTypeActionGroup> lightTypes;
    std::unique_ptr<common::TransformActionGroup> transforms;
    QPointer<QMenu> transformMenu;
    QPointer<QMenu> importMenu;
    QPointer<QAction> importCameraFromFbx;
    QPointer<QAction> exportCameraToFbx;
    QPointer<QAction> speedDuration;
    QPointer<QAction> useProxy;
    QPointer<QMenu> proxyMenu;
    QPointer<QMenu> preRenderMenu;
    QPointer<QMenu> labelMenu;

    LayerActions();
    LayerActions(LayerActions&&) noexcept;
    LayerActions& operator=(LayerActions&&) noexcept;
    ~LayerActions();
};

} // namespace kesp::ui::composition
