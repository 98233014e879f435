#pragma once

#include "engines/ledra/assets/AssetInstanceList.h"
#include "engines/ledra/assets/AssetType.h"
#include "engines/ledra/assets/SharedData.h"
#include "engines/ledra/xml/XmlDocument.h"
#include "engines/ledra/xml/XmlNode.h"

#include "qvtl/QvID.h"

#include <memory>
#include <string>

namespace kesp::ledra {

class AbstractEffect3DEngine;
class AbstractMediaBackend;
class AbstractPluginManager;

/// The creation option of the readers: 1 when a whole project is opened, 0 when single
/// objects are read (import, paste). Media assets read with option 1 and a backend open
/// their readers at once.
enum CreationOption : int { CreationOption_Detached = 0, CreationOption_OpenProject = 1 };

/// The base of every asset of a project's bin. An asset travels as a shared pointer to
/// this class; operations narrow it by `Type()`.
///
/// Every asset element holds, before its own children:
///   <ID/> <Name/> <ParentFolderID/> <IsHidden/>
/// `ParentFolderID` is the null identifier for the top of the bin and the all-ones
/// identifier for an asset that the bin does not show.
class AbstractAsset {
public:
    virtual ~AbstractAsset();

    virtual AssetType Type() const = 0;
    /// The element name the asset is written under ("MediaAsset", "ImageAsset", ...).
    virtual QString ElementName() const = 0;

    const qvtl::QvID& ID() const { return m_id; }
    const std::wstring& Name() const { return m_common->name; }
    void SetName(const std::wstring& name) { m_common.Mutable().name = name; }
    const qvtl::QvID& ParentFolderID() const { return m_common->parentFolderId; }
    void SetParentFolderID(const qvtl::QvID& id);
    /// A hidden asset is used by the project but not shown in its bin.
    bool IsHidden() const { return m_common->hidden; }
    void SetHidden(bool hidden);

    virtual int Width() const { return 0; }
    virtual int Height() const { return 0; }
    virtual double PixelAspectRatioValue() const { return 1.0; }
    virtual bool HasVideo() const { return false; }
    virtual bool HasAudio() const { return false; }
    /// True when the asset's file cannot be used now (missing, unreadable, not opened).
    virtual bool IsOffline() const { return false; }
    /// Closes what the asset holds open of its file until `Wake`; kinds without open files do nothing.
    virtual void Sleep() { }
    virtual void Wake() { }

    AssetInstanceList& Instances() { return m_instances; }
    const AssetInstanceList& Instances() const { return m_instances; }

    /// Appends the asset's element to `parent` and returns it.
    XmlNode Serialize(XmlDocument& document, XmlNode parent) const;
    /// An asset of the kind the element's name gives. Throws `XmlParseException` code 4
    /// for an element that names no asset kind, 5/7 for missing or bad parts.
    static std::shared_ptr<AbstractAsset> CreateFromXml(const XmlNode& element,
                                                        const std::shared_ptr<AbstractMediaBackend>& media,
                                                        const std::shared_ptr<AbstractPluginManager>& plugins,
                                                        const std::shared_ptr<AbstractEffect3DEngine>& effects,
                                                        int creationOption);
    /// True when `name` is the element name of an asset kind.
    static bool IsAssetElementName(const QString& name);

    /// An independent asset of the same kind and content. With option 0 it has an
    /// identifier of its own; `CopyOption_KeepIdentifiers` keeps every identifier.
    /// The copy has no instances.
    virtual std::shared_ptr<AbstractAsset> Copy(const std::shared_ptr<AbstractMediaBackend>& media,
                                                unsigned options) const = 0;
    /// True when this asset is a copy of `source` made with `options` and neither has
    /// changed since, so the copy can stand for a new one. Copies share their values until
    /// one of them changes, which makes the test cheap.
    bool IsUnchangedCopyOf(const AbstractAsset& source, unsigned options) const;

protected:
    AbstractAsset();
    AbstractAsset(const AbstractAsset& source, unsigned options);
    AbstractAsset& operator=(const AbstractAsset&) = delete;

    /// Gives a newly created asset its identifier.
    void AssignNewID() { m_id = qvtl::QvID::Generate(); }

    /// Whether the kind's own values are still shared with `source` (same kind assured).
    virtual bool SharesContentWith(const AbstractAsset& source, unsigned options) const = 0;
    virtual void WriteContent(XmlNode& element) const = 0;
    virtual void ReadContent(const XmlNode& element, const std::shared_ptr<AbstractMediaBackend>& media,
                             const std::shared_ptr<AbstractPluginManager>& plugins,
                             const std::shared_ptr<AbstractEffect3DEngine>& effects, int creationOption) = 0;

private:
    void ReadCommon(const XmlNode& element);

    struct Common {
        std::wstring name;
        qvtl::QvID parentFolderId = qvtl::QvID::Null();
        bool hidden = false;
    };

    qvtl::QvID m_id = qvtl::QvID::Null();
    SharedData<Common> m_common;
    AssetInstanceList m_instances;
};

} // namespace kesp::ledra
