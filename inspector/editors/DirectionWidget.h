#pragma once

#include <QWidget>

#include <memory>

namespace kesp::ui::common {

/// Picks one of nine anchor directions (the compass points and the centre) on a 3 x 3 grid of
/// checkable buttons. `direction` is the user property a widget mapper reads and writes;
/// writing it emits `DirectionChanged` even when the value is unchanged, and a click emits it
/// even on the already checked button.
class DirectionWidget : public QWidget {
    Q_OBJECT
    Q_PROPERTY(Direction direction READ CurrentDirection WRITE SetDirection NOTIFY DirectionChanged USER true)

public:
    /// The values follow the order of the button handlers, not the grid.
    enum Direction : int {
        TopLeft = 0,
        Center = 1,
        Top = 2,
        TopRight = 3,
        Right = 4,
        BottomRight = 5,
        Bottom = 6,
        BottomLeft = 7,
        Left = 8,
    };
    Q_ENUM(Direction)

    explicit DirectionWidget(QWidget* parent = nullptr);
    ~DirectionWidget() override;

    Direction CurrentDirection() const;
    /// Stores the direction, checks its button and emits `DirectionChanged`. A value outside
    /// the nine is ignored.
    void SetDirection(Direction direction);

signals:
    void DirectionChanged(Direction direction);

private:
    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace kesp::ui::common
