/*
 * Finds OpenFX bundles on disk, opens a bundle's shared object and asks each image effect plug-in
 * in it to describe itself. A search yields OfxBundleFile records; Load takes one, opens the
 * library, hands over the host and passes each plug-in record to Describe, which runs the actions
 * and copies the answers into plain structs. Loaded plug-ins and their descriptors stay in
 * m_loaded for as long as the bundle lives, while the descriptions are copies that may outlive it.
 */
#include "engines/zelk/ofx/OfxBundle.h"

#include "engines/zelk/ofx/OfxHostSuites.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <cstring>

namespace kesp::zelk::ofx {

namespace {

const QString kBundleSuffix = QStringLiteral(".ofx.bundle");
/// Sub-folders deeper than this below a search folder are not searched.
constexpr int kMaxSearchDepth = 8;

// ReplyDefault means that the plug-in did not handle the action and leaves the host its default,
// so it counts as success too.
bool Succeeded(OfxStatus status) { return status == kOfxStatOK || status == kOfxStatReplyDefault; }

// Walks the tree depth first. A folder with the bundle suffix is recorded and not entered. Find
// starts at depth 0, so a folder 8 levels down is still listed, but its plain sub-folders are not
// entered.
void FindIn(const QString& folder, int depth, std::vector<OfxBundleFile>& found, QStringList* problems)
{
    // Links are left out, so a link back to a parent cannot make the walk go round; a bundle that
    // is itself a link is passed over too.
    const QFileInfoList entries =
        QDir(folder).entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::NoSymLinks, QDir::Name);
    for (const QFileInfo& entry : entries) {
        if (!entry.fileName().endsWith(kBundleSuffix)) {
            if (depth < kMaxSearchDepth)
                FindIn(entry.absoluteFilePath(), depth + 1, found, problems);
            continue;
        }
        const OfxBundleFile file = OfxBundle::FileOf(entry.absoluteFilePath());
        if (file.binary.isEmpty() && problems)
            problems->append(QStringLiteral("%1: no shared object").arg(file.folder));
        found.push_back(file);
    }
}

// The range is read just for double and integer parameters; for other types it stays empty even if
// the plug-in set the properties.
std::vector<double> RangeOf(const OfxPropertySet& props, const char* name, const std::string& type)
{
    if (type != kOfxParamTypeDouble && type != kOfxParamTypeInteger)
        return {};
    return props.Numbers(name);
}

OfxParamDescription DescribeParam(const OfxParam& param)
{
    const OfxPropertySet& props = param.Properties();
    OfxParamDescription described;
    described.name = param.Name();
    described.type = param.Type();
    described.label = props.String(kOfxPropLabel);
    described.parent = props.String(kOfxParamPropParent);
    described.defaults = props.Numbers(kOfxParamPropDefault);
    described.minimum = RangeOf(props, kOfxParamPropMin, param.Type());
    described.maximum = RangeOf(props, kOfxParamPropMax, param.Type());
    described.animates = props.Int(kOfxParamPropAnimates) != 0;
    described.options = props.Strings(kOfxParamPropChoiceOption);
    return described;
}

} // namespace

// Numbers are compared exactly, with no tolerance, so whatever stores a description has to bring
// its doubles back unchanged.
bool OfxParamDescription::operator==(const OfxParamDescription& other) const
{
    return name == other.name && type == other.type && label == other.label && parent == other.parent
        && defaults == other.defaults && minimum == other.minimum && maximum == other.maximum
        && animates == other.animates && options == other.options;
}

// The order of clips and parameters counts: the same parameters defined in another order make two
// descriptions unequal.
bool OfxPluginDescription::operator==(const OfxPluginDescription& other) const
{
    return index == other.index && identifier == other.identifier && label == other.label && grouping == other.grouping
        && versionMajor == other.versionMajor && versionMinor == other.versionMinor && context == other.context
        && clips == other.clips && params == other.params;
}

QString OfxBundleFile::Name() const
{
    const QString name = QFileInfo(folder).fileName();
    return name.endsWith(kBundleSuffix) ? name.chopped(kBundleSuffix.size()) : name;
}

OfxBundle::~OfxBundle()
{
    // m_loaded holds just the plug-ins whose load action succeeded, so one that refused to load
    // gets no unload action.
    for (auto loaded = m_loaded.rbegin(); loaded != m_loaded.rend(); ++loaded) {
        loaded->descriptor.reset();
        if (loaded->plugin && loaded->plugin->mainEntry)
            loaded->plugin->mainEntry(kOfxActionUnload, nullptr, nullptr, nullptr);
    }
    m_loaded.clear();
    // The library is closed last: the mainEntry functions called above live in it.
    m_library.Close();
}

