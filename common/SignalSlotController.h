#pragma once

#include "common/PanelType.h"
#include "common/QvIDMetaType.h"

#include <QObject>

#include <cstdint>
#include <memory>

namespace kesp::ui {
class AbstractPanel;
} // namespace kesp::ui

namespace kesp::ui::viewer {
class AbstractIMEControl;
using IMEControlWeakPtr = std::weak_ptr<AbstractIMEControl>;
} // namespace kesp::ui::viewer

namespace kesp::ui::common {

/// The hub of panel-layout requests and in-place text editing; signals only. One instance,
/// owned by the document; the effects screen carries out every layout request. All
/// connections are direct.
class SignalSlotController : public QObject {
    Q_OBJECT

public:
    SignalSlotController();
    ~SignalSlotController() override;

signals:
    void SignalExternalDragComplete();
    void SignalSetPanelActive(AbstractPanel*);
    void SignalSetPanelActive(qvtl::QvID panelID);
    void SignalSetPanelActive(common::PanelType panelType);
    void SignalSetCurrentPanel(common::PanelType panelType);
    /// `ctiSubFrames` is the time to show in sub-frames; -100.0 asks for no particular time.
    void SignalOpenComposition(qvtl::QvID, double ctiSubFrames = -100.0);
    void SignalRemovePanel(qvtl::QvID, AbstractPanel*);
    void SignalInsertPanel(int, qvtl::QvID, AbstractPanel*);
    void SignalCreateNewContainer(qvtl::QvID, int32_t, AbstractPanel*);
    void SignalMoveContainer(qvtl::QvID droppedContainerId, int32_t zone, qvtl::QvID movingContainerId);
    void SignalOpenPanelFromType(int32_t);
    void SignalClosePanel(qvtl::QvID panelId);
    void SignalCloseCompositionPanel(qvtl::QvID compositionId);
    void SignalUndockPanel(qvtl::QvID panelId);
    void SignalUndockContainer(qvtl::QvID containerId);
    void SignalWindowDocked(qvtl::QvID containerId);
    void SignalWindowClosed(qvtl::QvID containerId);
    void SignalSetControlPanelActiveItem(qvtl::QvID itemID);
    void SignalTextEditingModeChanged();
    void SignalTextEditingBegin(viewer::IMEControlWeakPtr control);
    void SignalTextEditingEnd();
    void SignalTextEditingPause();
    void SignalTextEditingResume();
    void SignalRefreshViewerTools();
};

} // namespace kesp::ui::common
