#pragma once

#include "engines/zelk/ofx/OfxApi.h"
#include "engines/zelk/ofx/OfxObjects.h"
#include "platform/SharedLibrary.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <string>
#include <vector>

namespace kesp::zelk::ofx {

/// What describing a parameter told of it.
struct OfxParamDescription {
    std::string name;
    std::string type;
    std::string label;
    std::string parent;
    std::vector<double> defaults;
    /// Empty when the parameter has no range.
    std::vector<double> minimum, maximum;
    bool animates = false;
    std::vector<std::string> options;
    bool operator==(const OfxParamDescription& other) const;
};

/// What describing a plug-in told of it; `index` is its place in the bundle.
struct OfxPluginDescription {
    int index = 0;
    std::string identifier;
    std::string label;
    /// The browser's category.
    std::string grouping;
    unsigned int versionMajor = 0, versionMinor = 0;
    /// "OfxImageEffectContextFilter" or "OfxImageEffectContextGeneral".
    std::string context;
    std::vector<std::string> clips;
    std::vector<OfxParamDescription> params;
    /// Whether it describes an overlay interact: it draws its own controls on the canvas. Known
    /// only where the bundle is loaded (not kept in the description cache, not compared).
    bool overlay = false;
    bool operator==(const OfxPluginDescription& other) const;
};

/// A bundle on disk: the folder "<Name>.ofx.bundle" and its shared object
/// "Contents/Linux-x86-64/<Name>.ofx", with the object's size and modification time.
struct OfxBundleFile {
    QString folder;
    /// Empty when the bundle has no shared object.
    QString binary;
    qint64 size = 0;
    qint64 modifiedMs = 0;
    /// The bundle's name without ".ofx.bundle".
    QString Name() const;
};

/// One loaded bundle. Loading runs, for each plug-in of the image effect API version 1, its
/// host hand-over, its load action, its describe action and its describe-in-context action
/// (the filter context when it supports it, else the general one); the rest are skipped with a
/// reason. Going, it runs the unload action of every plug-in it loaded, the last loaded first,
/// then unloads the shared object.
class OfxBundle {
public:
    ~OfxBundle();

    /// The search folders: those of $OFX_PLUGIN_PATH (':'-separated, empty parts left out), then
    /// "/usr/OFX/Plugins".
    static QStringList SearchFolders();
    /// The bundles under `folders` (and their sub-folders, not inside bundles), in folder then
    /// name order; a bundle without its shared object comes with an empty `binary` and is named
    /// in `problems`.
    static std::vector<OfxBundleFile> Find(const QStringList& folders, QStringList* problems = nullptr);
    /// The bundle in `folder` as it is on disk now (`binary` empty without its shared object).
    static OfxBundleFile FileOf(const QString& folder);
    /// Whether `path` lies in one of `folders`.
    static bool IsUnder(const QString& path, const QStringList& folders);

    /// Loads and describes the bundle; null when the shared object or its entry points are
    /// missing (`problems` says why). A bundle whose plug-ins all fail loads with no plug-ins.
    static std::unique_ptr<OfxBundle> Load(const OfxBundleFile& file, const std::string& applicationName,
                                           QStringList* problems);

    const OfxBundleFile& File() const { return m_file; }
    const std::vector<OfxPluginDescription>& Plugins() const { return m_descriptions; }
    /// The plug-in's record, for running its actions; null for an unknown identifier.
    OfxPlugin* Entry(const std::string& identifier) const;
    /// The plug-in's descriptor (describe-in-context done); null for an unknown identifier.
    OfxEffect* Descriptor(const std::string& identifier) const;

private:
    struct Loaded {
        OfxPlugin* plugin = nullptr;
        std::unique_ptr<OfxEffect> descriptor;
    };
    OfxBundle() = default;
    /// False (with the reason in `problem`) when the plug-in is skipped.
    bool Describe(int index, OfxPlugin* plugin, QString& problem);

    OfxBundleFile m_file;
    OfxHost* m_host = nullptr;
    platform::SharedLibrary m_library;
    std::vector<Loaded> m_loaded;
    std::vector<OfxPluginDescription> m_descriptions;
};

} // namespace kesp::zelk::ofx
