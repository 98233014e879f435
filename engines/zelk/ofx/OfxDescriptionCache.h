#pragma once

#include "engines/zelk/ofx/OfxBundle.h"

#include <QHash>
#include <QString>

#include <pugixml.hpp>

#include <memory>
#include <vector>

namespace kesp::ledra {
class XmlDocument;
}

namespace kesp::zelk::ofx {

/// What the cache holds of one bundle: the file as it was when described, whether describing it
/// crashed or failed (then it is not tried again until the file changes) and its plug-ins.
struct OfxCachedBundle {
    OfxBundleFile file;
    bool failed = false;
    /// Whether `current` is the same file (same folder, shared object, size and time).
    bool Matches(const OfxBundleFile& current) const;
    /// Its plug-ins. Those of an entry read from a file are read from the parsed file the first
    /// time they are asked for (a start that only checks the files reads none of them); that
    /// first call is not to be made from two threads at once.
    const std::vector<OfxPluginDescription>& Plugins() const;
    void SetPlugins(std::vector<OfxPluginDescription> plugins);

private:
    friend class OfxDescriptionCache;
    mutable std::vector<OfxPluginDescription> m_plugins;
    /// The parsed file and this bundle's element in it, while its plug-ins are unread.
    mutable std::shared_ptr<const ledra::XmlDocument> m_source;
    mutable pugi::xml_node m_element;
};

/// The description cache the sandbox writes and the editor reads, "descriptions.xml" in the
/// runtime's cache folder, written whole through a temporary file:
///
///     <OpenFXCache version="1">
///       <Bundle folder="/…/A.ofx.bundle" binary="/…/A.ofx" size="16384" modified="1700000000000"
///               state="described">                 (or "failed")
///         <Plugin index="0" identifier="org.a.Blur" label="Blur" grouping="Filters"
///                 versionMajor="1" versionMinor="0" context="OfxImageEffectContextFilter">
///           <Clip name="Source"/>
///           <Param name="radius" type="OfxParamTypeDouble" label="Radius" parent=""
///                  default="2" min="0" max="50" animates="1">   (numbers: blank-separated)
///             <Option text="…"/>                  (choice parameters)
///           </Param>
///         </Plugin>
///       </Bundle>
///     </OpenFXCache>
///
/// A file that is damaged, of another root or of a newer version reads as empty: every bundle
/// is then described again.
///
/// While the sandbox describes bundles it does not rewrite the file after each one: it appends
/// each bundle's `<Bundle>` element to "descriptions.pending" beside it (flushed), and writes the
/// file whole, then removes the pending entries, when it has gone through every bundle. A
/// sandbox that ended early leaves its entries there; the next reader of the folder takes them
/// over the file's (`ReadFolder`). Pending entries that cannot be read (a write cut short) are
/// left out: those bundles are described again.
class OfxDescriptionCache {
public:
    static constexpr int kVersion = 1;

    static QString FilePath(const QString& cacheFolder);
    /// The sandbox's journal beside it: "begin <folder>" before a bundle is loaded, "end
    /// <folder>" after, each line flushed, so that a crash names the bundle that caused it.
    static QString JournalPath(const QString& cacheFolder);
    /// The entries appended since the file was last written whole.
    static QString PendingPath(const QString& cacheFolder);
    /// Appends `bundle`'s entry to the pending entries at `pendingPath`, flushed.
    static bool AppendPending(const QString& pendingPath, const OfxCachedBundle& bundle);
    /// The bundle folder of the last "begin" line without its "end"; empty when there is none.
    static QString OpenJournalEntry(const QString& journalPath);

    /// False (the cache empty, `error` set) when the file is missing, damaged or newer.
    bool Read(const QString& path, QString* error = nullptr);
    /// The cache of `cacheFolder`: its file, then the pending entries over it. False (`error`
    /// set) when the file cannot be read and no pending entry can either.
    bool ReadFolder(const QString& cacheFolder, QString* error = nullptr);
    bool Write(const QString& path) const;

    const std::vector<OfxCachedBundle>& Bundles() const { return m_bundles; }
    const OfxCachedBundle* Find(const QString& folder) const;
    /// Adds or replaces the entry of `bundle.file.folder`.
    void Put(OfxCachedBundle bundle);
    /// Keeps only the bundles whose folder is in `folders`.
    void KeepOnly(const std::vector<OfxBundleFile>& present);

private:
    /// Adds the entries of the `<Bundle>` elements under `parent`; false when it holds none.
    bool ReadBundles(const std::shared_ptr<const ledra::XmlDocument>& document, const pugi::xml_node& parent);
    void Reindex();

    std::vector<OfxCachedBundle> m_bundles;
    /// The position of each bundle folder's entry in `m_bundles`.
    QHash<QString, std::size_t> m_index;
};

} // namespace kesp::zelk::ofx
