#pragma once

#include <QPointer>
#include <QWidget>

class QLabel;
class QToolButton;

namespace kesp::ui::exporter {

/// The "Duration" cell of an export task: a toggle between the timeline's content (unchecked)
/// and its in/out area (checked), and the exported range's duration.
class ExportTaskDurationEditorWidget : public QWidget {
    Q_OBJECT

public:
    /// The export areas the toggle stands for.
    enum Area { Content = 0, InOut = 1 };

    explicit ExportTaskDurationEditorWidget(QWidget* parent = nullptr);
    ~ExportTaskDurationEditorWidget() override;

    QToolButton* AreaButton() const { return m_area; }
    QLabel* DurationLabel() const { return m_duration; }

signals:
    /// At each click of the toggle, with the area it now shows.
    void ExportAreaWasChanged(int exportArea);

private:
    QPointer<QToolButton> m_area;
    QPointer<QLabel> m_duration;
};

} // namespace kesp::ui::exporter
