#pragma once

#include "common/ColorLabel.h"
#include "common/DefaultTypeLabel.h"

#include <QObject>

#include <map>
#include <memory>
#include <utility>
#include <vector>

namespace kesp::ledra {
class AbstractLayer;
class AbstractSequenceObject;
class AssetList;
} // namespace kesp::ledra

namespace kesp::ui::common {

/// The sixteen colour labels and the default label of each object kind, per user. Layers and
/// clips store only a label number (0 to 15, -1 for none); the manager answers which label an
/// object shows and keeps both tables in the user preferences ("Options"/"Labels"). Shared
/// pointers it returns stay valid only until the next ResetDefaults. GUI thread only.
class ColorLabelManager : public QObject {
    Q_OBJECT

public:
    using DefaultTable = std::vector<std::pair<int, DefaultTypeLabelPtr>>;

    ColorLabelManager();
    ~ColorLabelManager() override;

    /// Replaces both tables with the built-in ones (new objects) and emits IsDirty.
    bool ResetDefaults();
    /// Stores both tables in the preferences; false when the store reports a failure.
    bool Save() const;
    bool SaveLabels() const { return Save(); }
    /// Reads the stored tables over the current ones and emits IsDirty; false (nothing changed)
    /// when nothing usable is stored.
    bool Load();
    bool LoadLabels() { return Load(); }

    /// The label with that number; null for -1 or a number outside the table.
    ColorLabelPtr Label(int labelNumber) const;
    /// The default label of an object kind; null when the kind has no entry or the entry none.
    ColorLabelPtr DefaultLabel(int kind) const;
    /// What an object shows: its own label when `labelNumber` is not -1, else the default of
    /// `kind`.
    ColorLabelPtr LabelFor(int labelNumber, int kind) const;

    /// The label a layer shows: its own, else the default of its kind (for an asset layer the
    /// kind of its asset, found in `assets`); null for none.
    ColorLabelPtr LabelForLayer(const std::shared_ptr<ledra::AbstractLayer>& layer,
                                const ledra::AssetList& assets) const;
    /// The label a clip of an editing sequence shows: its own, else the default of its content
    /// (text, grade, or its asset's kind); null for none.
    ColorLabelPtr LabelForSequenceObject(const std::shared_ptr<ledra::AbstractSequenceObject>& object) const;

    /// The labels in index order, edited in place by the options page.
    std::vector<ColorLabelPtr>& Labels();
    const std::vector<ColorLabelPtr>& Labels() const;
    /// The default label per object kind, in display order, edited in place by the options page.
    DefaultTable& DefaultLabels();
    const DefaultTable& DefaultLabels() const;

signals:
    /// The tables changed; labelled views redraw.
    void IsDirty();
    /// The user asked to edit the labels.
    void EditColorLabels();

private:
    QByteArray StoredForm() const;
    bool ReadStoredForm(const QByteArray& data);

    std::vector<ColorLabelPtr> m_labels;
    DefaultTable m_defaults;
    std::map<int, QString> m_builtInNames;
};

} // namespace kesp::ui::common
