#pragma once

#include "common/rows/PropertyTreeItemModel.h"
#include "exporter/presets/ExportPreset.h"

#include <QIcon>
#include <QPixmap>
#include <QPointer>
#include <QStyledItemDelegate>
#include <QWidget>

#include <map>
#include <memory>

namespace kesp::ui::common {
class TreeItem;
}

namespace kesp::ui::exporter {

/// The rows of the preset list: the folders "Built-In Presets" and "User Presets" below the root
/// and one row per preset under the folder of its kind, in five columns (Name, Format,
/// Resolution, Framerate, Comment). Only the names of user presets are editable; an edited name
/// is offered through `UserRenamedPreset` and shown when the receiver renamed the preset. The
/// default preset carries a check mark in its icon.
class ExportPresetItemModel : public common::PropertyTreeItemModel {
    Q_OBJECT

public:
    static constexpr int SortRole = Qt::UserRole + 1;

    /// `view` shows the model; its pixel ratio sizes the row icons.
    explicit ExportPresetItemModel(QWidget* view);
    ~ExportPresetItemModel() override;

    /// Replaces every row by the two empty folders.
    void Reset();
    void Clear() { Reset(); }
    /// Lists the preset under the folder of its kind and returns its index.
    QModelIndex AddPreset(const ExportPresetPtr& preset);
    QModelIndex IndexOfPreset(const ExportPresetPtr& preset) const;
    /// The preset of a row; null for an invalid index and the folders.
    ExportPresetPtr PresetAt(const QModelIndex& index) const;
    /// The preset's row; the root when it has none, null without a root.
    std::shared_ptr<common::TreeItem> ItemOfPreset(const ExportPresetPtr& preset) const;
    /// Marks the preset's row as the default (null: none) and unmarks the previous one.
    void SetDefaultPreset(const ExportPresetPtr& preset);
    /// Shows the preset's current name and values.
    void UpdatePreset(const ExportPresetPtr& preset);
    void PresetWasEdited(const ExportPresetPtr& preset) { UpdatePreset(preset); }

    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

signals:
    void UserRenamedPreset(kesp::ui::exporter::ExportPresetPtr preset, QString newName);

private:
    ExportPresetPtr PresetOfItem(const common::TreeItem* item) const;
    QIcon PresetIcon(const ExportPresetPtr& preset) const;
    void RefreshIcon(const ExportPresetPtr& preset);

    QPointer<QWidget> m_view;
    std::shared_ptr<common::TreeItem> m_root;
    std::shared_ptr<common::TreeItem> m_builtInFolder;
    std::shared_ptr<common::TreeItem> m_userFolder;
    std::weak_ptr<ExportPreset> m_defaultPreset;
    /// Composed row icons, at most `IconCapacity`, the least recently used dropped first.
    /// The preset is held weakly: an entry whose preset is gone is stale, also when another
    /// preset took its address.
    struct CachedIcon {
        QIcon icon;
        std::weak_ptr<ExportPreset> preset;
        quint64 used = 0;
    };
    mutable std::map<const ExportPreset*, CachedIcon> m_icons;
    mutable quint64 m_iconClock = 0;
    /// The two pictures row icons are composed of, loaded once for the view's pixel ratio.
    mutable qreal m_pictureRatio = 0.0;
    mutable QPixmap m_checkPicture;
    mutable QPixmap m_presetPicture;
    /// The folder icons, built from their files once.
    mutable QIcon m_builtInFolderIcon;
    mutable QIcon m_userFolderIcon;
};

/// Edits preset names in a line edit that marks a text that is no valid file name.
class ExportPresetItemDelegate : public QStyledItemDelegate {
    Q_OBJECT

public:
    explicit ExportPresetItemDelegate(QWidget* view);

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override;

private:
    QPointer<QWidget> m_view;
};

} // namespace kesp::ui::exporter
