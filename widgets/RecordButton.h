#pragma once

#include <QColor>
#include <QToolButton>

#include <memory>

namespace kesp::ui::common {

/// The round record button of the voice-over dialog. A click starts a three-second countdown
/// (digits and a growing ring) that ends in `StartRecording`; a click while counting down
/// cancels it silently; a click while recording emits `StopRecording`. GUI thread only.
class RecordButton : public QToolButton {
    Q_OBJECT
    Q_PROPERTY(QColor mainColor READ MainColor WRITE SetMainColor)

public:
    enum State { Recording = 0, Idle = 1, CountingDown = 2 };

    explicit RecordButton(QWidget* parent = nullptr);
    ~RecordButton() override;

    QColor MainColor() const;
    void SetMainColor(const QColor& color);
    State CurrentState() const;
    /// The drawn share of the ring, 0 to 1.
    float Progress() const;
    /// The digit shown while counting down (3, 2, 1); 0 in the other states.
    int CountdownDigit() const;
    /// The countdown's length, 3000 ms; tests shorten it.
    void SetCountdownDuration(int milliseconds);
    /// Back to the idle face, a running countdown dropped; emits nothing.
    void SetIdle();

signals:
    void StartRecording();
    void StopRecording();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void OnClicked();

    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace kesp::ui::common
