/*
 * Keeps plug-in descriptions in XML so that bundles need not be loaded to know what they hold. The
 * entries lie in m_bundles, and m_index maps a bundle folder to its position, so a change to the
 * vector has to keep the two in step. Reading is lazy: an entry from a file shares the parsed
 * document and turns its elements into structs on the first Plugins() call. A cache folder is read
 * in two layers, the whole file and then the pending entries, with Put letting the later entry
 * win.
 */
#include "engines/zelk/ofx/OfxDescriptionCache.h"

#include "engines/ledra/xml/XmlDocument.h"

#include <QFile>
#include <QSet>
#include <QStringList>

#include <algorithm>
#include <charconv>
#include <cstring>

namespace kesp::zelk::ofx {

namespace {

// Seventeen significant digits bring a finite double back unchanged, which the exact comparison of
// descriptions relies on: 0.1 is written as "0.10000000000000001". An empty list gives an empty
// text, which ReadNumbers turns back into an empty list, so a missing range survives the round
// trip.
QString Numbers(const std::vector<double>& values)
{
    QStringList texts;
    for (double value : values)
        texts.append(QString::number(value, 'g', 17));
    return texts.join(QLatin1Char(' '));
}

QString Text(const std::string& text) { return QString::fromStdString(text); }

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

void WriteBundle(ledra::XmlNode node, const OfxCachedBundle& bundle)
{
    node.SetAttribute(QStringLiteral("folder"), bundle.file.folder);
    node.SetAttribute(QStringLiteral("binary"), bundle.file.binary);
    node.SetAttribute(QStringLiteral("size"), QString::number(bundle.file.size));
    node.SetAttribute(QStringLiteral("modified"), QString::number(bundle.file.modifiedMs));
    node.SetAttribute(QStringLiteral("state"), bundle.failed ? QStringLiteral("failed") : QStringLiteral("described"));
    // Plugins() parses an entry that is still unread, so writing the cache reads its entries in
    // full.
    for (const OfxPluginDescription& plugin : bundle.Plugins())
        WritePlugin(node.AppendElementNode(QStringLiteral("Plugin")), plugin);
}

// Reading works on the parsed tree's nodes directly: a cache of many bundles is read at every
// start.

/// The blank-separated numbers of `text`; a part that is not wholly a number is left out.
std::vector<double> ReadNumbers(const char* text)
{
    std::vector<double> values;
    const char* p = text;
    const char* const end = text + std::strlen(text);
    while (p < end) {
        while (p < end && *p == ' ')
            ++p;
        const char* partEnd = p;
        while (partEnd < end && *partEnd != ' ')
            ++partEnd;
        // Nothing but blanks was left, so there is no further part.
        if (partEnd == p)
            break;
        double value = 0;
        // A part counts if all of it was consumed: in "0 2,5 50" the middle one stops at the
        // comma, so the result is {0, 50}. from_chars does not depend on the locale.
        const auto [next, problem] = std::from_chars(p, partEnd, value);
        if (problem == std::errc() && next == partEnd)
            values.push_back(value);
        p = partEnd;
    }
    return values;
}

// A missing attribute is no error: pugixml gives 0 or an empty string for it, so a sparse element
// yields a description with such values.
OfxPluginDescription ReadPlugin(const pugi::xml_node& node)
{
    OfxPluginDescription plugin;
    plugin.index = node.attribute("index").as_int();
    plugin.identifier = node.attribute("identifier").as_string();
    plugin.label = node.attribute("label").as_string();
    plugin.grouping = node.attribute("grouping").as_string();
    plugin.versionMajor = node.attribute("versionMajor").as_uint();
    plugin.versionMinor = node.attribute("versionMinor").as_uint();
    plugin.context = node.attribute("context").as_string();
    // Clips and parameters keep the order of their elements, which the comparison of descriptions
    // depends on. Elements of other names are passed over.
    for (const pugi::xml_node& child : node.children()) {
        if (std::strcmp(child.name(), "Clip") == 0) {
            plugin.clips.push_back(child.attribute("name").as_string());
        } else if (std::strcmp(child.name(), "Param") == 0) {
            OfxParamDescription param;
            param.name = child.attribute("name").as_string();
            param.type = child.attribute("type").as_string();
            param.label = child.attribute("label").as_string();
            param.parent = child.attribute("parent").as_string();
            param.defaults = ReadNumbers(child.attribute("default").as_string());
            param.minimum = ReadNumbers(child.attribute("min").as_string());
            param.maximum = ReadNumbers(child.attribute("max").as_string());
            param.animates = std::strcmp(child.attribute("animates").as_string(), "1") == 0;
            for (const pugi::xml_node& option : child.children("Option"))
                param.options.push_back(option.attribute("text").as_string());
            plugin.params.push_back(std::move(param));
        }
    }
    return plugin;
}

} // namespace

// Compares what was found on disk without reading the shared object's contents. A bundle without
// one has an empty path, size 0 and time 0, and matches for as long as that stays so.
bool OfxCachedBundle::Matches(const OfxBundleFile& current) const
{
    return file.folder == current.folder && file.binary == current.binary && file.size == current.size
        && file.modifiedMs == current.modifiedMs;
}

const std::vector<OfxPluginDescription>& OfxCachedBundle::Plugins() const
{
    // A set m_source marks the entry as unread; its m_plugins is still empty then, so the loop can
    // append. The element points into the document, so both are dropped together, and the document
    // is freed when the last entry sharing it lets go.
    if (m_source) {
        for (const pugi::xml_node& plugin : m_element.children("Plugin"))
            m_plugins.push_back(ReadPlugin(plugin));
        m_source.reset();
        m_element = pugi::xml_node();
    }
    return m_plugins;
}

void OfxCachedBundle::SetPlugins(std::vector<OfxPluginDescription> plugins)
{
    m_plugins = std::move(plugins);
    // If the source were kept, the next Plugins() call would append the file's plug-ins to these.
    m_source.reset();
    m_element = pugi::xml_node();
}

QString OfxDescriptionCache::FilePath(const QString& cacheFolder)
{
    return cacheFolder + QStringLiteral("/descriptions.xml");
}

QString OfxDescriptionCache::JournalPath(const QString& cacheFolder)
{
    return cacheFolder + QStringLiteral("/journal.txt");
}

QString OfxDescriptionCache::PendingPath(const QString& cacheFolder)
{
    return cacheFolder + QStringLiteral("/descriptions.pending");
}

QString OfxDescriptionCache::OpenJournalEntry(const QString& journalPath)
{
    QFile file(journalPath);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    // Holds the last folder begun and not yet ended: "begin /p/A", "end /p/A", "begin /p/B" leaves
    // "/p/B". An "end" for another folder changes nothing. The 6 and 4 below are the lengths of
    // "begin " and "end ".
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
    // Cleared before anything can fail, so that a failed read leaves no entries of an earlier one.
    m_bundles.clear();
    m_index.clear();
    auto document = std::make_shared<ledra::XmlDocument>();
    // The sandbox writes the file after running the plug-ins' own code, which may have left
    // anything in it: it is read with every check any file from outside gets.
    if (document->ReadFile(path) != ledra::XmlDocument::ReadOk) {
        if (error)
            *error = document->ErrorText();
        return false;
    }
    const ledra::XmlNode root = document->RootElementNode();
    // The version has to be equal, so an older file is refused just as a newer one is.
    if (root.Name() != QLatin1String("OpenFXCache")
        || root.Attribute(QStringLiteral("version")) != QString::number(kVersion)) {
        if (error)
            *error = QStringLiteral("not a description cache of version %1").arg(kVersion);
        return false;
    }
    // The result is not used: a file without bundles is a valid, empty cache.
    ReadBundles(document, root.PugiNode());
    return true;
}

bool OfxDescriptionCache::ReadFolder(const QString& cacheFolder, QString* error)
{
    // Not the final answer: pending entries can make up for a missing or damaged file. The result
    // is then true although `error` may have been filled, so callers have to go by the return
    // value.
    const bool read = Read(FilePath(cacheFolder), error);
    QFile pending(PendingPath(cacheFolder));
    if (!pending.open(QIODevice::ReadOnly))
        return read;
    // The appended elements under one root of their own.
    auto document = std::make_shared<ledra::XmlDocument>();
    if (!document->Read(QByteArrayLiteral("<Pending>") + pending.readAll() + QByteArrayLiteral("</Pending>")))
        return read;
    // ReadBundles stands first so that it runs even when `read` is true; the other way round, the
    // || would skip the pending entries.
    return ReadBundles(document, document->RootElementNode().PugiNode()) || read;
}

bool OfxDescriptionCache::ReadBundles(const std::shared_ptr<const ledra::XmlDocument>& document,
                                      const pugi::xml_node& parent)
{
    bool any = false;
    for (const pugi::xml_node& node : parent.children("Bundle")) {
        OfxCachedBundle bundle;
        bundle.file.folder = QString::fromUtf8(node.attribute("folder").as_string());
        // The folder is the key of the index, so an element without one cannot be stored.
        if (bundle.file.folder.isEmpty())
            continue;
        bundle.file.binary = QString::fromUtf8(node.attribute("binary").as_string());
        bundle.file.size = node.attribute("size").as_llong();
        bundle.file.modifiedMs = node.attribute("modified").as_llong();
        // A state other than "described", a missing one included, counts as failed.
        bundle.failed = std::strcmp(node.attribute("state").as_string(), "described") != 0;
        // Sharing the document keeps the element valid after the caller's own pointer is gone. The
        // plug-ins stay unread here.
        bundle.m_source = document;
        bundle.m_element = node;
        // If a folder occurs twice, the later element wins, which in an appended file is the newer
        // one.
        Put(std::move(bundle));
        any = true;
    }
    return any;
}

bool OfxDescriptionCache::Write(const QString& path) const
{
    ledra::XmlDocument document;
    document.AppendXmlDeclaration();
    ledra::XmlNode root = document.AppendRootElementNode(QStringLiteral("OpenFXCache"));
    root.SetAttribute(QStringLiteral("version"), QString::number(kVersion));
    for (const OfxCachedBundle& bundle : m_bundles)
        WriteBundle(root.AppendElementNode(QStringLiteral("Bundle")), bundle);
    return document.WriteFile(path) == ledra::XmlDocument::WriteOk;
}

bool OfxDescriptionCache::AppendPending(const QString& pendingPath, const OfxCachedBundle& bundle)
{
    // No XML declaration is added, unlike in Write: the text is read back inside another root
    // element, where a declaration is not allowed.
    ledra::XmlDocument document;
    WriteBundle(document.AppendRootElementNode(QStringLiteral("Bundle")), bundle);
    QFile file(pendingPath);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append))
        return false;
    const QByteArray text = document.ToByteArray() + '\n';
    // A short write counts as a failure. The flush hands the bytes to the system, so that they
    // outlast a crash of this process.
    const bool written = file.write(text) == text.size() && file.flush();
    return written;
}

