#pragma once

#include "qvtl/QvID.h"

#include <QPointer>

#include <memory>
#include <unordered_map>
#include <vector>

class QXmlStreamWriter;

namespace kesp::ui {

class AbstractPanel;
class Container;
class WindowSystemModel;

/// The effects screen's registry of its containers, docked and floating. Iteration follows
/// registration order, so "the first container" is the one registered first.
class ContainerManager {
public:
    explicit ContainerManager(const std::weak_ptr<WindowSystemModel>& model);
    virtual ~ContainerManager();
    ContainerManager(const ContainerManager&) = delete;
    ContainerManager& operator=(const ContainerManager&) = delete;

    /// Null when no live container has the id.
    Container* GetContainer(const qvtl::QvID& id) const;
    Container* FindContainerOfPanel(const qvtl::QvID& panelId) const;
    /// Registers the container and lets it observe the window-system model; throws
    /// std::bad_weak_ptr when the model has gone.
    void AddContainer(Container* container);
    /// Unregisters and disposes of the container; std::out_of_range when the id is unknown.
    void RemoveContainer(const qvtl::QvID& id);
    /// Disposes of every container and empties the registry.
    void RemoveAll();
    /// The lowest-address panel of the first container; null when there is none.
    AbstractPanel* FirstPanel() const;
    /// The first container holding an Editor panel, else a Start panel, else a composite-shot
    /// panel; null when none does.
    Container* PreferredContainer() const;
    void SerializeFloatingWindows(QXmlStreamWriter& writer) const;
    void SetFloatingWindowsVisible(bool visible);
    /// The live containers in registration order.
    std::vector<Container*> Containers() const;

private:
    std::weak_ptr<WindowSystemModel> m_model;
    std::vector<std::pair<qvtl::QvID, QPointer<Container>>> m_containers;
};

} // namespace kesp::ui