OfxBundleFile OfxBundle::FileOf(const QString& folder)
{
    OfxBundleFile file;
    // Set before Name() is called, since the shared object's name is derived from it:
    // "/opt/A.ofx.bundle" gives "/opt/A.ofx.bundle/Contents/Linux-x86-64/A.ofx".
    file.folder = QFileInfo(folder).absoluteFilePath();
    const QFileInfo binary(file.folder + QStringLiteral("/Contents/Linux-x86-64/") + file.Name()
                           + QStringLiteral(".ofx"));
    if (!binary.isFile())
        return file;
    file.binary = binary.absoluteFilePath();
    file.size = binary.size();
    file.modifiedMs = binary.lastModified().toMSecsSinceEpoch();
    return file;
}

QStringList OfxBundle::SearchFolders()
{
    QStringList folders = qEnvironmentVariable("OFX_PLUGIN_PATH").split(QLatin1Char(':'), Qt::SkipEmptyParts);
    folders.append(QStringLiteral("/usr/OFX/Plugins"));
    return folders;
}

std::vector<OfxBundleFile> OfxBundle::Find(const QStringList& folders, QStringList* problems)
{
    std::vector<OfxBundleFile> found;
    for (const QString& folder : folders)
        FindIn(folder, 0, found, problems);
    return found;
}

bool OfxBundle::IsUnder(const QString& path, const QStringList& folders)
{
    // Both sides are made absolute and freed of "." and ".." as text, so "/opt/ofx/../x" does not
    // count as lying in "/opt/ofx". Links are not resolved.
    const QString clean = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    for (const QString& folder : folders) {
        // The closing slash keeps "/opt/ofx2/A" from matching the folder "/opt/ofx". It also means
        // that a folder does not lie in itself.
        const QString root = QDir::cleanPath(QFileInfo(folder).absoluteFilePath()) + QLatin1Char('/');
        if (clean.startsWith(root))
            return true;
    }
    return false;
}

std::unique_ptr<OfxBundle> OfxBundle::Load(const OfxBundleFile& file, const std::string& applicationName,
                                           QStringList* problems)
{
    auto report = [&](const QString& text) {
        if (problems)
            problems->append(file.Name() + QStringLiteral(": ") + text);
    };
    // The bundle owns the library from the start, so the early returns below clean up through its
    // destructor, with no plug-in to unload yet.
    std::unique_ptr<OfxBundle> bundle(new OfxBundle());
    bundle->m_file = file;
    if (!bundle->m_library.Open(file.binary)) {
        report(bundle->m_library.ErrorText());
        return nullptr;
    }
    auto count = reinterpret_cast<OfxGetNumberOfPluginsFunction>(bundle->m_library.Symbol("OfxGetNumberOfPlugins"));
    auto get = reinterpret_cast<OfxGetPluginFunction>(bundle->m_library.Symbol("OfxGetPlugin"));
    if (!count || !get) {
        report(QStringLiteral("no OpenFX entry points"));
        return nullptr;
    }
    OfxHost* host = OfxHostSuites::Host(applicationName);
    bundle->m_host = host;
    // This entry point is optional, unlike the two above. It is called before the plug-ins are
    // counted, so the library knows its host by the time it is asked for them.
    if (auto setHost = reinterpret_cast<OfxSetHostFunction>(bundle->m_library.Symbol("OfxSetHost")))
        setHost(host);
    const int plugins = count();
    for (int i = 0; i < plugins; ++i) {
        OfxPlugin* plugin = get(i);
        QString problem;
        // A failing plug-in is reported and the loop goes on. The index is the library's own: if
        // plug-in 0 fails, the first description has index 1.
        if (!bundle->Describe(i, plugin, problem))
            report(problem);
    }
    return bundle;
}

