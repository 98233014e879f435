/*
 * Reads the XML of the effects screen into a tree of plain nodes, completes and checks that tree,
 * and afterwards builds the widgets from it. Load and LoadFromModel run ReadScreen,
 * ApplyOpenCompositeShots, Validate and RequireShownPanels in this order, and a failure in one of
 * them sends them to FallBackToDefault. Docked nodes hang from m_root, while tables keyed by id
 * lead straight to panels, containers and floating windows, so tree and tables have to change
 * together. Widgets are created in Build alone, which expects a tree that has been loaded.
 */
#include "shell/docking/DazezovLayoutMarshall.h"

#include "common/DataType.h"
#include "common/application/KespDocument.h"
#include "common/settings/KespUserPref.h"
#include "engines/ledra/project/Project.h"
#include "engines/ledra/sequence/EditorSequence.h"
#include "shell/AbstractPanel.h"
#include "shell/CompositionTimelinePanel.h"
#include "shell/DazezovPanelManager.h"
#include "shell/DazezovScreen.h"
#include "shell/WindowSystemModel.h"
#include "shell/docking/Container.h"
#include "shell/docking/ContainerGroup.h"
#include "shell/docking/ContainerLayout.h"
#include "shell/docking/ContainerManager.h"
#include "shell/docking/ScreenXmlException.h"
#include "shell/docking/XmlUtilities.h"

#include <QXmlStreamReader>

#include <algorithm>
#include <set>

