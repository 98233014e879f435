#pragma once

#include "dialogs/EditingDialogFooter.h"
#include "widgets/KespDialog.h"

#include <QMetaType>

#include <memory>

namespace kesp::ui::common {

/// Where a new composite shot made from a selection takes its settings from.
enum ConvertToCompFrom : int {
    ConvertFromSelection = 1000, ///< the selected clip or layer
    ConvertFromTimeline = 1001, ///< the editing sequence or the current timeline
};

/// Whether the selection's masks, effects and transform properties move into the new shot.
enum ConvertToCompAttributes : int {
    ConvertMoveAttributes = 1002,
    ConvertLeaveAttributes = 1003,
};

/// "Make Composite Shot": the name of a composite shot made from the selection and, for one
/// selected clip or asset layer, where it takes its settings from and whether the masks, effects
/// and transform properties move with it. Several layers or a layer that is no asset layer get
/// the short form (name only; accepting reports the timeline's settings and moving). The dialog
/// only reports the choice; the caller builds the shot.
class ConvertToCompositionDialog : public KespDialog {
    Q_OBJECT

public:
    /// Model kinds: the editing sequence and a composite shot.
    static constexpr int SequenceKind = 1200;
    static constexpr int CompositionKind = 1404;

    /// `firstLayerType` 0 is an asset layer (and a clip); `kind` the caller's model kind.
    ConvertToCompositionDialog(const QString& name, int firstLayerType, int kind, bool severalLayers, QWidget* parent);
    ~ConvertToCompositionDialog() override;

signals:
    void ConvertLayerToComp(QString compName, kesp::ui::common::ConvertToCompFrom cvtToCompFrom,
                            kesp::ui::common::ConvertToCompAttributes cvtToCompAttr);

private:
    /// The form named `formName` of a fixed size, with the name row.
    DialogBody BuildFrame(const char* formName, const QSize& size, const QString& nameText,
                          Qt::Alignment nameAlignment);
    void BuildFullForm(int kind);
    void BuildShortForm();
    void Accepted();

    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace kesp::ui::common

Q_DECLARE_METATYPE(kesp::ui::common::ConvertToCompFrom)
Q_DECLARE_METATYPE(kesp::ui::common::ConvertToCompAttributes)
