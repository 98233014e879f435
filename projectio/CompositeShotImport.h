#pragma once

#include "qvtl/QvID.h"

#include <QString>

#include <list>
#include <memory>
#include <unordered_map>
#include <vector>

namespace kesp::ledra {
class AbstractAsset;
class CompositionAsset;
class Model3DGroup;
class XmlDocument;
class XmlNode;
} // namespace kesp::ledra

namespace kesp::ui::common {

class KespDocument;

/// Bringing composite shots into the open project, from a composite-shot file or from another
/// project file. Everything brought in gets fresh identifiers, and the references inside the
/// imported XML are rewritten to them, so nothing collides with what the project holds. The
/// open project is not changed: the caller adds the results.
///
/// A composite-shot file:
///
///   <?xml version="1.0" encoding="UTF-8"?>
///   <KespCompositeShot Version="1" AppEdition="5000" AppVersion="5.0.2.0">
///     <Assets> one element per asset the composition uses </Assets>      (when there are any)
///     <CompositionAsset> ... <Layers> ... </Layers> ... </CompositionAsset>
///   </KespCompositeShot>
///
/// Accepted on reading only: an <AssetRefs> element of asset references
///   <Media> <ID/> <Filename/> </Media>
///   <ImageSequence> <ID/> <Filename/> <LastFilename/> </ImageSequence>
///   <Solid> <ID/> <Name/> <Width/> <Height/> <Color R G B A/> </Solid>
/// and, among the layers, placeholders that stand for ordinary layers: <AssetRefLayer> holds the
/// children of an <AssetLayer> whose <AssetID/> names a reference, <TextRefLayer> those of a
/// <TextLayer>.
namespace ProjectIO {

/// One composite shot listed from another project file.
struct CompositeShotData {
    qvtl::QvID id = qvtl::QvID::Null();
    QString name;
    int width = 0;
    int height = 0;
    bool selected = true;
};

} // namespace ProjectIO

/// One composite shot of a source file, as the import dialog lists it.
using CompositeShotData = ProjectIO::CompositeShotData;

namespace ProjectIO {

/// Old identifier to new.
using IDMap = std::unordered_map<qvtl::QvID, qvtl::QvID>;

/// Reads a composite-shot file. On success `composition` is the new composition and `assets` the
/// new assets it needs; on failure both are empty and `errorText` tells why. `warningText` names
/// missing plug-ins.
bool ImportCompositeShot(const QString& path, const std::shared_ptr<KespDocument>& document,
                         std::shared_ptr<ledra::CompositionAsset>& composition,
                         std::vector<std::shared_ptr<ledra::AbstractAsset>>& assets, QString& errorText,
                         QString& warningText);
/// Reads the chosen composite shots of another project file and every asset they use; on success
/// `assets` holds them all, compositions included.
bool LoadProject(const QString& path, const std::shared_ptr<KespDocument>& document,
                 const std::list<qvtl::QvID>& compositionIds,
                 std::vector<std::shared_ptr<ledra::AbstractAsset>>& assets, QString& errorText, QString& warningText);
/// The importable (not hidden) composite shots of a project file, read fast with a stream
/// reader. `malformed` is set, with no text, when the file is no well-formed XML; the caller then
/// lists with `ListCompositeShots`.
///
/// A listing that lists shots keeps the tree it read, and the next `LoadProject` of the same file
/// takes it instead of reading the file again, while the file's size and times are unchanged.
bool ReadProjectAssets(const QString& path, std::vector<CompositeShotData>& list, QString& errorText, bool& malformed);
/// Frees the tree the last listing kept (when the shots it listed will not be imported).
void ForgetListedProject();
/// The same listing through the document reader.
bool ListCompositeShots(const QString& path, std::vector<CompositeShotData>& list, QString& errorText);

// The steps, open for tests.

/// Reads one asset element (its paths resolved against the folder of `path`) and returns its
/// copy under a new identifier, or null when an element of that identifier was read before.
std::shared_ptr<ledra::AbstractAsset> ReadAsset(const QString& path, ledra::XmlDocument& fileDocument,
                                                ledra::XmlNode element, const std::shared_ptr<KespDocument>& document,
                                                IDMap& idMap);
/// Rewrites the asset and group references inside a "CompositionAsset" element.
void RemapCompositionIDs(const IDMap& idMap, ledra::XmlDocument& document, ledra::XmlNode element);
void RemapTransformNode(const IDMap& idMap, ledra::XmlDocument& document, ledra::XmlNode node);
/// Replaces the required child `name` of `parent` by one holding the new identifier (appended as
/// the last child) when its identifier is in the map; leaves it otherwise.
void RemapIDElement(const IDMap& idMap, const QString& name, ledra::XmlDocument& document, ledra::XmlNode parent);
void MapCopiedAsset(IDMap& idMap, const ledra::AbstractAsset& asset, const ledra::AbstractAsset& duplicate);
void MapGroupIDs(IDMap& idMap, const ledra::Model3DGroup& group, const ledra::Model3DGroup& duplicate);

} // namespace ProjectIO
} // namespace kesp::ui::common
