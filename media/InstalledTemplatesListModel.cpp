#include "media/InstalledTemplatesListModel.h"

#include "common/application/KespApplication.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QMessageBox>
#include <QPainter>
#include <QSize>
#include <QWidget>

#include <algorithm>
#include <cmath>

namespace kesp::ui::media {

namespace {

QString Tr(const char* text) { return QCoreApplication::translate("InstalledTemplatesListModel", text); }

constexpr int kThumbnailWidth = 456;
constexpr int kThumbnailHeight = 256;
constexpr int kRowHeight = 50;
constexpr int kBoxIconHeight = 60;

QString DefaultPicture() { return QStringLiteral(":/images/images/file-comp-preview.png"); }

/// The content folder among the template folders that holds `filePath`; empty when none does.
QString ContentFolderOf(const QString& filePath)
{
    const QString file = QDir::cleanPath(QFileInfo(filePath).absoluteFilePath());
    for (const QString& folder : TemplateFolders())
        if (file.startsWith(folder + QLatin1Char('/')))
            return folder;
    return QString();
}

} // namespace

QPixmap InstalledTemplateThumbnail(const InstalledTemplateData& entry, double ratio, int height)
{
    QPixmap picture;
    if (!entry.thumbnailPath.isEmpty()) {
        const QImage image(entry.thumbnailPath);
        if (!image.isNull()) {
            if (image.width() == kThumbnailWidth && image.height() == kThumbnailHeight) {
                picture = QPixmap::fromImage(image);
            } else {
                const int width = int(std::ceil(image.height() * (double(kThumbnailWidth) / kThumbnailHeight)));
                QImage canvas(width, image.height(), QImage::Format_ARGB32_Premultiplied);
                canvas.fill(Qt::transparent);
                QPainter painter(&canvas);
                painter.drawImage((width - image.width()) / 2, 0, image);
                painter.end();
                picture = QPixmap::fromImage(canvas);
            }
            picture.setDevicePixelRatio(ratio);
        }
    }
    // No thumbnail, or one that cannot be read: the default picture.
    if (picture.isNull())
        picture = common::KespApplication::LoadPixmap(DefaultPicture(), ratio);
    if (picture.isNull())
        return picture;
    QPixmap scaled = picture.scaledToHeight(int(ratio * height), Qt::SmoothTransformation);
    scaled.setDevicePixelRatio(ratio);
    return scaled;
}

bool TemplateFolderMayGo(const QString& filePath, const QString& contentFolder)
{
    if (contentFolder.isEmpty())
        return false;
    const QFileInfo file(filePath);
    const QString content = QDir::cleanPath(QFileInfo(contentFolder).absoluteFilePath());
    const QString folder = QDir::cleanPath(file.absolutePath());
    if (!folder.startsWith(content + QLatin1Char('/')))
        return false;
    // No link between the content folder and the template's folder (the folder included).
    const QStringList steps = folder.mid(content.size() + 1).split(QLatin1Char('/'), Qt::SkipEmptyParts);
    QString walked = content;
    for (const QString& step : steps) {
        if (step == QLatin1String("..") || step == QLatin1String("."))
            return false;
        walked += QLatin1Char('/') + step;
        if (QFileInfo(walked).isSymLink())
            return false;
    }
    const QString canonicalContent = QFileInfo(content).canonicalFilePath();
    const QString canonicalFolder = QFileInfo(folder).canonicalFilePath();
    if (canonicalContent.isEmpty() || !canonicalFolder.startsWith(canonicalContent + QLatin1Char('/')))
        return false;
    int count = 0;
    const QFileInfoList same =
        QDir(folder).entryInfoList({QStringLiteral("*.") + file.suffix()}, QDir::Files | QDir::Hidden | QDir::System);
    for (const QFileInfo& entry : same)
        if (!entry.isSymLink())
            ++count;
    return count == 1;
}

InstalledTemplatesListModel::InstalledTemplatesListModel(QWidget* dialog, QObject* parent)
    : QAbstractListModel(parent)
    , m_dialog(dialog)
{
}

InstalledTemplatesListModel::~InstalledTemplatesListModel() = default;

double InstalledTemplatesListModel::Ratio() const { return m_dialog ? m_dialog->devicePixelRatioF() : 1.0; }

int InstalledTemplatesListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_templates.size());
}

QVariant InstalledTemplatesListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() < 0 || index.row() >= rowCount())
        return QVariant();
    const InstalledTemplateData& entry = m_templates[std::size_t(index.row())];
    switch (role) {
    case Qt::DisplayRole:
        if (!entry.group.isEmpty() && entry.group != entry.name)
            return entry.group + QStringLiteral(" - ") + entry.name;
        return entry.name;
    case Qt::DecorationRole: return InstalledTemplateThumbnail(entry, Ratio(), kRowHeight);
    case Qt::SizeHintRole: return QSize(0, kRowHeight);
    default: return QVariant();
    }
}

Qt::ItemFlags InstalledTemplatesListModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    return Qt::ItemIsSelectable | Qt::ItemIsEnabled;
}

void InstalledTemplatesListModel::SetTemplates(std::vector<InstalledTemplateData> templates)
{
    beginResetModel();
    m_templates = std::move(templates);
    std::stable_sort(m_templates.begin(), m_templates.end(),
                     [](const auto& a, const auto& b) { return a.name.toLower() < b.name.toLower(); });
    endResetModel();
}

void InstalledTemplatesListModel::Uninstall(int row)
{
    if (row < 0 || row >= rowCount())
        return;
    const InstalledTemplateData entry = m_templates[std::size_t(row)];
    QString text = Tr("Are you sure you want to Uninstall this Template?\n");
    if (entry.group != entry.name)
        text += entry.group;
    text += QLatin1Char('\n') + entry.name;
    QMessageBox box(QMessageBox::NoIcon, Tr("Uninstall Template "), text, QMessageBox::Yes | QMessageBox::No,
                    m_dialog ? m_dialog->window() : nullptr);
    box.setDefaultButton(QMessageBox::Yes);
    box.setIconPixmap(InstalledTemplateThumbnail(entry, Ratio(), kBoxIconHeight));
    if (box.exec() != QMessageBox::Yes)
        return;
    if (!QFileInfo::exists(entry.filePath))
        return;
    // The whole folder goes only when it is the template's own, safely inside the content
    // folder; links met inside it are removed as links.
    const QFileInfo file(entry.filePath);
    if (TemplateFolderMayGo(entry.filePath, ContentFolderOf(entry.filePath))) {
        QDir(file.absolutePath()).removeRecursively();
    } else {
        QFile::remove(entry.filePath);
        if (!entry.thumbnailPath.isEmpty() && QFileInfo::exists(entry.thumbnailPath))
            QFile::remove(entry.thumbnailPath);
    }
    // Failed deletions are not reported: the row goes whatever the outcome.
    beginResetModel();
    m_templates.erase(m_templates.begin() + row);
    endResetModel();
}

} // namespace kesp::ui::media
