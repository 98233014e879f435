#pragma once

#include "inspector/PropertyTreeWidget.h"

#include <QList>

#include <memory>

class QToolButton;

namespace kesp::ledra {
class AbstractSequenceObject;
} // namespace kesp::ledra

namespace kesp::ui::sequence {

class SequenceModel;

/// A clip's effect group row in the editing sequence's tree: its title and a "+" that prepares
/// the document's effect menu with the effects that fit the group and the clip, opens it and
/// makes the clip alone the selection, so that the effect picked there goes to this clip. The
/// row keeps neither the model nor the clip alive; a click once either is gone does nothing.
class ClipEffectGroupRowWidget : public common::PropertyTreeWidget {
    Q_OBJECT

public:
    ~ClipEffectGroupRowWidget() override;

    QToolButton* InsertButton() const { return m_button; }
    /// The clip whose group this is; null once it is gone.
    std::shared_ptr<ledra::AbstractSequenceObject> Clip() const { return m_clip.lock(); }
    /// The effect categories the menu offers for the clip (none for a gone clip).
    virtual QList<int> Categories() const = 0;
    /// Whether the menu offers text-only effects: on a text clip.
    bool OffersTextEffects() const;

    void ShowInsertMenu();

protected:
    ClipEffectGroupRowWidget(const std::shared_ptr<SequenceModel>& model, const std::shared_ptr<common::TreeItem>& row,
                             QWidget* parent, const QString& toolTip);

private:
    std::weak_ptr<SequenceModel> m_model;
    std::weak_ptr<ledra::AbstractSequenceObject> m_clip;
    QToolButton* m_button = nullptr;
};

/// The "Dazezov" group: picture effects on a visual clip, sound effects on an audio clip.
class EffectGroupWidget : public ClipEffectGroupRowWidget {
    Q_OBJECT

public:
    EffectGroupWidget(const std::shared_ptr<SequenceModel>& model, const std::shared_ptr<common::TreeItem>& row,
                      QWidget* parent);
    QList<int> Categories() const override;
};

/// The "Behaviors" group: behaviour effects.
class BehaviorEffectGroupWidget : public ClipEffectGroupRowWidget {
    Q_OBJECT

public:
    BehaviorEffectGroupWidget(const std::shared_ptr<SequenceModel>& model, const std::shared_ptr<common::TreeItem>& row,
                              QWidget* parent);
    QList<int> Categories() const override;
};

} // namespace kesp::ui::sequence