// Takes the plug-in through host, load, describe and describe-in-context, in that order. Its
// description is added after the last step has succeeded, so m_descriptions can be shorter than
// m_loaded and positions in the two need not agree.
bool OfxBundle::Describe(int index, OfxPlugin* plugin, QString& problem)
{
    if (!plugin || !plugin->mainEntry || !plugin->pluginIdentifier) {
        problem = QStringLiteral("plug-in %1 has no record").arg(index);
        return false;
    }
    const QString id = QString::fromUtf8(plugin->pluginIdentifier);
    if (!plugin->pluginApi || std::strcmp(plugin->pluginApi, kOfxImageEffectPluginApi) != 0
        || plugin->apiVersion != kOfxImageEffectPluginApiVersion) {
        problem = QStringLiteral("%1: not the image effect API version 1").arg(id);
        return false;
    }
    // This has to precede the load action, in which plug-ins commonly fetch their suites from the
    // host.
    if (plugin->setHost)
        plugin->setHost(m_host);
    if (!Succeeded(plugin->mainEntry(kOfxActionLoad, nullptr, nullptr, nullptr))) {
        problem = QStringLiteral("%1: the load action failed").arg(id);
        return false;
    }
    Loaded loaded;
    loaded.plugin = plugin;
    loaded.descriptor = std::make_unique<OfxEffect>();
    OfxEffect& descriptor = *loaded.descriptor;
    // Recorded before describing, so that the destructor runs the unload action even when a later
    // step fails. The reference `descriptor` stays valid after the move, because the effect is on
    // the heap and just its owner changes.
    m_loaded.push_back(std::move(loaded));
    if (!Succeeded(plugin->mainEntry(kOfxActionDescribe, descriptor.Handle(), nullptr, nullptr))) {
        problem = QStringLiteral("%1: the describe action failed").arg(id);
        return false;
    }
    const std::vector<std::string> contexts = descriptor.Properties().Strings(kOfxImageEffectPropSupportedContexts);
    std::string context;
    // The filter context is tried first and the empty() test keeps the first match, so a plug-in
    // that names general before filter is still described as a filter.
    for (const char* served : {kOfxImageEffectContextFilter, kOfxImageEffectContextGeneral}) {
        if (context.empty() && std::find(contexts.begin(), contexts.end(), served) != contexts.end())
            context = served;
    }
    if (context.empty()) {
        problem = QStringLiteral("%1: neither the filter nor the general context").arg(id);
        return false;
    }
    descriptor.Properties().SetString(kOfxImageEffectPropContext, 0, context.c_str());
    // The arguments live on this function's stack, so their handle is good for this one action.
    OfxPropertySet inArgs;
    inArgs.DeclareString(kOfxImageEffectPropContext, {context});
    if (!Succeeded(
            plugin->mainEntry(kOfxImageEffectActionDescribeInContext, descriptor.Handle(), inArgs.Handle(), nullptr))) {
        problem = QStringLiteral("%1: the describe-in-context action failed").arg(id);
        return false;
    }
    // Checked this late because a plug-in defines the clips of a context during the action above.
    if (!descriptor.FindClip(kOfxImageEffectOutputClipName)) {
        problem = QStringLiteral("%1: no \"Output\" clip").arg(id);
        return false;
    }

    OfxPluginDescription described;
    described.index = index;
    described.identifier = plugin->pluginIdentifier;
    described.label = descriptor.Properties().String(kOfxPropLabel);
    if (described.label.empty())
        described.label = described.identifier;
    described.grouping = descriptor.Properties().String(kOfxImageEffectPluginPropGrouping);
    described.versionMajor = plugin->pluginVersionMajor;
    described.versionMinor = plugin->pluginVersionMinor;
    described.context = context;
    described.overlay = descriptor.Properties().Pointer(kOfxImageEffectPluginPropOverlayInteractV1) != nullptr;
    for (const auto& clip : descriptor.Clips())
        described.clips.push_back(clip->Name());
    for (const auto& param : descriptor.Params().Params())
        described.params.push_back(DescribeParam(*param));
    m_descriptions.push_back(std::move(described));
    return true;
}

// Searches m_loaded, not m_descriptions. The pointer is good while this bundle lives; if two
// plug-ins share an identifier, the one loaded first is returned.
OfxPlugin* OfxBundle::Entry(const std::string& identifier) const
{
    for (const Loaded& loaded : m_loaded)
        if (loaded.plugin && identifier == loaded.plugin->pluginIdentifier)
            return loaded.plugin;
    return nullptr;
}

// Searches as Entry does, so both give the same plug-in for one identifier. The bundle keeps
// ownership of the descriptor.
OfxEffect* OfxBundle::Descriptor(const std::string& identifier) const
{
    for (const Loaded& loaded : m_loaded)
        if (loaded.plugin && identifier == loaded.plugin->pluginIdentifier)
            return loaded.descriptor.get();
    return nullptr;
}

} // namespace kesp::zelk::ofx