namespace kesp::ui {

using common::ScreenXmlException;
using common::XmlUtilities;

namespace {

constexpr int kCompositionPanelType = 64;
constexpr int kEditorPanelType = 16;

// A type outside this list makes the whole layout unreadable. The gaps count too: 8, 2049 and 2058
// are rejected.
constexpr int kAcceptedPanelTypes[] = {1,    2,    4,    16,   32,   64,   128,  256,  512,  1024,
                                       2048, 2050, 2051, 2052, 2053, 2054, 2055, 2056, 2057, 2059};

bool IsStart(const QXmlStreamReader& reader, const char* name)
{
    return reader.isStartElement() && reader.name() == QLatin1String(name);
}

bool IsEnd(const QXmlStreamReader& reader, const QString& name)
{
    return reader.isEndElement() && reader.name() == name;
}

/// Orientation 1 or 2, else "Invalid attribute value".
int ReadOrientation(QXmlStreamReader& reader)
{
    const QString name = QStringLiteral("Orientation");
    const unsigned orientation = XmlUtilities::ReadUInt(reader, name);
    if (orientation != 1 && orientation != 2)
        throw ScreenXmlException(reader.lineNumber(), QStringLiteral("Invalid attribute value"), name);
    return int(orientation);
}

} // namespace

// ---- nodes

DazezovLayoutMarshall::NAbstractContainer::NAbstractContainer(DazezovLayoutMarshall* owner)
    : marshall(owner)
{
}

DazezovLayoutMarshall::NAbstractContainer::~NAbstractContainer() = default;

void DazezovLayoutMarshall::NPanelHolder::AddPanel(const std::shared_ptr<NPanel>& panel)
{
    // The stamped id is the way back from a panel to its holder, which AddPanelBesideType and
    // ActivateCompositionPanel look up in m_containers. The panel table is not touched here, so a
    // caller also has to call RegisterPanel.
    panel->containerId = id;
    panels.push_back(panel);
}

// Takes the panel out of both the holder's list and the marshall's table, so that Validate no
// longer counts it. An id this holder does not have changes nothing, even if another holder has
// it.
void DazezovLayoutMarshall::NPanelHolder::RemovePanel(const qvtl::QvID& panelNodeId)
{
    const auto gone = std::remove_if(panels.begin(), panels.end(),
                                     [&](const std::shared_ptr<NPanel>& panel) { return panel->id == panelNodeId; });
    if (gone == panels.end())
        return;
    panels.erase(gone, panels.end());
    marshall->m_panels.erase(panelNodeId);
}

// Sets the flag on the match and clears it on the rest. An id that is not held here therefore
// leaves the container without a current panel.
void DazezovLayoutMarshall::NPanelHolder::SetCurrentPanel(const qvtl::QvID& panelNodeId)
{
    for (const auto& panel : panels)
        panel->isCurrentPanel = panel->id == panelNodeId;
}

// Expects the reader on the holder's own start element and leaves it on the matching end tag,
// which the caller steps over. A reader error only ends the loop; ReadScreen reports it once it
// regains control.
void DazezovLayoutMarshall::NPanelHolder::ReadPanels(QXmlStreamReader& reader, const QString& endTag)
{
    while (!reader.atEnd() && !reader.hasError() && !IsEnd(reader, endTag)) {
        if (IsStart(reader, "Panel")) {
            auto panel = std::make_shared<NPanel>();
            panel->type = ReadPanelType(reader, QStringLiteral("Type"));
            if (panel->type == kCompositionPanelType)
                panel->compositionId = XmlUtilities::ReadQvID(reader, QStringLiteral("CompositionId"), false);
            panel->isCurrentPanel = XmlUtilities::ReadBool(reader, QStringLiteral("IsCurrentPanel"));
            panel->isActive = XmlUtilities::ReadBool(reader, QStringLiteral("IsActive"));
            AddPanel(panel);
            marshall->RegisterPanel(panel);
        }
        reader.readNext();
    }
}

// Repairs as well as checks: when no panel is marked current, the first one becomes current. Only
// a container without panels is refused.
bool DazezovLayoutMarshall::NContainer::Validate()
{
    if (panels.empty())
        return false;
    const bool hasCurrent = std::any_of(panels.begin(), panels.end(),
                                        [](const std::shared_ptr<NPanel>& panel) { return panel->isCurrentPanel; });
    if (!hasCurrent)
        panels.front()->isCurrentPanel = true;
    return true;
}

void DazezovLayoutMarshall::NContainer::Read(QXmlStreamReader& reader)
{
    ReadPanels(reader, QStringLiteral("Container"));
}

// Unlike a docked container, a floating one is not repaired: without a current panel it is
// invalid, and so is one without panels, since any_of over an empty range is false.
bool DazezovLayoutMarshall::NFloatingContainer::Validate()
{
    return std::any_of(panels.begin(), panels.end(),
                       [](const std::shared_ptr<NPanel>& panel) { return panel->isCurrentPanel; });
}

void DazezovLayoutMarshall::NFloatingContainer::Read(QXmlStreamReader& reader)
{
    ReadPanels(reader, QStringLiteral("FloatingWindow"));
}

// A group without children is empty, and so is one whose nested groups hold nothing but empty
// containers.
bool DazezovLayoutMarshall::NContainerGroup::IsEmpty() const
{
    return std::all_of(layout.children.begin(), layout.children.end(),
                       [](const std::shared_ptr<NAbstractContainer>& child) { return child->IsEmpty(); });
}

// Pruning and validation call each other down the tree: Prune validates the children it keeps, and
// a group validates itself by pruning its own layout.
bool DazezovLayoutMarshall::NContainerGroup::Validate() { return layout.Prune(*marshall); }

void DazezovLayoutMarshall::NContainerGroup::Read(QXmlStreamReader& reader)
{
    const QString endTag = QStringLiteral("ContainerGroup");
    while (!reader.atEnd() && !reader.hasError() && !IsEnd(reader, endTag)) {
        if (IsStart(reader, "ContainerLayout")) {
            layout.orientation = ReadOrientation(reader);
            layout.spacing = XmlUtilities::ReadInt(reader, QStringLiteral("Spacing"));
            layout.margins[0] = XmlUtilities::ReadInt(reader, QStringLiteral("MarginsLeft"));
            layout.margins[1] = XmlUtilities::ReadInt(reader, QStringLiteral("MarginsTop"));
            layout.margins[2] = XmlUtilities::ReadInt(reader, QStringLiteral("MarginsRight"));
            layout.margins[3] = XmlUtilities::ReadInt(reader, QStringLiteral("MarginsBottom"));
            layout.ReadChildren(*marshall, QStringLiteral("ContainerLayout"), reader);
        }
        // ReadChildren has moved the reader, so its state is tested again before the next step.
        if (reader.atEnd() || reader.hasError() || IsEnd(reader, endTag))
            break;
        reader.readNext();
    }
}

void DazezovLayoutMarshall::NLayout::ReadChildren(DazezovLayoutMarshall& marshall, const QString& endTag,
                                                  QXmlStreamReader& reader)
{
    // Leaves the layout's start element. When the layout has no children this already reaches the
    // end tag, and the list stays empty.
    reader.readNext();
    while (!reader.atEnd() && !reader.hasError() && !IsEnd(reader, endTag)) {
        if (IsStart(reader, "Container")) {
            auto container = std::make_shared<NContainer>(&marshall);
            container->hasFocus = XmlUtilities::ReadBool(reader, QStringLiteral("HasFocus"));
            container->stretch = XmlUtilities::ReadDouble(reader, QStringLiteral("Stretch"));
            container->Read(reader);
            children.push_back(container);
            marshall.RegisterContainer(container);
        } else if (IsStart(reader, "ContainerGroup")) {
            auto group = std::make_shared<NContainerGroup>(&marshall);
            group->stretch = XmlUtilities::ReadDouble(reader, QStringLiteral("Stretch"));
            group->Read(reader);
            // Groups are not entered in m_containers, which serves to find the holder of a panel.
            // The containers inside the group were registered one by one while it was read.
            children.push_back(group);
        }
        if (reader.atEnd() || reader.hasError())
            break;
        // Steps off the end tag on which the child's Read stopped. This is also what keeps nesting
        // apart: the end tag of an inner group is passed here and not taken for that of the group
        // around it.
        reader.readNext();
    }
}

void DazezovLayoutMarshall::NLayout::Unregister(DazezovLayoutMarshall& marshall, const NAbstractContainer& node)
{
    // For a group this erases nothing, as its own id was not registered; the containers below it
    // matter.
    marshall.UnregisterContainer(node.ID());
    // The containers inside a dropped group go with it: the table must not name nodes that
    // are no longer in the tree.
    if (const auto* group = dynamic_cast<const NContainerGroup*>(&node)) {
        for (const auto& child : group->layout.children)
            Unregister(marshall, *child);
    }
}

// Drops empty children first and then validates the rest. From A, G[empty] and B it keeps A and B;
// a group G[empty, C] stays, and its own Validate reduces it to C. Stretches are left as they were
// read. A layout that ends up without children counts as valid.
bool DazezovLayoutMarshall::NLayout::Prune(DazezovLayoutMarshall& marshall)
{
    std::vector<std::shared_ptr<NAbstractContainer>> kept;
    for (const auto& child : children) {
        if (child->IsEmpty())
            Unregister(marshall, *child);
        else
            kept.push_back(child);
    }
    children = std::move(kept);
    bool valid = true;
    // Validate stands on the left of the operator so that it runs for every child. The other way
    // round, the first failure would skip the pruning and repair of the remaining children.
    for (const auto& child : children)
        valid = child->Validate() && valid;
    return valid;
}

// ---- marshall

DazezovLayoutMarshall::DazezovLayoutMarshall(int productEdition)
    : m_productEdition(productEdition)
{
}

// The edition is taken from the model here, so a model that has gone throws std::bad_weak_ptr. A
// marshall made from an edition alone can read and validate text, but the methods that lock the
// model throw the same exception.
DazezovLayoutMarshall::DazezovLayoutMarshall(const std::weak_ptr<WindowSystemModel>& model,
                                             const std::weak_ptr<ContainerManager>& containers,
                                             const std::weak_ptr<DazezovPanelManager>& panels)
    : m_model(model)
    , m_containerManager(containers)
    , m_panelManager(panels)
    , m_productEdition(std::shared_ptr<WindowSystemModel>(model)->ProductEdition())
{
}

DazezovLayoutMarshall::~DazezovLayoutMarshall() = default;

// The panel type a layout of the edition must contain, and the one beside which composition panels
// are placed: the Editor (16) for edition 6000, otherwise Start (2056).
int DazezovLayoutMarshall::HomePanelType(int productEdition) { return productEdition == 6000 ? 16 : 2056; }

int DazezovLayoutMarshall::ReadPanelType(QXmlStreamReader& reader, const QString& name)
{
    const unsigned type = XmlUtilities::ReadUInt(reader, name);
    const bool accepted = std::find(std::begin(kAcceptedPanelTypes), std::end(kAcceptedPanelTypes), int(type))
        != std::end(kAcceptedPanelTypes);
    if (!accepted)
        throw ScreenXmlException(reader.lineNumber(), QStringLiteral("Invalid attribute value"), name);
    return int(type);
}

// Adds to the tree and tables as they stand, so anything read earlier has to be cleared with Reset
// first. The text is only parsed here; whether the panels make up a usable screen is decided by
// Validate.
void DazezovLayoutMarshall::ReadScreen(const QString& text)
{
    // The node readers and the validation recurse once per group; the check bounds that.
    XmlUtilities::CheckDocument(text, QStringLiteral("Failed to load Dazezov Screen"));
    QXmlStreamReader reader(text);
    while (!reader.atEnd() && !reader.hasError()) {
        reader.readNext();
        if (IsStart(reader, "Screen")) {
            XmlUtilities::ReadVersion(reader, 2);
        } else if (IsStart(reader, "ScreenLayout")) {
            m_root.orientation = ReadOrientation(reader);
            m_root.spacing = XmlUtilities::ReadInt(reader, QStringLiteral("Spacing"));
            // The root's margins are fixed and not read from the text. The order is left, top,
            // right, bottom, as for groups.
            m_root.margins = {{3, 2, 3, 3}};
            m_root.ReadChildren(*this, QStringLiteral("ScreenLayout"), reader);
        } else if (IsStart(reader, "FloatingWindow")) {
            auto window = std::make_shared<NFloatingContainer>(this);
            window->hasFocus = XmlUtilities::ReadBool(reader, QStringLiteral("HasFocus"));
            if (!reader.attributes().hasAttribute(QStringLiteral("Geometry")))
                throw ScreenXmlException(reader.lineNumber(), QStringLiteral("Missing attribute"),
                                         QStringLiteral("Geometry"));
            window->geometry = reader.attributes().value(QStringLiteral("Geometry")).toUtf8();
            window->Read(reader);
            // The window goes into three places: the id table that Validate walks, the list that
            // gives Build the document order, and the container table through which a panel finds
            // its holder.
            m_floatingWindows[window->ID()] = window;
            m_floatingOrder.push_back(window);
            RegisterContainer(window);
        }
    }
    // The node readers stop quietly on malformed XML, so this is the one place that turns a reader
    // error into an exception.
    if (reader.hasError())
        throw ScreenXmlException(0, QStringLiteral("Failed to load Dazezov Screen"), QString());
}

// Fills a record and leaves the node tree alone. Empty text is not an error and gives a record
// without shots.
DazezovLayoutMarshall::OpenCompositeShots DazezovLayoutMarshall::ReadOpenCompositeShots(const QString& text)
{
    OpenCompositeShots record;
    if (text.isEmpty())
        return record;
    XmlUtilities::CheckDocument(text, QStringLiteral("Failed to load open composite shot list"));
    QXmlStreamReader reader(text);
    while (!reader.atEnd() && !reader.hasError()) {
        reader.readNext();
        if (IsStart(reader, "OpenCompositeShots")) {
            XmlUtilities::ReadVersion(reader, 0);
            const QString typeName = QStringLiteral("TimelineType");
            const unsigned type = XmlUtilities::ReadUInt(reader, typeName);
            if (type != common::TypeSequence && type != common::TypeCompositionAsset)
                throw ScreenXmlException(reader.lineNumber(), QStringLiteral("Invalid attribute value"), typeName);
            record.timelineType = int(type);
            record.timelineId = XmlUtilities::ReadQvID(reader, QStringLiteral("TimelineId"), true);
        } else if (IsStart(reader, "CompositeShot")) {
            // The name has to be present, although only the id goes into the record.
            if (!reader.attributes().hasAttribute(QStringLiteral("Name")))
                throw ScreenXmlException(reader.lineNumber(), QStringLiteral("Missing attribute"),
                                         QStringLiteral("Name"));
            record.compositionIds.append(XmlUtilities::ReadQvID(reader, QStringLiteral("CompositionId"), false));
        }
    }
    if (reader.hasError())
        throw ScreenXmlException(0, QStringLiteral("Failed to load open composite shot list"), QString());
    return record;
}

// Checks the whole panel table before it looks at the tree. Exactly one panel may be active, and
// each required type must occur at least once, docked or floating; edition 6000 needs 128, 32, 1
// and 16. It has to follow ApplyOpenCompositeShots, which can add panels and move the active flag.
void DazezovLayoutMarshall::Validate()
{
    std::set<int> required = {128, 32, 1, HomePanelType(m_productEdition)};
    bool activeSeen = false;
    for (const auto& entry : m_panels) {
        const NPanel& panel = *entry.second;
        if (panel.isActive) {
            if (activeSeen)
                throw ScreenXmlException(0, QStringLiteral("Two panels are active"), QString());
            activeSeen = true;
        }
        required.erase(panel.type);
    }
    if (!activeSeen)
        throw ScreenXmlException(0, QStringLiteral("No active panel found"), QString());
    if (!required.empty())
        throw ScreenXmlException(0, QStringLiteral("Concrete panel type not found"), QString());
    for (const auto& entry : m_floatingWindows) {
        if (!entry.second->Validate())
            throw ScreenXmlException(0, QStringLiteral("Floating container doesn't have a current panel"), QString());
    }
    // Last, because it changes the tree: empty containers and groups disappear, and missing
    // current panels are filled in.
    if (!m_root.Prune(*this))
        throw ScreenXmlException(0, QStringLiteral("Failed to validate Dazezov Screen"), QString());
}

// Clears the tree and all tables together, since they share the same nodes. Were m_panels to
// survive a failed read, its active panel would be counted next to that of the default layout, and
// Validate would report two active panels. The model, the managers and the edition are kept.
void DazezovLayoutMarshall::Reset()
{
    m_root = NLayout();
    m_floatingWindows.clear();
    m_containers.clear();
    m_panels.clear();
    m_floatingOrder.clear();
}

void DazezovLayoutMarshall::RegisterPanel(const std::shared_ptr<NPanel>& panel) { m_panels[panel->id] = panel; }

void DazezovLayoutMarshall::RegisterContainer(const std::shared_ptr<NAbstractContainer>& container)
{
    m_containers[container->ID()] = container;
}

void DazezovLayoutMarshall::UnregisterContainer(const qvtl::QvID& id) { m_containers.erase(id); }

// ---- loading from the window-system model

namespace {

constexpr int kTimelineKind = 11000;
constexpr int kTimelineId = 11001;
constexpr int kActivePanelType = 11002;
constexpr int kSiblingEdition = 6000;

} // namespace

// Null when there is no project or the project has no sequence.
qvtl::QvID DazezovLayoutMarshall::MainSequenceID() const
{
    const auto model = std::shared_ptr<WindowSystemModel>(m_model);
    const auto& project = model->Project();
    return project && project->Sequence() ? project->Sequence()->ID() : qvtl::QvID::Null();
}

// Throws for a layout with an Editor panel, which makes Load and LoadFromModel turn to the default
// one. Edition 6000 returns early, since the Editor is its home panel.
void DazezovLayoutMarshall::RequireShownPanels() const
{
    // This edition shows no Editor panel: a layout that holds one reads and validates, but the
    // window could not show it as it stands.
    if (m_productEdition == kSiblingEdition)
        return;
    for (const auto& entry : m_panels) {
        if (entry.second->type == kEditorPanelType)
            throw ScreenXmlException(0, QStringLiteral("Failed to validate Dazezov Screen"), QString());
    }
}

// The three entries describe one state and are written together: a sequence goes with panel type
// 16, while open shots go with type 64. Without a project nothing is stored.
void DazezovLayoutMarshall::SetTimelineEntries(int kind, const qvtl::QvID& id, int panelType)
{
    const auto model = std::shared_ptr<WindowSystemModel>(m_model);
    const auto& project = model->Project();
    if (!project)
        return;
    project->Metadata().SetIntegerValue(project->ID(), kTimelineKind, kind);
    project->Metadata().SetQvIDValue(project->ID(), kTimelineId, id);
    project->Metadata().SetIntegerValue(project->ID(), kActivePanelType, panelType);
}

void DazezovLayoutMarshall::RemoveTimelineEntries()
{
    const auto model = std::shared_ptr<WindowSystemModel>(m_model);
    const auto& project = model->Project();
    if (!project)
        return;
    for (int key : {kTimelineKind, kTimelineId, kActivePanelType})
        project->Metadata().Remove(project->ID(), key);
}

// First settles the timeline entries in the project's metadata, then adds one composition panel
// for each open shot. It searches m_panels, so the screen has to be read before. With shots A and
// B and timeline B, the entries name B with panel type 64, both panels are added beside the home
// panel, and B becomes active. Without a project only the panels are added.
void DazezovLayoutMarshall::ApplyOpenCompositeShots(const OpenCompositeShots& openShots)
{
    const auto model = std::shared_ptr<WindowSystemModel>(m_model);
    const auto& project = model->Project();
    const bool sibling = m_productEdition == kSiblingEdition;
    if (project) {
        auto& metadata = project->Metadata();
        const qvtl::QvID projectId = project->ID();
        if (openShots.compositionIds.isEmpty()) {
            if (metadata.HasIntegerValue(projectId, kTimelineKind) && metadata.HasQvIDValue(projectId, kTimelineId)
                && metadata.IntegerValue(projectId, kTimelineKind) == common::TypeCompositionAsset) {
                // The metadata names a composition as the timeline although no shot is listed as
                // open. It may stay only if the layout just read has a panel for it; otherwise
                // edition 6000 goes back to the main sequence and the others drop the reference.
                const qvtl::QvID current = metadata.QvIDValue(projectId, kTimelineId);
                const bool shown = std::any_of(m_panels.begin(), m_panels.end(), [&](const auto& entry) {
                    return entry.second->type == kCompositionPanelType && entry.second->compositionId == current;
                });
                if (!shown) {
                    if (sibling) {
                        SetTimelineEntries(common::TypeSequence, MainSequenceID(), 16);
                    } else {
                        metadata.Remove(projectId, kTimelineKind);
                        metadata.Remove(projectId, kTimelineId);
                    }
                }
            }
        } else if (openShots.compositionIds.contains(openShots.timelineId)) {
            SetTimelineEntries(openShots.timelineType, openShots.timelineId, kCompositionPanelType);
        } else if (sibling) {
            // Shots are open, but the timeline is not among them, so it cannot be shown in one of
            // the new panels.
            SetTimelineEntries(common::TypeSequence, MainSequenceID(), 16);
        } else {
            RemoveTimelineEntries();
        }
    }
    for (const qvtl::QvID& compositionId : openShots.compositionIds) {
        auto node = std::make_shared<NPanel>();
        // Needed before the panel is added, as the panel table is keyed by this id.
        node->id = qvtl::QvID::Generate();
        node->type = kCompositionPanelType;
        node->compositionId = compositionId;
        AddPanelBesideType(node, HomePanelType(m_productEdition));
        // Comes after the insertion, because ActivateCompositionPanel finds its target in the
        // panel table.
        if (compositionId == openShots.timelineId)
            ActivateCompositionPanel(compositionId);
    }
}

// Puts the panel into the container of the first match in the table. If nothing matches, the panel
// is dropped without an error; for the home type Validate then fails anyway, as that type is
// required.
void DazezovLayoutMarshall::AddPanelBesideType(const std::shared_ptr<NPanel>& panel, int panelType)
{
    for (const auto& entry : m_panels) {
        const NPanel& node = *entry.second;
        // When composition panels themselves are sought, only one without a composition counts as
        // a match.
        if (node.type != panelType || (panelType == kCompositionPanelType && !node.compositionId.IsNull()))
            continue;
        const auto container = m_containers.find(node.containerId);
        if (container == m_containers.end())
            continue;
        container->second->AddPanel(panel);
        RegisterPanel(panel);
        // Has to leave the loop at once: RegisterPanel has just inserted into the table being
        // walked.
        return;
    }
}

// Moves the active flag to the panel of this composition and makes that panel current in its
// container; other containers keep their current panels. If several panels show the composition,
// the last one in the table is taken. An unknown composition leaves all flags as they were, so the
// one-active rule of Validate is not disturbed.
void DazezovLayoutMarshall::ActivateCompositionPanel(const qvtl::QvID& compositionId)
{
    std::shared_ptr<NPanel> target;
    for (const auto& entry : m_panels) {
        if (entry.second->type == kCompositionPanelType && entry.second->compositionId == compositionId)
            target = entry.second;
    }
    if (!target)
        return;
    for (const auto& entry : m_panels)
        entry.second->isActive = entry.second == target;
    const auto container = m_containers.find(target->containerId);
    if (container != m_containers.end())
        container->second->SetCurrentPanel(target->id);
}

// Starts over with the model's default text and no open shots. LoadFromModel asks for the timeline
// entries to be reset, Load does not. Nothing is caught here: a default text that fails to load or
// validate throws to the caller.
void DazezovLayoutMarshall::FallBackToDefault(bool clearTimelineEntries)
{
    Reset();
    const auto model = std::shared_ptr<WindowSystemModel>(m_model);
    if (clearTimelineEntries) {
        if (m_productEdition == kSiblingEdition)
            SetTimelineEntries(common::TypeSequence, MainSequenceID(), 16);
        else
            RemoveTimelineEntries();
    }
    ReadScreen(model->DefaultScreenXml());
    ApplyOpenCompositeShots(OpenCompositeShots());
    Validate();
}

void DazezovLayoutMarshall::LoadFromModel()
{
    const auto model = std::shared_ptr<WindowSystemModel>(m_model);
    // With saving of the screen layout switched off, edition 6000 starts on its main sequence,
    // whatever the project's entries said.
    if (m_productEdition == kSiblingEdition && !common::KespUserPref::SerializeScreenLayout())
        SetTimelineEntries(common::TypeSequence, MainSequenceID(), 16);
    try {
        OpenCompositeShots openShots;
        const qvtl::QvID current = model->CurrentTimelineID();
        // The model's current timeline comes first and is treated as the only open shot. Its id
        // goes into both the list and timelineId, so ApplyOpenCompositeShots records it and
        // activates its panel. The stored list is consulted only if there is no such timeline and
        // ScreenLayout() is empty; otherwise no shots are added.
        if (!current.IsNull()) {
            openShots.timelineType = common::TypeCompositionAsset;
            openShots.timelineId = current;
            openShots.compositionIds = {current};
        } else if (model->ScreenLayout().isEmpty()) {
            openShots = ReadOpenCompositeShots(model->OpenCompositeShots());
        }
        ReadScreen(model->ScreenXml());
        ApplyOpenCompositeShots(openShots);
        Validate();
        RequireShownPanels();
    } catch (const std::bad_weak_ptr&) {
        throw;
    } catch (const std::exception&) {
        FallBackToDefault(true);
    }
}

// Takes the text and the shots from the caller but follows the same steps as LoadFromModel. When
// it falls back, the shots passed in are not opened in the default layout.
void DazezovLayoutMarshall::Load(const OpenCompositeShots& openShots, const QString& layoutText)
{
    try {
        ReadScreen(layoutText);
        ApplyOpenCompositeShots(openShots);
        Validate();
        RequireShownPanels();
    } catch (const std::bad_weak_ptr&) {
        throw;
    } catch (const std::exception&) {
        FallBackToDefault(false);
    }
}

// ---- building the widgets

void DazezovLayoutMarshall::Build(DazezovScreen* screen, bool skipMissingPanels)
{
    // Kept in a member because BuildContainer reads it for each panel, however deep in the tree.
    m_skipMissingPanels = skipMissingPanels;
    ContainerLayout* root = screen->RootLayout();
    root->SetMargins(m_root.margins[0], m_root.margins[1], m_root.margins[2], m_root.margins[3]);
    root->SetLayoutOrientation(m_root.orientation);
    root->SetSpacing(m_root.spacing);
    BuildChildren(m_root, screen, root);
    for (const auto& node : m_floatingOrder) {
        Container* container = BuildContainer(*node, screen, true);
        // Placed before it is shown, so the window does not appear elsewhere first.
        container->restoreGeometry(QByteArray::fromBase64(node->geometry));
        container->show();
    }
    const auto panels = std::shared_ptr<DazezovPanelManager>(m_panelManager);
    // Posted last, when docked and floating panels are all in their containers.
    if (AbstractPanel* active = panels->ActivePanel())
        std::shared_ptr<WindowSystemModel>(m_model)->PostPanelChange(active->ID(), WindowSystemModel::FieldActivePanel);
}

// Walks one level of the tree and calls itself for each group, with the group widget as parent and
// its inner layout as target. The nodes contain no splitters; AddWidget puts them between the
// children.
void DazezovLayoutMarshall::BuildChildren(NLayout& layout, QWidget* parent, ContainerLayout* target)
{
    for (const auto& child : layout.children) {
        if (auto* container = dynamic_cast<NContainer*>(child.get())) {
            Container* widget = BuildContainer(*container, parent, false);
            // Added after the panels, so the layout never holds a container without panels when
            // a panel fails.
            target->AddWidget(widget, parent, container->stretch);
        } else if (auto* group = dynamic_cast<NContainerGroup*>(child.get())) {
            auto* widget = new ContainerGroup(parent);
            ContainerLayout* inner = widget->Layout();
            inner->SetLayoutOrientation(group->layout.orientation);
            const auto& m = group->layout.margins;
            inner->SetMargins(m[0], m[1], m[2], m[3]);
            inner->SetSpacing(group->layout.spacing);
            target->AddWidget(widget, parent, group->stretch);
            BuildChildren(group->layout, widget, inner);
        }
    }
}

// Creates the container with its panels in node order. A docked container is registered before its
// panels are made, a floating one only once they are all in.
Container* DazezovLayoutMarshall::BuildContainer(NPanelHolder& node, QWidget* parent, bool floating)
{
    const auto model = std::shared_ptr<WindowSystemModel>(m_model);
    const auto panels = std::shared_ptr<DazezovPanelManager>(m_panelManager);
    const auto containers = std::shared_ptr<ContainerManager>(m_containerManager);
    auto* container = new Container(model, panels, node.hasFocus, floating, floating ? nullptr : parent);
    // Passing the flags keeps it a window: setParent without them would turn it into a child
    // embedded in the screen.
    if (floating)
        container->setParent(parent, container->windowFlags());
    if (!floating)
        containers->AddContainer(container);
    for (const auto& panelNode : node.panels) {
        AbstractPanel* panel = nullptr;
        try {
            panel = panelNode->type == kCompositionPanelType
                ? panels->CompositionPanel(panelNode->compositionId, -100.0)
                : panels->Panel(common::PanelType(panelNode->type));
        } catch (const std::bad_weak_ptr&) {
            throw;
        } catch (const std::exception&) {
            // A panel that cannot be created is treated like a null result, so the skip setting
            // below covers both.
            panel = nullptr;
        }
        if (!panel) {
            if (m_skipMissingPanels)
                continue;
            // It is not registered yet, so no entry has to be taken back.
            if (floating)
                delete container;
            throw ScreenXmlException(0, QStringLiteral("Failed to load panel"), QString());
        }
        // The state from the node is applied before AddPanel, so the container receives a panel
        // whose active, current and undocked flags are already set.
        panel->SetActive(panelNode->isActive);
        panel->ActiveChanged(panelNode->isActive, nullptr);
        panel->SetActivationRequested(false);
        panel->SetCurrent(panelNode->isCurrentPanel);
        panel->CurrentChanged(panelNode->isCurrentPanel);
        panel->SetUndocked(panelNode->isUndocked);
        container->AddPanel(-1, panel);
    }
    if (floating)
        containers->AddContainer(container);
    return container;
}

} // namespace kesp::ui
