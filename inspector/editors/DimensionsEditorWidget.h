#pragma once

#include <QSize>
#include <QWidget>

#include <memory>

class QToolButton;

namespace kesp::ui::kivo {
class IntegerScrubberSpinBox;
}

namespace kesp::ui::common {

/// The row editor of a frame size: width and height scrub fields with a link toggle that keeps
/// the aspect ratio of the size the edit began with (the other side is truncated toward zero).
/// The setters are silent; a user change of either side, and every click of the link toggle,
/// emits `DimensionsChanged`.
class DimensionsEditorWidget : public QWidget {
    Q_OBJECT

public:
    explicit DimensionsEditorWidget(QWidget* parent = nullptr);
    ~DimensionsEditorWidget() override;

    void SetRanges(int minWidth, int maxWidth, int minHeight, int maxHeight);
    /// Nothing when equal to the stored size.
    void SetDimensions(const QSize& size);
    void SetLinked(bool linked);
    QSize Dimensions() const;
    bool IsLinked() const;

    kivo::IntegerScrubberSpinBox* WidthSpinBox() const;
    kivo::IntegerScrubberSpinBox* HeightSpinBox() const;
    QToolButton* LinkButton() const;

signals:
    void DimensionsChanged(QSize dimensions);

private:
    void ValueEdited(bool widthEdited);

    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace kesp::ui::common
