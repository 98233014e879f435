#pragma once

#include "qvtl/QvID.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <array>
#include <memory>
#include <unordered_map>
#include <vector>

class QWidget;
class QXmlStreamReader;

namespace kesp::ui {

class AbstractPanel;
class Container;
class ContainerLayout;
class ContainerManager;
class DazezovPanelManager;
class DazezovScreen;
class WindowSystemModel;

/// Reads a screen-layout text into a tree of nodes and checks it before the effects screen is
/// built from it.
///
/// The screen-layout text (attributes in any order; comments and extra attributes allowed):
///
///     <Screen Type="Dazezov" Version="2">
///         <ScreenLayout Orientation="2" Spacing="0" MarginsLeft="5" ...>
///             <ContainerGroup Stretch="1.54244">
///                 <ContainerLayout Orientation="1" Spacing="0" MarginsLeft="0" ...>
///                     <Container IsUndocked="0" HasFocus="0" Stretch="0.77386">
///                         <Panel Type="1" Name="Media" IsActive="0" IsCurrentPanel="1" IsUndocked="0"/>
///                     </Container>
///                 </ContainerLayout>
///             </ContainerGroup>
///         </ScreenLayout>
///         <FloatingWindow Geometry="<base64>" IsUndocked="1" HasFocus="0"> <Panel .../> </FloatingWindow>
///     </Screen>
///
/// A `Panel` of Type 64 (a composite-shot timeline) also carries "CompositionId". The
/// open-composite-shots text:
///
///     <OpenCompositeShots Version="0" TimelineType="1404" TimelineId="<id>">
///         <CompositeShot Name="Shot 1" CompositionId="<id>"/>
///     </OpenCompositeShots>
///
/// Every failure is a `common::ScreenXmlException`.
class DazezovLayoutMarshall {
public:
    struct NPanel;
    struct NAbstractContainer;

    /// A box of containers and groups, one side by side (orientation 1) or one above the
    /// other (2).
    struct NLayout {
        std::array<int, 4> margins{{5, 5, 5, 5}}; // left, top, right, bottom
        int orientation = 1;
        int spacing = 0;
        std::vector<std::shared_ptr<NAbstractContainer>> children;

        /// Reads the `Container` and `ContainerGroup` children up to the end element `endTag`.
        void ReadChildren(DazezovLayoutMarshall& marshall, const QString& endTag, QXmlStreamReader& reader);
        /// Drops every empty child (and its container-table entry); true when every child left
        /// validates.
        bool Prune(DazezovLayoutMarshall& marshall);

    private:
        static void Unregister(DazezovLayoutMarshall& marshall, const NAbstractContainer& node);
    };

    struct NAbstractContainer {
        explicit NAbstractContainer(DazezovLayoutMarshall* owner);
        virtual ~NAbstractContainer();
        NAbstractContainer(const NAbstractContainer&) = delete;
        NAbstractContainer& operator=(const NAbstractContainer&) = delete;

        virtual qvtl::QvID ID() const = 0;
        virtual bool IsEmpty() const = 0;
        virtual bool Validate() = 0;
        virtual void AddPanel(const std::shared_ptr<NPanel>& panel) = 0;
        virtual void RemovePanel(const qvtl::QvID& panelNodeId) = 0;
        virtual void SetCurrentPanel(const qvtl::QvID& panelNodeId) = 0;
        /// Entered on the node's start element; reads up to its end element.
        virtual void Read(QXmlStreamReader& reader) = 0;

        DazezovLayoutMarshall* marshall;
    };

    /// A node that holds panels as tabs: a docked container or a floating window.
    struct NPanelHolder : NAbstractContainer {
        using NAbstractContainer::NAbstractContainer;

        qvtl::QvID ID() const override { return id; }
        bool IsEmpty() const override { return panels.empty(); }
        void AddPanel(const std::shared_ptr<NPanel>& panel) override;
        void RemovePanel(const qvtl::QvID& panelNodeId) override;
        void SetCurrentPanel(const qvtl::QvID& panelNodeId) override;

        qvtl::QvID id;
        bool hasFocus = false;
        std::vector<std::shared_ptr<NPanel>> panels;

    protected:
        void ReadPanels(QXmlStreamReader& reader, const QString& endTag);
    };

    struct NContainer : NPanelHolder {
        using NPanelHolder::NPanelHolder;
        /// False without panels; otherwise makes the first panel current when none is.
        bool Validate() override;
        void Read(QXmlStreamReader& reader) override;

        double stretch = 1.0;
    };

    struct NFloatingContainer : NPanelHolder {
        using NPanelHolder::NPanelHolder;
        /// True only when some panel is current; changes nothing.
        bool Validate() override;
        void Read(QXmlStreamReader& reader) override;

        QByteArray geometry;
    };

    struct NContainerGroup : NAbstractContainer {
        using NAbstractContainer::NAbstractContainer;
        qvtl::QvID ID() const override { return id; }
        bool IsEmpty() const override;
        bool Validate() override;
        void AddPanel(const std::shared_ptr<NPanel>&) override { }
        void RemovePanel(const qvtl::QvID&) override { }
        void SetCurrentPanel(const qvtl::QvID&) override { }
        void Read(QXmlStreamReader& reader) override;

        qvtl::QvID id;
        double stretch = 1.0;
        NLayout layout;
    };

