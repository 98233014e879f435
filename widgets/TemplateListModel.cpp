/*
 * Keeps the templates as one flat list for a combo box and finds rows by settings or id. Reload()
 * fills it from the template files: it drops entries beyond SizeLimit() or the rate cap, sorts the
 * built-in ones, and places the "Custom" entry between them and the user's. Row numbers hold until
 * the next Reload(), so callers look rows up again afterwards.
 */
#include "widgets/TemplateListModel.h"

#include "engines/glarn/GlarnOpenGLInfo.h"
#include "qvtl/matl/AlmostEqual.h"

#include <QCoreApplication>

#include <algorithm>
#include <tuple>

namespace kesp::ui::common {

namespace {

constexpr int kSizeCap = 8192;
constexpr double kMaximumFrameRate = 100.0;

// Zero or less means unknown and gives the cap: 0 becomes 8192, 4096 stays, 16384 becomes 8192.
int Capped(int textureSize) { return textureSize > 0 ? std::min(textureSize, kSizeCap) : kSizeCap; }

} // namespace

TemplateListModel::TemplateListModel(QObject* parent)
    : QAbstractListModel(parent)
{
}

TemplateListModel::~TemplateListModel() = default;

int TemplateListModel::rowCount(const QModelIndex& parent) const
{
    // A valid parent is a row, and rows of a flat list have no children.
    return parent.isValid() ? 0 : static_cast<int>(m_templates.size());
}

QVariant TemplateListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() < 0 || index.row() >= rowCount())
        return QVariant();
    const AVTemplate& entry = m_templates[static_cast<std::size_t>(index.row())];
    if (role == Qt::DisplayRole)
        return QCoreApplication::translate("AVTemplate", entry.name.toUtf8().constData());
    if (role == Qt::UserRole)
        return QString::fromStdWString(entry.id.ToWString());
    return QVariant();
}

QSize TemplateListModel::SizeLimit() const
{
    // QSize counts as empty when either side is zero or less, so a limit with one usable side is
    // ignored as a whole.
    if (!m_textureLimit.isEmpty())
        return QSize(Capped(m_textureLimit.width()), Capped(m_textureLimit.height()));
    return QSize(Capped(glarn::GlarnOpenGLInfo::MaxTextureWidth()), Capped(glarn::GlarnOpenGLInfo::MaxTextureHeight()));
}

void TemplateListModel::SetTextureLimit(const QSize& size) { m_textureLimit = size; }

void TemplateListModel::Reload()
{
    beginResetModel();
    m_templates.clear();
    const QList<AVTemplate> all = LoadTemplateFiles();
    const QSize limit = SizeLimit();

    std::vector<AVTemplate> builtIn;
    std::vector<AVTemplate> user;
    for (const AVTemplate& entry : all) {
        // Sides are compared separately, and a value equal to its limit stays: 100 fps is kept.
        if (entry.height > limit.height() || entry.width > limit.width() || entry.frameRate > kMaximumFrameRate)
            continue;
        (entry.systemTemplate ? builtIn : user).push_back(entry);
    }
    // Orders by area, then height, then rate. 1920x1080 and 1080x1920 have the same area, so the
    // lower height, 1920x1080, comes first; full ties keep their loading order.
    std::stable_sort(builtIn.begin(), builtIn.end(), [](const AVTemplate& a, const AVTemplate& b) {
        return std::make_tuple(static_cast<long long>(a.width) * a.height, a.height, a.frameRate)
            < std::make_tuple(static_cast<long long>(b.width) * b.height, b.height, b.frameRate);
    });
    m_templates = std::move(builtIn);
    m_templates.push_back(AVTemplate::Custom());
    m_templates.insert(m_templates.end(), user.begin(), user.end());
    endResetModel();
}

QModelIndex TemplateListModel::IndexOfCustom() const
{
    // Searches by the id text that data() returns for the user role; before the first Reload()
    // there are no rows and the result is invalid.
    const QModelIndexList hits =
        match(index(0), Qt::UserRole, QString::fromStdWString(AVTemplate::CustomID().ToWString()), 1,
              Qt::MatchStartsWith | Qt::MatchWrap);
    return hits.isEmpty() ? QModelIndex() : hits.first();
}

QModelIndex TemplateListModel::FindMatching(const AVTemplate& probe, bool& isCustom) const
{
    // Runs from the end so that a user template wins over a built-in one with the same settings.
    for (int row = rowCount() - 1; row >= 0; --row) {
        const AVTemplate& entry = m_templates[static_cast<std::size_t>(row)];
        if (entry.width != probe.width || entry.height != probe.height || entry.pixelAspect != probe.pixelAspect
            || entry.audioSampleRate != probe.audioSampleRate
            || !qvtl::matl::AlmostEqual(entry.frameRate, probe.frameRate))
            continue;
        // For code 8 `pixelAspectValue` must agree too; for other codes it is ignored.
        if (probe.pixelAspect == 8 && !qvtl::matl::AlmostEqual(entry.pixelAspectValue, probe.pixelAspectValue))
            continue;
        isCustom = !entry.systemTemplate;
        return index(row);
    }
    return QModelIndex();
}

AVTemplate TemplateListModel::At(int row) const
{
    if (row < 0 || row >= rowCount())
        return AVTemplate::Custom();
    // Returned by value, so the caller's copy survives a later Reload().
    return m_templates[static_cast<std::size_t>(row)];
}

} // namespace kesp::ui::common
