/*
 * Holds the choices for one exported frame as rows of a flat list and derives the output file's
 * path from them. SetUp fills the whole state in one go; after that, edits arrive through setData,
 * which corrects the values that depend on the edited one, rebuilds the path where the edit
 * affects it and announces the rows. Some rows, such as the enabled and visible ones, are computed
 * in data from the settings and have no storage of their own. Store writes the folder and the
 * settings to the user preferences, where SetUp looks for them next time.
 */
#include "exportpanel/ExportFrameDialogModel.h"

#include "common/settings/KespUserPref.h"
#include "engines/ledra/core/TimeCode.h"
#include "platform/KnownFolders.h"
#include "projectio/FileUtilities.h"
#include "widgets/BitDepthComboBox.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

namespace kesp::ui::exporter {

namespace {

const QString kOptions = QStringLiteral("Options");
const QString kSettingsKey = QStringLiteral("ExportFrameSettings");
const QString kRecentFolders = QStringLiteral("RecentFolders");
const QString kFolderKey = QStringLiteral("ExportFrameDirectory");

// Looks texts up under the dialog's translation context, not this class's own, so changing the
// context string would lose their translations.
QString Tr(const char* text) { return QCoreApplication::translate("ExportFrameDialog", text); }

} // namespace

ExportFrameDialogModel::ExportFrameDialogModel(QObject* parent)
    : QAbstractListModel(parent)
{
}

ExportFrameDialogModel::~ExportFrameDialogModel() = default;

int ExportFrameDialogModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : RowCount; }

Qt::ItemFlags ExportFrameDialogModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    // These five rows are derived from the others, so they are shown but not editable; setData
    // refuses the same five.
    switch (index.row()) {
    case RowFileName:
    case RowChannelsEnabled:
    case RowAlphaModeText:
    case RowAlphaModeVisible:
    case RowBitDepthEnabled: return Qt::ItemIsEnabled;
    default: return Qt::ItemIsEnabled | Qt::ItemIsEditable;
    }
}

QVariant ExportFrameDialogModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.parent().isValid() || (role != Qt::DisplayRole && role != Qt::EditRole))
        return QVariant();
    const ExportFrameSettings& s = m_settings;
    switch (index.row()) {
    case RowOutputFolder: return QDir::toNativeSeparators(m_folder);
    case RowFileName: return s.outputPath.isEmpty() ? QString() : QFileInfo(s.outputPath).fileName();
    case RowOverwrite: return s.overwrite;
    case RowFormat: return s.format;
    case RowChannels: return s.channels;
    case RowChannelsEnabled: return ExportFrameSettings::AllowsAlpha(s.format);
    case RowAlphaModeText:
        return s.alphaMode == 0 ? Tr("Straight") : (s.alphaMode == 1 ? Tr("Premultiplied") : QString());
    case RowAlphaModeVisible: return s.channels == 1;
    case RowBitDepth:
        // Depth and linear flag travel together as one value, because setData takes them back as a
        // pair.
        return QVariant::fromValue(common::BitDepthComboBox::BitDepth(QString(), s.colorBitDepth, s.linearColor));
    case RowBitDepthEnabled: return s.format == ExportFrameSettings::Format_EXR;
    case RowReimport: return s.reimport;
    default: return QVariant();
    }
}

void ExportFrameDialogModel::Announce(int row)
{
    const QModelIndex at = index(row, 0);
    emit dataChanged(at, at);
}

bool ExportFrameDialogModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (!index.isValid() || role != Qt::EditRole)
        return false;
    ExportFrameSettings& s = m_settings;
    switch (index.row()) {
    case RowOutputFolder: {
        // An empty folder names none and is refused (the frame would go to the top of the file
        // system): the field shows the folder again.
        const QString folder = value.toString();
        if (folder.trimmed().isEmpty()) {
            Announce(RowOutputFolder);
            return false;
        }
        m_folder = QDir::cleanPath(QDir::fromNativeSeparators(folder));
        Announce(RowOutputFolder);
        UpdatePath();
        Announce(RowFileName);
        return true;
    }
    // Overwrite decides whether UpdatePath looks for a free name, so the file name can change with
    // it: with Intro-48.png on disk, switching it off turns the name into Intro-48[2].png.
    case RowOverwrite:
        s.overwrite = value.toBool();
        UpdatePath();
        Announce(RowFileName);
        return true;
    case RowFormat: {
        const int format = value.toInt();
        if (format < ExportFrameSettings::Format_PNG || format > ExportFrameSettings::Format_EXR)
            return false;
        s.format = format;
        // Each format change resets the depth, 1001 for EXR and 1000 for the rest, so a depth
        // picked earlier does not survive it. Pick the format first, then the depth.
        s.colorBitDepth = format == ExportFrameSettings::Format_EXR ? 1001 : 1000;
        const bool forced = !ExportFrameSettings::AllowsAlpha(format) && s.channels != 0;
        if (!ExportFrameSettings::AllowsAlpha(format))
            s.channels = 0;
        s.alphaMode = ExportFrameSettings::AlphaModeFor(format, s.channels);
        // Format, depth, channels and alpha mode are all settled before the first announcement, so
        // a view that reads other rows in response does not see a mix of old and new. The path
        // follows at the end with its own announcement.
        for (int row : {int(RowFormat), int(RowBitDepth), int(RowAlphaModeText)})
            Announce(row);
        if (forced)
            Announce(RowChannels);
        for (int row : {int(RowChannelsEnabled), int(RowAlphaModeVisible), int(RowBitDepthEnabled)})
            Announce(row);
        UpdatePath();
        Announce(RowFileName);
        return true;
    }
    case RowChannels: {
        const int channels = value.toInt();
        if (channels < 0 || channels > 1)
            return false;
        // A request for alpha in a format without it is stored as 0 and still counts as handled;
        // the announcement makes the view show 0 again.
        s.channels = ExportFrameSettings::AllowsAlpha(s.format) ? channels : 0;
        s.alphaMode = ExportFrameSettings::AlphaModeFor(s.format, s.channels);
        for (int row : {int(RowChannels), int(RowAlphaModeText), int(RowAlphaModeVisible)})
            Announce(row);
        return true;
    }
    case RowBitDepth: {
        // Checked first because QVariant::value gives a default-constructed depth when it cannot
        // convert, which would silently replace the current one.
        if (!value.canConvert<common::BitDepthComboBox::BitDepth>())
            return false;
        const auto depth = value.value<common::BitDepthComboBox::BitDepth>();
        s.colorBitDepth = depth.depth;
        s.linearColor = depth.linearColor;
        return true;
    }
    case RowReimport: s.reimport = value.toInt(); return true;
    default: return false;
    }
}

