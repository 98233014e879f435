/*
 * Serves the over-life properties to a Qt view as checkable rows and builds the preset keyframe
 * curves. A fixed table holds the master entries; the static queries read it directly, while the
 * rows on show are a sorted copy in m_rows. That copy is empty until Reset fills it, so the view
 * has no rows before the first call. Ticking a row changes only the copy, and the next Reset
 * discards it.
 */
#include "editors/OverlifeListModel.h"

#include "engines/ledra/properties/KeyFrame.h"

#include <QIcon>

#include <algorithm>
#include <cmath>

namespace kesp::ui::composition {

namespace {

const std::vector<OverlifeProperty>& Table()
{
    // Built once on the first call and constant afterwards, so the pointers Find returns into it
    // stay valid.
    static const std::vector<OverlifeProperty> table = {
        {"scaleOverlife", "Scale", Curve, QColor(0, 194, 177), false},
        {"speedOverlife", "Speed", Curve, QColor(255, 213, 0), false},
        {"angleOverlife", "Texture Angle", Curve, QColor(25, 163, 25), false},
        {"spinOverlife", "Texture Angle Per Second", Curve, QColor(70, 96, 224), false},
        {"accelerationOverlifeX", "Acceleration (X)", Curve, QColor(244, 55, 55), false},
        {"accelerationOverlifeY", "Acceleration (Y)", Curve, QColor(172, 122, 51), false},
        {"accelerationOverlifeZ", "Acceleration (Z)", Curve, QColor(234, 61, 234), false},
        {"centerOfMassOverlifeX", "Center of Mass (X)", Curve, QColor(160, 64, 221), false},
        {"centerOfMassOverlifeY", "Center of Mass (Y)", Curve, QColor(29, 203, 234), false},
        {"centerOfMassOverlifeZ", "Center of Mass (Z)", Curve, QColor(94, 242, 94), false},
        {"orientationOverlifeX", "Rotation (X)", Curve, QColor(235, 228, 170), false},
        {"orientationOverlifeY", "Rotation (Y)", Curve, QColor(255, 132, 0), false},
        {"orientationOverlifeZ", "Rotation (Z)", Curve, QColor(119, 180, 180), false},
        {"orientationSpeedOverlifeX", "Rotation Per Second (X)", Curve, QColor(244, 179, 244), false},
        {"orientationSpeedOverlifeY", "Rotation Per Second (Y)", Curve, QColor(139, 157, 245), false},
        {"orientationSpeedOverlifeZ", "Rotation Per Second (Z)", Curve, QColor(239, 105, 105), false},
        {"alphaOverlife", "Alpha", Gradient, QColor(), false},
        {"colorOverlife", "Color", Gradient, QColor(), false},
    };
    return table;
}

const OverlifeProperty* Find(const std::string& key)
{
    // The match is exact and case-sensitive, against the internal key and not the label the user
    // sees.
    const QString wanted = QString::fromStdString(key);
    for (const OverlifeProperty& entry : Table())
        if (entry.key == wanted)
            return &entry;
    return nullptr;
}

} // namespace

OverlifeListModel::OverlifeListModel(QObject* parent)
    : QAbstractListModel(parent)
{
}

OverlifeListModel::~OverlifeListModel() = default;

// Returns a copy, so callers can reorder or tick entries without touching the table.
std::vector<OverlifeProperty> OverlifeListModel::Properties() { return Table(); }

bool OverlifeListModel::IsOverlifeProperty(const std::string& key) { return Find(key) != nullptr; }

bool OverlifeListModel::IsColorProperty(const std::string& key)
{
    const OverlifeProperty* entry = Find(key);
    return entry && entry->kind == Gradient;
}

std::vector<std::shared_ptr<ledra::KeyFrame>> OverlifeListModel::PresetKeyFrames(int preset, float minimum,
                                                                                 float maximum)
{
    struct Point {
        int time;
        float fraction;
        int type;
    };
    // Each point is a time, a fraction of the value range and a key type; every preset runs from
    // time 0 to 1000.
    std::vector<Point> points;
    switch (preset) {
    case Flat: points = {{0, 0.55f, 1}, {1000, 0.55f, 1}}; break;
    case Decline: points = {{0, 0.575f, 1}, {1000, 0.525f, 1}}; break;
    case CurveDown: points = {{0, 0.55f, 1}, {200, 0.575f, 1}, {1000, 0.525f, 1}}; break;
    case CurveUp: points = {{0, 0.5f, 6}, {1000, 0.7f, 6}}; break;
    default: return {};
    }
    const float range = std::fabs(maximum - minimum);
    std::vector<std::shared_ptr<ledra::KeyFrame>> keyFrames;
    keyFrames.reserve(points.size());
    // The fraction is measured up from the minimum. With bounds 0 and 200, Decline gives 0.575 *
    // 200 = 115 at time 0 and 105 at time 1000.
    for (const Point& point : points)
        keyFrames.push_back(
            ledra::KeyFrame::Create(point.time, ledra::PropertyValue(minimum + range * point.fraction), point.type));
    // Only this preset shapes its tangents: the first key's outgoing side and the last key's
    // incoming side, the two that face the single segment between them. front() and back() are
    // valid because the preset has two points.
    if (preset == CurveUp) {
        keyFrames.front()->SetTemporalOutgoingControlPoint({100.0f, 5.0f});
        keyFrames.front()->SetTemporalOutgoingInfluence(0.1f);
        keyFrames.back()->SetTemporalIncomingControlPoint({-100.0f, 0.0f});
        keyFrames.back()->SetTemporalIncomingInfluence(0.1f);
    }
    return keyFrames;
}

int OverlifeListModel::rowCount(const QModelIndex&) const { return static_cast<int>(m_rows.size()); }

bool OverlifeListModel::IsRow(const QModelIndex& index) const
{
    // Rejects indexes of another model as well as rows beyond the current list, so data, setData
    // and flags can index m_rows after this check.
    return index.isValid() && index.model() == this && index.row() >= 0 && index.column() >= 0
        && index.row() < rowCount();
}

QVariant OverlifeListModel::data(const QModelIndex& index, int role) const
{
    if (!IsRow(index))
        return QVariant();
    const OverlifeProperty& row = m_rows[static_cast<std::size_t>(index.row())];
    const bool curve = row.kind == Curve;
    switch (role) {
    case Qt::DisplayRole: return row.label;
    case Qt::DecorationRole:
        return curve ? QVariant() : QVariant(QIcon(QStringLiteral(":/images/images/transparent.png")));
    case Qt::ForegroundRole: return curve && row.shown ? QVariant(row.color) : QVariant();
    // An invalid variant here makes a view draw no check box, which is how gradient rows go
    // without one.
    case Qt::CheckStateRole: return curve ? QVariant(row.shown ? Qt::Checked : Qt::Unchecked) : QVariant();
    default: return QVariant();
    }
}

bool OverlifeListModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (!IsRow(index))
        return false;
    // Other roles go to the base class, which changes nothing and returns false.
    if (role != Qt::CheckStateRole)
        return QAbstractListModel::setData(index, value, role);
    // Qt::Checked is 2; an unchecked or partially checked value hides the curve.
    m_rows[static_cast<std::size_t>(index.row())].shown = value == QVariant(2);
    emit dataChanged(index, index, {Qt::CheckStateRole});
    return true;
}

Qt::ItemFlags OverlifeListModel::flags(const QModelIndex& index) const
{
    if (!IsRow(index))
        return Qt::NoItemFlags;
    if (m_rows[static_cast<std::size_t>(index.row())].kind == Gradient)
        return Qt::ItemIsSelectable | Qt::ItemIsEnabled;
    return Qt::ItemIsSelectable | Qt::ItemIsUserCheckable | Qt::ItemIsEnabled;
}

void OverlifeListModel::Reset()
{
    // The rows are replaced between the begin and end calls so that attached views drop the
    // indexes they hold into the old list.
    beginResetModel();
    m_rows = Table();
    // The labels differ from each other even in lower case, so the result does not depend on
    // std::sort being unstable.
    std::sort(m_rows.begin(), m_rows.end(), [](const OverlifeProperty& a, const OverlifeProperty& b) {
        return a.label.toLower() < b.label.toLower();
    });
    endResetModel();
}

const std::vector<OverlifeProperty>& OverlifeListModel::Rows() const { return m_rows; }

} // namespace kesp::ui::composition
