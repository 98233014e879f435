#include "shell/Workspaces.h"

#include "common/application/KespApplication.h"
#include "platform/KnownFolders.h"
#include "shell/docking/ScreenXmlException.h"
#include "shell/docking/XmlUtilities.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <stdexcept>

namespace kesp::ui::common::Workspaces {
namespace {

const QString kExtension = QStringLiteral(".cvw");
// The folder kind of the installation's workspace templates (see KespApplication::DataFolder).
constexpr int kWorkspaceTemplatesFolder = 8;

QString FilePath(const QString& folder, const qvtl::QvID& id)
{
    return QStringLiteral("%1/%2.%3").arg(folder, QString::fromStdString(id.ToStdString()), QStringLiteral("cvw"));
}

// Appends the workspaces of one folder, and the files that do not read to `unreadable` when
// given; false when a file cannot be opened.
bool ListFolder(const QString& folder, QList<WorkspaceInfo>& listing, QList<UnreadableFile>* unreadable)
{
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        return true;
    const QStringList names = QDir(folder).entryList(QStringList{QStringLiteral("*.cvw")}, QDir::Files, QDir::Name);
    for (const QString& name : names) {
        const QString path = QStringLiteral("%1/%2").arg(folder, name);
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return false;
        const QString text = QString::fromUtf8(file.readAll());
        QString baseName = name;
        baseName.remove(kExtension, Qt::CaseSensitive);
        try {
            listing.append(Parse(text, baseName));
        } catch (const ScreenXmlException& e) {
            // A file that does not read is left out of the listing, and named to who asks.
            if (unreadable)
                unreadable->append(UnreadableFile{path, QString::fromUtf8(e.what())});
        }
    }
    return true;
}

// The text without the characters an XML file cannot hold (control characters other than tab,
// line feed and carriage return, U+FFFE, U+FFFF and halves of surrogate pairs standing alone),
// so that the written file always reads again.
QString Holdable(const QString& text)
{
    QString kept;
    kept.reserve(text.size());
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            kept += c;
            kept += text.at(++i);
        } else if (!c.isSurrogate() && c.unicode() != 0xFFFE && c.unicode() != 0xFFFF
                   && (c.unicode() >= 0x20 || c == QLatin1Char('\t') || c == QLatin1Char('\n')
                       || c == QLatin1Char('\r'))) {
            kept += c;
        }
    }
    return kept;
}

QString ReadText(QXmlStreamReader& reader, const QString& failure)
{
    const QString text = reader.readElementText(QXmlStreamReader::ErrorOnUnexpectedElement);
    if (reader.hasError())
        throw ScreenXmlException(0, failure, QString());
    return text;
}

} // namespace

QString UserFolder()
{
    const QString data = platform::KnownFolders::Path(platform::KnownFolder::AppLocalData);
    if (data.isEmpty())
        return QString();
    return data + QStringLiteral("/Workspaces");
}

QString ShippedFolder() { return KespApplication::DataFolder(kWorkspaceTemplatesFolder, true); }

QList<WorkspaceInfo> List(QList<UnreadableFile>* unreadable)
{
    QList<WorkspaceInfo> listing;
    const QString shipped = ShippedFolder();
    const QString user = UserFolder();
    const bool opened = ListFolder(shipped, listing, unreadable)
        && (QDir(user) == QDir(shipped) || ListFolder(user, listing, unreadable));
    if (opened)
        return listing;
    if (unreadable)
        unreadable->clear();
    return {};
}

void Write(const WorkspaceInfo& info)
{
    const QString folder = UserFolder();
    if (folder.isEmpty())
        return;
    const QList<WorkspaceInfo> listing = List();
    for (const WorkspaceInfo& other : listing) {
        if (other.name.compare(info.name, Qt::CaseInsensitive) == 0)
            Remove(other);
    }
    if (!QDir().mkpath(folder))
        return;
    // Written aside and renamed into place, so a failed write never leaves half a file.
    QSaveFile file(FilePath(folder, info.id));
    if (!file.open(QIODevice::WriteOnly))
        return;
    file.write(Serialize(info).toUtf8());
    file.commit();
}

void Remove(const WorkspaceInfo& info)
{
    const QString folder = UserFolder();
    if (folder.isEmpty())
        return;
    QFile::remove(FilePath(folder, info.id));
}

QString Serialize(const WorkspaceInfo& info)
{
    QString text;
    QXmlStreamWriter writer(&text);
    writer.setAutoFormatting(true);
    writer.writeStartElement(QStringLiteral("Workspace"));
    writer.writeAttribute(QStringLiteral("Version"), QStringLiteral("0"));
    writer.writeAttribute(QStringLiteral("Type"), info.isDefault ? QStringLiteral("1") : QStringLiteral("0"));
    writer.writeTextElement(QStringLiteral("Name"), Holdable(info.name));
    writer.writeStartElement(QStringLiteral("Layout"));
    // The writer splits an end marker "]]>" of the text over two sections. A layout names its
    // panels only for the reader's sake, so a character left out of it changes nothing.
    writer.writeCDATA(Holdable(info.layout));
    writer.writeEndElement();
    writer.writeEndElement();
    return text;
}

WorkspaceInfo Parse(const QString& xmlText, const QString& baseName)
{
    WorkspaceInfo info;
    XmlUtilities::CheckDocument(xmlText, QStringLiteral("Failed to load workspace"));
    QXmlStreamReader reader(xmlText);
    while (!reader.atEnd() && !reader.hasError()) {
        if (reader.readNext() != QXmlStreamReader::StartElement)
            continue;
        const QStringRef name = reader.name();
        if (name == QLatin1String("Workspace")) {
            XmlUtilities::ReadVersion(reader, 0);
            if (XmlUtilities::ReadBool(reader, QStringLiteral("Type"))) {
                info.id = qvtl::QvID();
                info.isDefault = true;
            } else {
                try {
                    info.id = qvtl::QvID(baseName.toStdString().c_str());
                } catch (const std::exception&) {
                    throw ScreenXmlException(0, QStringLiteral("Invalid workspace filename"), QString());
                }
                info.isDefault = false;
            }
        } else if (name == QLatin1String("Name")) {
            const QString text = ReadText(reader, QStringLiteral("Failed to read workspace Name"));
            info.name = QCoreApplication::translate("Workspace", text.toUtf8().constData());
        } else if (name == QLatin1String("Layout")) {
            info.layout = ReadText(reader, QStringLiteral("Failed to read workspace Layout"));
        }
    }
    if (reader.hasError())
        throw ScreenXmlException(0, QStringLiteral("Failed to load workspace"), QString());
    return info;
}

} // namespace kesp::ui::common::Workspaces