    struct NPanel {
        qvtl::QvID id;
        int type = 0;
        bool isCurrentPanel = false;
        bool isActive = false;
        bool isUndocked = false;
        qvtl::QvID compositionId = qvtl::QvID::Null();
        qvtl::QvID containerId = qvtl::QvID::Null();
    };

    /// What the open-composite-shots text records.
    struct OpenCompositeShots {
        int timelineType = 1000;
        qvtl::QvID timelineId = qvtl::QvID::Null();
        QList<qvtl::QvID> compositionIds;
    };

    using ContainerTable = std::unordered_map<qvtl::QvID, std::shared_ptr<NAbstractContainer>>;
    using PanelTable = std::unordered_map<qvtl::QvID, std::shared_ptr<NPanel>>;

    /// `productEdition` picks the home panel type that every layout must hold.
    explicit DazezovLayoutMarshall(int productEdition);
    /// A marshall that loads from the window-system model and builds the effects screen's
    /// widgets; the edition is the model's. Each use of a reference that has gone throws
    /// std::bad_weak_ptr.
    DazezovLayoutMarshall(const std::weak_ptr<WindowSystemModel>& model,
                          const std::weak_ptr<ContainerManager>& containers,
                          const std::weak_ptr<DazezovPanelManager>& panels);
    ~DazezovLayoutMarshall();
    DazezovLayoutMarshall(const DazezovLayoutMarshall&) = delete;
    DazezovLayoutMarshall& operator=(const DazezovLayoutMarshall&) = delete;

    /// Start (2056) in edition 5000, Editor (16) in edition 6000.
    static int HomePanelType(int productEdition);

    /// "Type" as a panel type of the accepted list, else "Invalid attribute value".
    static int ReadPanelType(QXmlStreamReader& reader, const QString& name);
    /// An empty text gives {1000, null, no ids}.
    static OpenCompositeShots ReadOpenCompositeShots(const QString& text);

    /// Reads a screen-layout text into the tree; call `Reset` before reading another.
    void ReadScreen(const QString& text);
    /// Checks the panels (exactly one active, the required types present, every floating
    /// window with a current panel), then prunes empty containers and groups and gives
    /// every docked container a current panel.
    void Validate();
    /// Empties the tree and the tables.
    void Reset();

    /// The first load of the effects screen: the model's layout (its own, the saved or the
    /// default one) with the composite shots that were open, or the current timeline's. A text
    /// that fails, or that holds a panel this edition does not show, gives the default layout
    /// and clears the current-timeline entries.
    void LoadFromModel();
    /// A later load (a workspace or the default layout); a text that fails, or that holds a
    /// panel this edition does not show, gives the default layout with no composite shots.
    void Load(const OpenCompositeShots& openShots, const QString& layoutText);
    /// Keeps the current-timeline entries of the project (11000 kind, 11001 id, 11002 active
    /// panel type) in step with `openShots` and adds a composite-shot panel node beside the home
    /// panel for each of its compositions.
    void ApplyOpenCompositeShots(const OpenCompositeShots& openShots);
    void AddPanelBesideType(const std::shared_ptr<NPanel>& panel, int panelType);
    void ActivateCompositionPanel(const qvtl::QvID& compositionId);
    /// Creates the containers, groups and floating windows of the tree on the screen and puts
    /// the panels into them; then activates the active panel. Throws `ScreenXmlException`
    /// "Failed to load panel" when a panel cannot be made, unless `skipMissingPanels`, which
    /// leaves such a panel out.
    void Build(DazezovScreen* screen, bool skipMissingPanels = false);

    void RegisterPanel(const std::shared_ptr<NPanel>& panel);
    void RegisterContainer(const std::shared_ptr<NAbstractContainer>& container);
    void UnregisterContainer(const qvtl::QvID& id);

    NLayout& Root() { return m_root; }
    const ContainerTable& FloatingWindows() const { return m_floatingWindows; }
    const ContainerTable& Containers() const { return m_containers; }
    const PanelTable& Panels() const { return m_panels; }
    /// The floating windows in the order of the text (the table itself has no order).
    const std::vector<std::shared_ptr<NFloatingContainer>>& FloatingWindowsInOrder() const { return m_floatingOrder; }

private:
    /// Throws a `ScreenXmlException` when the layout holds a panel that this edition does not
    /// show (the Editor panel outside the sibling edition).
    void RequireShownPanels() const;
    void BuildChildren(NLayout& layout, QWidget* parent, ContainerLayout* target);
    Container* BuildContainer(NPanelHolder& node, QWidget* parent, bool floating);
    void FallBackToDefault(bool clearTimelineEntries);
    void SetTimelineEntries(int kind, const qvtl::QvID& id, int panelType);
    void RemoveTimelineEntries();
    qvtl::QvID MainSequenceID() const;

    std::weak_ptr<WindowSystemModel> m_model;
    std::weak_ptr<ContainerManager> m_containerManager;
    std::weak_ptr<DazezovPanelManager> m_panelManager;
    bool m_skipMissingPanels = false;
    int m_productEdition;
    NLayout m_root;
    ContainerTable m_floatingWindows;
    ContainerTable m_containers;
    PanelTable m_panels;
    std::vector<std::shared_ptr<NFloatingContainer>> m_floatingOrder;
};

} // namespace kesp::ui
