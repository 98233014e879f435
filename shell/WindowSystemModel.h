#pragma once

#include "common/CommonModel.h"
#include "common/settings/EditionConstants.h"

#include <QString>

#include <memory>

namespace kesp::ui {

/// The model of the window system (model kind 4) and the docking system's message hub: which
/// screen the main window shows, which layout the effects screen starts with, which composite
/// shots the last project had open, and the field changes by which tab bars, containers and
/// the effects screen tell each other about active and current panels and drop strips.
///
/// Field changes dispatched through it (object kind, object id, field):
///   2200, model id, 1301  the current screen changed
///   2201, panel id, 1400  the panel becomes the active panel
///   2201, panel id, 1401  tab strips reset their spacers
///   2201, model id, 1402  show the screen-edge drop strips
///   2201, model id, 1403  hide the screen-edge drop strips
///   2201, panel id, 1404  the panel becomes its container's current panel
/// Every message reaches every observer before `Notify` returns. GUI thread only.
class WindowSystemModel : public common::CommonModel {
    Q_OBJECT

public:
    enum ScreenType : int {
        ScreenHome = 0,
        ScreenDazezov = 2,
    };
    /// Object kinds and fields of the messages above.
    enum : int {
        KindWindowSystem = 2200,
        KindWindowPanel = 2201,
        FieldCurrentScreen = 1301,
        FieldActivePanel = 1400,
        FieldResetSpacers = 1401,
        FieldShowDropStrips = 1402,
        FieldHideDropStrips = 1403,
        FieldCurrentPanel = 1404,
    };

    /// `productEdition` picks the built-in default layout (5000 or 6000).
    static std::shared_ptr<WindowSystemModel> Create(
        const std::shared_ptr<common::KespDocument>& document,
        common::KespProductEdition productEdition = common::kZavoraEdition);
    ~WindowSystemModel() override;

    qvtl::QvID ID() const override;
    common::KespProductEdition ProductEdition() const;

    /// The screen shown: 0 home, 2 effects; 0 at first.
    int CurrentScreen() const;
    /// Stores the screen type (even when unchanged), announces it as field 1301 and emits the
    /// document's `ScreenChanged`.
    void SetCurrentScreen(int screenType);

    /// An object of the project last opened that was its current timeline; empty when none.
    std::weak_ptr<void> CurrentTimeline() const;
    void SetCurrentTimeline(const std::weak_ptr<void>& timeline);
    /// Also keeps the timeline's id, which `CurrentTimelineID` gives while the object lives.
    void SetCurrentTimeline(const std::weak_ptr<void>& timeline, const qvtl::QvID& id);
    /// The id of the live current-timeline object; null when there is none or it has gone.
    qvtl::QvID CurrentTimelineID() const;
    /// The open-composite-shots text of the project last opened.
    QString OpenCompositeShots() const;
    void SetOpenCompositeShots(const QString& text);
    /// The effects screen's layout text that the project last opened carried; empty when none.
    QString ScreenLayout() const;
    void SetScreenLayout(const QString& text);

    /// The layout the effects screen starts with: the project's, else the user's saved one
    /// ("MainWindow"/"EditDazezovLayout"), else the edition's default.
    QString ScreenXml() const;
    /// The edition's built-in layout text; empty for an unknown edition or an unreadable
    /// resource.
    QString DefaultScreenXml() const;
    static QString DefaultScreenXml(common::KespProductEdition productEdition);

    /// Posts a field change of kind 2201 with value 1 to every observer.
    void PostPanelChange(const qvtl::QvID& objectId, int field);

protected:
    /// Passes on field changes of media assets (1401) and of kind 2202, and every insert and
    /// remove; drops the rest.
    void OnBroadcastMessage(const common::Message& message) override;

private:
    WindowSystemModel(const std::shared_ptr<common::KespDocument>& document, common::KespProductEdition productEdition);

    qvtl::QvID m_id;
    common::KespProductEdition m_productEdition;
    int m_currentScreen = ScreenHome;
    std::weak_ptr<void> m_currentTimeline;
    qvtl::QvID m_currentTimelineId = qvtl::QvID::Null();
    QString m_openCompositeShots;
    QString m_screenLayout;
};

} // namespace kesp::ui
