#include "engines/zelk/ofx/OfxDescriptionCache.h"

#include "engines/ledra/xml/XmlDocument.h"

#include <QFile>
#include <QStringList>

#include <algorithm>

namespace kesp::zelk::ofx {

namespace {

QString Numbers(const std::vector<double>& values)
{
    QStringList texts;
    for (double value : values)
        texts.append(QString::number(value, 'g', 17));
    return texts.join(QLatin1Char(' '));
}

std::vector<double> ReadNumbers(const QString& text)
{
    std::vector<double> values;
    for (const QString& part : text.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        bool ok = false;
        const double value = part.toDouble(&ok);
        if (ok)
            values.push_back(value);
    }
    return values;
}

QString Text(const std::string& text) { return QString::fromStdString(text); }
std::string Std(const QString& text) { return text.toStdString(); }

void WritePlugin(ledra::XmlNode node, const OfxPluginDescription& plugin)
{
    node.SetAttribute(QStringLiteral("index"), QString::number(plugin.index));
    node.SetAttribute(QStringLiteral("identifier"), Text(plugin.identifier));
    node.SetAttribute(QStringLiteral("label"), Text(plugin.label));
    node.SetAttribute(QStringLiteral("grouping"), Text(plugin.grouping));
    node.SetAttribute(QStringLiteral("versionMajor"), QString::number(plugin.versionMajor));
    node.SetAttribute(QStringLiteral("versionMinor"), QString::number(plugin.versionMinor));
    node.SetAttribute(QStringLiteral("context"), Text(plugin.context));
    for (const std::string& clip : plugin.clips)
        node.AppendElementNode(QStringLiteral("Clip")).SetAttribute(QStringLiteral("name"), Text(clip));
    for (const OfxParamDescription& param : plugin.params) {
        ledra::XmlNode p = node.AppendElementNode(QStringLiteral("Param"));
        p.SetAttribute(QStringLiteral("name"), Text(param.name));
        p.SetAttribute(QStringLiteral("type"), Text(param.type));
        p.SetAttribute(QStringLiteral("label"), Text(param.label));
        p.SetAttribute(QStringLiteral("parent"), Text(param.parent));
        p.SetAttribute(QStringLiteral("default"), Numbers(param.defaults));
        p.SetAttribute(QStringLiteral("min"), Numbers(param.minimum));
        p.SetAttribute(QStringLiteral("max"), Numbers(param.maximum));
        p.SetAttribute(QStringLiteral("animates"), param.animates ? QStringLiteral("1") : QStringLiteral("0"));
        for (const std::string& option : param.options)
            p.AppendElementNode(QStringLiteral("Option")).SetAttribute(QStringLiteral("text"), Text(option));
    }
}

OfxPluginDescription ReadPlugin(const ledra::XmlNode& node)
{
    OfxPluginDescription plugin;
    plugin.index = node.Attribute(QStringLiteral("index")).toInt();
    plugin.identifier = Std(node.Attribute(QStringLiteral("identifier")));
    plugin.label = Std(node.Attribute(QStringLiteral("label")));
    plugin.grouping = Std(node.Attribute(QStringLiteral("grouping")));
    plugin.versionMajor = node.Attribute(QStringLiteral("versionMajor")).toUInt();
    plugin.versionMinor = node.Attribute(QStringLiteral("versionMinor")).toUInt();
    plugin.context = Std(node.Attribute(QStringLiteral("context")));
    for (ledra::XmlNode child = node.FirstChildNode(); !child.IsNull(); child = child.NextSiblingNode()) {
        if (child.Name() == QLatin1String("Clip")) {
            plugin.clips.push_back(Std(child.Attribute(QStringLiteral("name"))));
        } else if (child.Name() == QLatin1String("Param")) {
            OfxParamDescription param;
            param.name = Std(child.Attribute(QStringLiteral("name")));
            param.type = Std(child.Attribute(QStringLiteral("type")));
            param.label = Std(child.Attribute(QStringLiteral("label")));
            param.parent = Std(child.Attribute(QStringLiteral("parent")));
            param.defaults = ReadNumbers(child.Attribute(QStringLiteral("default")));
            param.minimum = ReadNumbers(child.Attribute(QStringLiteral("min")));
            param.maximum = ReadNumbers(child.Attribute(QStringLiteral("max")));
            param.animates = child.Attribute(QStringLiteral("animates")) == QLatin1String("1");
            for (ledra::XmlNode option = child.ChildNode("Option"); !option.IsNull();
                 option = option.NextSiblingNode(QStringLiteral("Option")))
                param.options.push_back(Std(option.Attribute(QStringLiteral("text"))));
            plugin.params.push_back(std::move(param));
        }
    }
    return plugin;
}

} // namespace

bool OfxCachedBundle::Matches(const OfxBundleFile& current) const
{
    return file.folder == current.folder && file.binary == current.binary && file.size == current.size
        && file.modifiedMs == current.modifiedMs;
}

QString OfxDescriptionCache::FilePath(const QString& cacheFolder)
{
    return cacheFolder + QStringLiteral("/descriptions.xml");
}

QString OfxDescriptionCache::JournalPath(const QString& cacheFolder)
{
    return cacheFolder + QStringLiteral("/journal.txt");
}

QString OfxDescriptionCache::OpenJournalEntry(const QString& journalPath)
{
    QFile file(journalPath);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    QString open;
    while (!file.atEnd()) {
        const QString line = QString::fromUtf8(file.readLine()).trimmed();
        if (line.startsWith(QLatin1String("begin ")))
            open = line.mid(6);
        else if (line.startsWith(QLatin1String("end ")) && line.mid(4) == open)
            open.clear();
    }
    return open;
}

bool OfxDescriptionCache::Read(const QString& path, QString* error)
{
    m_bundles.clear();
    ledra::XmlDocument document;
    if (document.ReadFile(path) != ledra::XmlDocument::ReadOk) {
        if (error)
            *error = document.ErrorText();
        return false;
    }
    const ledra::XmlNode root = document.RootElementNode();
    if (root.Name() != QLatin1String("OpenFXCache")
        || root.Attribute(QStringLiteral("version")) != QString::number(kVersion)) {
        if (error)
            *error = QStringLiteral("not a description cache of version %1").arg(kVersion);
        return false;
    }
    for (ledra::XmlNode node = root.ChildNode("Bundle"); !node.IsNull();
         node = node.NextSiblingNode(QStringLiteral("Bundle"))) {
        OfxCachedBundle bundle;
        bundle.file.folder = node.Attribute(QStringLiteral("folder"));
        bundle.file.binary = node.Attribute(QStringLiteral("binary"));
        bundle.file.size = node.Attribute(QStringLiteral("size")).toLongLong();
        bundle.file.modifiedMs = node.Attribute(QStringLiteral("modified")).toLongLong();
        bundle.failed = node.Attribute(QStringLiteral("state")) != QLatin1String("described");
        for (ledra::XmlNode plugin = node.ChildNode("Plugin"); !plugin.IsNull();
             plugin = plugin.NextSiblingNode(QStringLiteral("Plugin")))
            bundle.plugins.push_back(ReadPlugin(plugin));
        if (!bundle.file.folder.isEmpty())
            Put(std::move(bundle));
    }
    return true;
}

bool OfxDescriptionCache::Write(const QString& path) const
{
    ledra::XmlDocument document;
    document.AppendXmlDeclaration();
    ledra::XmlNode root = document.AppendRootElementNode(QStringLiteral("OpenFXCache"));
    root.SetAttribute(QStringLiteral("version"), QString::number(kVersion));
    for (const OfxCachedBundle& bundle : m_bundles) {
        ledra::XmlNode node = root.AppendElementNode(QStringLiteral("Bundle"));
        node.SetAttribute(QStringLiteral("folder"), bundle.file.folder);
        node.SetAttribute(QStringLiteral("binary"), bundle.file.binary);
        node.SetAttribute(QStringLiteral("size"), QString::number(bundle.file.size));
        node.SetAttribute(QStringLiteral("modified"), QString::number(bundle.file.modifiedMs));
        node.SetAttribute(QStringLiteral("state"),
                          bundle.failed ? QStringLiteral("failed") : QStringLiteral("described"));
        for (const OfxPluginDescription& plugin : bundle.plugins)
            WritePlugin(node.AppendElementNode(QStringLiteral("Plugin")), plugin);
    }
    return document.WriteFile(path) == ledra::XmlDocument::WriteOk;
}

const OfxCachedBundle* OfxDescriptionCache::Find(const QString& folder) const
{
    for (const OfxCachedBundle& bundle : m_bundles)
        if (bundle.file.folder == folder)
            return &bundle;
    return nullptr;
}

void OfxDescriptionCache::Put(OfxCachedBundle bundle)
{
    for (OfxCachedBundle& each : m_bundles) {
        if (each.file.folder == bundle.file.folder) {
            each = std::move(bundle);
            return;
        }
    }
    m_bundles.push_back(std::move(bundle));
}

void OfxDescriptionCache::KeepOnly(const std::vector<OfxBundleFile>& present)
{
    m_bundles.erase(std::remove_if(m_bundles.begin(), m_bundles.end(),
                                   [&](const OfxCachedBundle& bundle) {
                                       return std::none_of(present.begin(), present.end(),
                                                           [&](const OfxBundleFile& file) {
                                                               return file.folder == bundle.file.folder;
                                                           });
                                   }),
                    m_bundles.end());
}

} // namespace kesp::zelk::ofx
