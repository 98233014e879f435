#pragma once

#include "common/ModelObserverAdaptor.h"

#include <QPointer>
#include <QToolButton>

#include <array>

class QAction;
class QActionGroup;
class QMenu;

namespace kesp::ui::sequence {

class SequenceModel;

/// The button above the track headers whose menu sets the sequence's video and audio row size
/// ("Video Size", "Audio Size": Small, Medium, Large, Extra Large) and what the clips show
/// ("Preview Mode": None, Start/End, Full). A choice is stored on the sequence directly (no
/// undo step) and announced to the model's observers; the menu's checks follow the settings'
/// field changes from elsewhere.
class TrackOptionsButton : public QToolButton, public common::ModelObserverAdaptor<SequenceModel> {
    Q_OBJECT

public:
    explicit TrackOptionsButton(QWidget* parent = nullptr);
    ~TrackOptionsButton() override;

    void OnMessage(const common::Message& message) override;

    QMenu* VideoSizeMenu() const { return m_videoMenu; }
    QMenu* AudioSizeMenu() const { return m_audioMenu; }
    QMenu* PreviewModeMenu() const { return m_modeMenu; }

private:
    /// Stores `action`'s value under `field` (1213, 1214 or 1215) and announces it.
    void Choose(int field, QAction* action);
    /// Checks the entry of `group` whose value is `value`; nothing for a value outside it.
    static void Check(QActionGroup* group, int value);

    QPointer<QActionGroup> m_videoSizes;
    QPointer<QActionGroup> m_audioSizes;
    QPointer<QActionGroup> m_modes;
    QPointer<QMenu> m_videoMenu;
    QPointer<QMenu> m_audioMenu;
    QPointer<QMenu> m_modeMenu;
};

} // namespace kesp::ui::sequence
