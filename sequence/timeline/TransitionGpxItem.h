#pragma once

#include <QGraphicsRectItem>
#include <QString>

#include <memory>

namespace kesp::ledra {
class Transition;
}

namespace kesp::ui::sequence {

/// A transition drawn over the top of the clips it joins, 24 pixels high, in content units of 40
/// a frame: QGraphicsItem::UserType + 1205. Where it lies follows from its clips (the placement):
/// across the cut (1002), at the end of its from clip (1001) or at the start of its to clip
/// (1000).
class TransitionGpxItem : public QGraphicsRectItem {
public:
    enum Placement : int { AtStart = 1000, AtEnd = 1001, AcrossCut = 1002 };
    static constexpr int Type = QGraphicsItem::UserType + 1205;
    static constexpr double Height = 24.0;

    TransitionGpxItem(const std::shared_ptr<ledra::Transition>& transition, QGraphicsItem* row);
    int type() const override { return Type; }
    std::shared_ptr<ledra::Transition> Transition() const { return m_transition.lock(); }

    int PlacementKind() const { return m_placement; }
    int StartFrame() const { return m_start; }
    /// Places the item from its start frame for the transition's length.
    void Place(int placement, int startFrame);
    QString Title() const { return m_title; }
    void SetTitle(const QString& title);

    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

private:
    std::weak_ptr<ledra::Transition> m_transition;
    int m_placement = AcrossCut;
    int m_start = -1;
    QString m_title = QStringLiteral("<No Title>");
};

} // namespace kesp::ui::sequence