const OfxCachedBundle* OfxDescriptionCache::Find(const QString& folder) const
{
    const auto at = m_index.constFind(folder);
    // The pointer leads into m_bundles, so it holds until the next Put, KeepOnly or Read.
    return at == m_index.constEnd() ? nullptr : &m_bundles[*at];
}

void OfxDescriptionCache::Put(OfxCachedBundle bundle)
{
    const auto at = m_index.constFind(bundle.file.folder);
    if (at != m_index.constEnd()) {
        // Replaced in place, so the positions in the index stay right.
        m_bundles[*at] = std::move(bundle);
        return;
    }
    // The index comes first: size() is the position the entry is about to take, and the folder has
    // to be read before the entry is moved away.
    m_index.insert(bundle.file.folder, m_bundles.size());
    m_bundles.push_back(std::move(bundle));
}

void OfxDescriptionCache::KeepOnly(const std::vector<OfxBundleFile>& present)
{
    QSet<QString> folders;
    for (const OfxBundleFile& file : present)
        folders.insert(file.folder);
    m_bundles.erase(
        std::remove_if(m_bundles.begin(), m_bundles.end(),
                       [&](const OfxCachedBundle& bundle) { return !folders.contains(bundle.file.folder); }),
        m_bundles.end());
    // Erasing moves later entries down: with A, B, C at 0, 1, 2 and B gone, C lies at 1 while the
    // index still says 2.
    Reindex();
}

void OfxDescriptionCache::Reindex()
{
    m_index.clear();
    for (std::size_t i = 0; i < m_bundles.size(); ++i)
        m_index.insert(m_bundles[i].file.folder, i);
}

} // namespace kesp::zelk::ofx
