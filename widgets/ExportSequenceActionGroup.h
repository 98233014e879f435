#pragma once

#include "widgets/ExportArea.h"

#include <QActionGroup>

#include <memory>
#include <set>

namespace kesp::ledra {
class AbstractSequenceObject;
class EditorSequence;
using EditorSequencePtr = std::shared_ptr<EditorSequence>;
using SequenceObjectPtr = std::shared_ptr<AbstractSequenceObject>;
} // namespace kesp::ledra

namespace kesp::ui::common {

/// The export commands for the editing sequence: export its contents, its in-to-out area, or
/// add the selected clips to the export queue. The first two are hidden while the sequence is
/// empty, "Add to Export" while nothing is selected. The signals carry live objects only.
class ExportSequenceActionGroup : public QActionGroup {
    Q_OBJECT

public:
    ExportSequenceActionGroup();
    ~ExportSequenceActionGroup() override;

    /// True when a video or audio track of the sequence holds a clip.
    bool Update(const std::shared_ptr<ledra::EditorSequence>& sequence);
    /// Keeps the visual clips that show an asset or a text; true when one does.
    bool UpdateObjects(const std::set<std::shared_ptr<ledra::AbstractSequenceObject>>& objects);

signals:
    void ExportSequence(ledra::EditorSequencePtr editorSequence, ExportArea exportArea);
    void ExportObjects(std::set<ledra::SequenceObjectPtr> sequenceObjects);

private:
    void Run(QAction* action);

    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace kesp::ui::common
