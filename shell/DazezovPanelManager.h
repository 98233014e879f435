#pragma once

#include "common/PanelType.h"
#include "qvtl/QvID.h"

#include <QHash>
#include <QPointer>

#include <list>
#include <memory>
#include <unordered_map>

namespace kesp::ui::common {
class CommonModel;
class KespDocument;
} // namespace kesp::ui::common

namespace kesp::ui::composition {
class CompositionModel;
} // namespace kesp::ui::composition

namespace kesp::ui {

class AbstractPanel;
class CompositionTimelinePanel;
class DazezovScreen;
class WindowSystemModel;

/// The registry and factory of the panels of one effects screen: at most one live panel per
/// panel type and one composite-shot panel per composite shot, created on first demand with
/// the screen as Qt parent and destroyed only through ClosePanel / CloseCompositionPanel. It
/// also hands out the models that several panels share (media bin, editing sequence,
/// trimmer), which live as long as the manager. Panels belong to their Qt parents; the manager
/// never deletes a panel in its destructor.
///
/// Operations that need the window-system model or the document throw std::bad_weak_ptr when
/// it has gone; a panel under construction is then destroyed again. GUI thread only.
class DazezovPanelManager {
public:
    DazezovPanelManager(DazezovScreen* screen, std::weak_ptr<WindowSystemModel> model);
    DazezovPanelManager(const DazezovPanelManager&) = delete;
    DazezovPanelManager& operator=(const DazezovPanelManager&) = delete;
    virtual ~DazezovPanelManager();

    /// The panel of a type, created on first demand. Null for 0 and 64 (composite-shot panels
    /// come from CompositionPanel), for a code that is no panel type (which is remembered, so
    /// Contains is true afterwards) and for a panel destroyed behind the manager's back.
    AbstractPanel* Panel(common::PanelType type);
    /// The panel of a composite shot, created on demand; a sub-frame position inside the
    /// composite shot also moves its playhead (-100 leaves it). std::out_of_range when the
    /// document holds no model for the composite shot.
    CompositionTimelinePanel* CompositionPanel(const qvtl::QvID& compositionId, double subFrame);
    /// The shared model of types 1, 16 and 2050; empty for every other type.
    std::shared_ptr<common::CommonModel> Model(common::PanelType type);
    /// std::out_of_range when the document holds no model for the identifier.
    std::shared_ptr<composition::CompositionModel> CompositionModel(const qvtl::QvID& compositionId);

    /// Remembers the panel's container, drops the shortcuts registered under its identifier
    /// and deletes it at once. Nothing happens for a type without an entry.
    void ClosePanel(common::PanelType type);
    void CloseCompositionPanel(const qvtl::QvID& compositionId);
    /// Closes the live panels that have no parent widget.
    void CloseUnplacedPanels();

    AbstractPanel* PanelByID(const qvtl::QvID& id) const;
    /// Null when the type has no entry.
    qvtl::QvID PanelID(common::PanelType type) const;
    /// Whether the type has an entry, whatever it holds.
    bool Contains(common::PanelType type) const;
    /// The first active panel that has a parent widget; null when none.
    AbstractPanel* ActivePanel() const;
    /// The live composite-shot panels by their tab position in their containers.
    std::list<AbstractPanel*> CompositionPanels() const;
    /// Panel type to the container that held its panel when it was last closed.
    const QHash<int, qvtl::QvID>& LastContainer() const;

private:
    std::shared_ptr<WindowSystemModel> LockedModel() const;
    std::shared_ptr<common::KespDocument> LockedDocument() const;
    AbstractPanel* CreatePanel(common::PanelType type);

    QPointer<DazezovScreen> m_screen;
    std::weak_ptr<WindowSystemModel> m_model;
    QHash<int, QPointer<AbstractPanel>> m_panels;
    std::unordered_map<qvtl::QvID, QPointer<CompositionTimelinePanel>> m_compositionPanels;
    QHash<int, std::shared_ptr<common::CommonModel>> m_models;
    QHash<int, qvtl::QvID> m_lastContainer;
};

} // namespace kesp::ui
