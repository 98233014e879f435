#pragma once

#include "qvtl/QvID.h"

#include <QAbstractListModel>
#include <QVariant>

#include <array>
#include <memory>

namespace kesp::ledra {
class Project;
class SolidAsset;
} // namespace kesp::ledra

namespace kesp::ui::media {

/// The values of the plane dialog, one per row: name, width, height, pixel-aspect index,
/// pixel-aspect ratio and colour. The role is ignored.
class PlaneSettingsDialogModel : public QAbstractListModel {
    Q_OBJECT

public:
    enum Row { RowName, RowWidth, RowHeight, RowPixelAspect, RowPixelAspectValue, RowColor, RowCount };

    /// Project metadata: kind and identifier of the active timeline, and the last plane's size
    /// and pixel-aspect index per timeline.
    static constexpr int kActiveTimelineKind = 11000;
    static constexpr int kActiveTimelineId = 11001;
    static constexpr int kLastWidth = 4900;
    static constexpr int kLastHeight = 4901;
    static constexpr int kLastPixelAspect = 4902;

    explicit PlaneSettingsDialogModel(QObject* parent = nullptr);
    ~PlaneSettingsDialogModel() override;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;

    QVariant Value(int row) const { return m_rows.at(row); }

    /// A new plane's offer, or the plane's own values when one is given (inside one reset).
    void Load(const std::shared_ptr<ledra::Project>& project, const std::shared_ptr<ledra::SolidAsset>& plane);
    /// Size and pixel aspect of the active timeline (inside one reset).
    void MatchTimeline(const std::shared_ptr<ledra::Project>& project);
    /// The colour as the user's next default; size and pixel aspect for the active timeline.
    void SaveDefaults(const std::shared_ptr<ledra::Project>& project) const;

private:
    void Set(int row, const QVariant& value);
    void TakeSize(int width, int height, int index, bool customToSquare);
    void TakeRemembered(const std::shared_ptr<ledra::Project>& project, const qvtl::QvID& timeline);

    std::array<QVariant, RowCount> m_rows;
};

} // namespace kesp::ui::media
