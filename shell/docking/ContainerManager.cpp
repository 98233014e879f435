/*
 * Keeps the docked and floating containers as pairs of id and guarded pointer and answers searches
 * over them. A container destroyed elsewhere leaves a pair whose pointer reads null; Containers()
 * drops such pairs, and the panel searches, the serializer and the visibility switch work on the
 * copy it returns. AddContainer enters a container and ties it to the model, while RemoveContainer
 * and RemoveAll take entries out before they detach and dispose of the widgets.
 */
#include "shell/docking/ContainerManager.h"

#include "shell/AbstractPanel.h"
#include "shell/WindowSystemModel.h"
#include "shell/docking/Container.h"

#include <QXmlStreamWriter>

#include <algorithm>
#include <stdexcept>

namespace kesp::ui {

ContainerManager::ContainerManager(const std::weak_ptr<WindowSystemModel>& model)
    : m_model(model)
{
}

ContainerManager::~ContainerManager() = default;

std::vector<Container*> ContainerManager::Containers() const
{
    std::vector<Container*> containers;
    for (const auto& entry : m_containers) {
        if (entry.second)
            containers.push_back(entry.second.data());
    }
    return containers;
}

Container* ContainerManager::GetContainer(const qvtl::QvID& id) const
{
    for (const auto& entry : m_containers) {
        if (entry.first == id)
            return entry.second.data();
    }
    return nullptr;
}

Container* ContainerManager::FindContainerOfPanel(const qvtl::QvID& panelId) const
{
    for (Container* container : Containers()) {
        if (container->HoldsPanel(panelId))
            return container;
    }
    return nullptr;
}

void ContainerManager::AddContainer(Container* container)
{
    // Locked before the null check, so a model that has gone throws even for a null container.
    const std::shared_ptr<WindowSystemModel> model(m_model);
    if (!container)
        return;
    const auto it = std::find_if(m_containers.begin(), m_containers.end(),
                                 [&](const auto& entry) { return entry.first == container->ID(); });
    // A known id keeps its place in the order and only gets the new pointer, so ids stay unique.
    if (it != m_containers.end())
        it->second = container;
    else
        m_containers.emplace_back(container->ID(), container);
    container->SetModel(model);
}

void ContainerManager::RemoveContainer(const qvtl::QvID& id)
{
    const auto it =
        std::find_if(m_containers.begin(), m_containers.end(), [&](const auto& entry) { return entry.first == id; });
    if (it == m_containers.end())
        throw std::out_of_range("invalid unordered_map<K, T> key");
    // The entry goes first, so a lookup made while the container detaches no longer finds it. When
    // the widget has already been destroyed, erasing the entry is all that happens.
    QPointer<Container> container = it->second;
    m_containers.erase(it);
    if (container) {
        container->Detach();
        container->Dispose();
    }
}

void ContainerManager::RemoveAll()
{
    const auto containers = Containers();
    m_containers.clear();
    for (Container* container : containers) {
        container->Detach();
        container->Dispose();
    }
}

AbstractPanel* ContainerManager::FirstPanel() const
{
    const auto containers = Containers();
    if (containers.empty())
        return nullptr;
    const auto panels = containers.front()->Panels();
    return panels.empty() ? nullptr : *panels.begin();
}

Container* ContainerManager::PreferredContainer() const
{
    // Type is the outer loop and so outranks registration order: with a 64 in the first container
    // and a 2056 in the second, the second is returned.
    for (int type : {16, 2056, 64}) {
        for (Container* container : Containers()) {
            for (AbstractPanel* panel : container->Panels()) {
                if (int(panel->Type()) == type)
                    return container;
            }
        }
    }
    return nullptr;
}

void ContainerManager::SerializeFloatingWindows(QXmlStreamWriter& writer) const
{
    for (Container* container : Containers()) {
        if (!container->IsUndocked())
            continue;
        writer.writeStartElement(QStringLiteral("FloatingWindow"));
        // Base64 text, the form DazezovLayoutMarshall keeps until Build decodes it for
        // restoreGeometry.
        writer.writeAttribute(QStringLiteral("Geometry"), QString::fromLatin1(container->saveGeometry().toBase64()));
        writer.writeAttribute(QStringLiteral("IsUndocked"), QStringLiteral("1"));
        writer.writeAttribute(QStringLiteral("HasFocus"), container->HasFocus() ? "1" : "0");
        container->SerializePanels(writer);
        writer.writeEndElement();
    }
}

void ContainerManager::SetFloatingWindowsVisible(bool visible)
{
    for (Container* container : Containers()) {
        if (container->IsUndocked())
            container->setVisible(visible);
    }
}

} // namespace kesp::ui
