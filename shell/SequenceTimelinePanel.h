#pragma once

#include "common/ModelObserverAdaptor.h"
#include "shell/AbstractPanel.h"
#include "shell/WindowSystemModel.h"

#include <QPointer>

#include <memory>

namespace kesp::ui::sequence {
class EditorSequenceWidget;
class SequenceModel;
} // namespace kesp::ui::sequence

namespace kesp::ui {

/// The editor panel (type 16): the editing sequence's timelines. Its identifier is the
/// sequence's. Becoming the active panel makes the sequence the current timeline; its playback
/// and editing commands are application-wide while a panel whose work they serve is active.
class SequenceTimelinePanel : public AbstractPanel, public common::ModelObserverAdaptor<WindowSystemModel> {
    Q_OBJECT

public:
    SequenceTimelinePanel(const std::shared_ptr<sequence::SequenceModel>& model, QWidget* parent);
    ~SequenceTimelinePanel() override;

    QString Title() const override;
    QString HelpPage() const override;
    void ActiveChanged(bool isActive, AbstractPanel* activePanel) override;
    void OnMessage(const common::Message& message) override;

    sequence::EditorSequenceWidget* Content() const;

private:
    std::weak_ptr<sequence::SequenceModel> m_model;
    QPointer<sequence::EditorSequenceWidget> m_content;
};

} // namespace kesp::ui
