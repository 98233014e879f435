#pragma once

#include "common/ModelObserverAdaptor.h"
#include "common/TimelineModel.h"

#include <QWidget>

#include <memory>

class QModelIndex;

namespace kesp::ledra {
class TextBox;
} // namespace kesp::ledra

namespace kesp::ui::common {

/// The Text panel's editor: the character, paragraph and background settings of the text box
/// being edited (a text layer, a text clip or a text layer picked inside a shot clip) or, with
/// none, of the text about to be typed. Every change becomes an undoable command on the box's
/// targeted tokens, its paragraphs or the box itself.
class TextPanelWidget : public QWidget, public ModelObserverAdaptor<TimelineModel> {
    Q_OBJECT

public:
    explicit TextPanelWidget(QWidget* parent);
    ~TextPanelWidget() override;

    /// The text box shown; null when none.
    const std::shared_ptr<ledra::TextBox>& CurrentTextBox() const;

    void OnMessage(const Message& message) override;
    void ModelChanged(const std::shared_ptr<TimelineModel>& oldModel,
                      const std::shared_ptr<TimelineModel>& newModel) override;

    struct Private;

private:
    void ResolveSelection(const Message& message);
    void ReloadFontLists();
    void SyncCheckButtons(int row);
    void AddOutline();
    void OnModelDataChanged(const QModelIndex& topLeft);
    void OnOutlinesChanged();
    void OnFontFamilyChanged();
    void ApplyParagraphRow(int row);
    void ApplyBackgroundRow(int row);
    void WriteRow(int row, const QVariant& value);

    std::unique_ptr<Private> d;
};

} // namespace kesp::ui::common