QString ExportFrameDialogModel::SafeName(const QString& name)
{
    QString safe = name;
    for (const QChar c : QStringLiteral("/:*?\"<>\\|"))
        safe.replace(c, QLatin1Char('-'));
    return safe;
}

QString ExportFrameDialogModel::PlainPath(const QString& folder, const QString& name, const QString& timeText,
                                          const QString& extension)
{
    // The arg overload taking several strings fills all places in one pass, so a project name that
    // itself contains %3 is not expanded again.
    return QStringLiteral("%1/%2-%3.%4").arg(folder, name, timeText, extension);
}

QString ExportFrameDialogModel::FreePath(const QString& path)
{
    static const QRegularExpression counter(QStringLiteral("\\[\\d+\\]"));
    QString candidate = path;
    for (qint64 n = 2; QFileInfo::exists(candidate); ++n) {
        const QFileInfo info(candidate);
        // Base and completeSuffix both split at the first dot, so no part is lost or doubled:
        // a.b.png becomes a[2].b.png. The old counter is removed before the new one is added, so
        // x.png leads to x[2].png and then x[3].png, not x[2][3].png.
        QString base = info.fileName().section(QLatin1Char('.'), 0, 0);
        base.remove(counter);
        candidate =
            QStringLiteral("%1/%2[%3].%4").arg(info.absolutePath(), base, QString::number(n), info.completeSuffix());
    }
    return candidate;
}

void ExportFrameDialogModel::UpdatePath()
{
    QString timeText;
    // Time code contains colons, which Windows forbids in file names, so 00:00:02:00 is written as
    // 00;00;02;00. Frame display uses the plain number.
    if (m_timeDisplayFormat == 1000)
        timeText = QString(m_timeCode).replace(QLatin1Char(':'), QLatin1Char(';'));
    else if (m_timeDisplayFormat == 1001)
        timeText = QString::number(m_frame);
    const QString path = PlainPath(m_folder, m_name, timeText, ExportFrameSettings::Extension(m_settings.format));
    m_settings.outputPath = m_settings.overwrite ? path : FreePath(path);
}

void ExportFrameDialogModel::SetUp(const QString& name, int frame, double frameRate, int timeDisplayFormat,
                                   int projectBitDepth, bool projectLinearColor)
{
    beginResetModel();
    m_name = SafeName(name);
    const ledra::TimeCode code = ledra::TimeCode::FromFrame(frame, frameRate);
    m_timeCode = QString::fromStdString(code.ToString());
    m_frame = frame;
    m_timeDisplayFormat = timeDisplayFormat;
    // The project's depth goes in before the stored bytes are read, so that it serves as the
    // starting value and stored choices can replace it. Swapping the two would let the project
    // override the user.
    m_settings.colorBitDepth = projectBitDepth;
    m_settings.linearColor = projectLinearColor;
    const QByteArray stored = common::KespUserPref::Value(kOptions, kSettingsKey).toByteArray();
    m_loaded = m_settings.FromStoredBytes(stored);
    const QString pictures = platform::KnownFolders::Path(platform::KnownFolder::Pictures);
    m_folder = common::FileUtilities::TemporarySavePath(kFolderKey, kRecentFolders, pictures);
    // Needs the name, time, folder and format set above, so it comes last; the surrounding model
    // reset makes separate row announcements unnecessary.
    UpdatePath();
    endResetModel();
}

void ExportFrameDialogModel::Store() const
{
    common::KespUserPref::SetValue(kRecentFolders, kFolderKey, m_folder);
    common::KespUserPref::SetValue(kOptions, kSettingsKey, m_settings.ToStoredBytes());
}

} // namespace kesp::ui::exporter
