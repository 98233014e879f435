#pragma once

#include "engines/ledra/assets/AbstractAsset.h"
#include "engines/ledra/assets/Model3DGroup.h"
#include "engines/ledra/assets/Model3DImportOptions.h"
#include "engines/ledra/assets/Model3DMaterial.h"

#include <array>
#include <cstdint>
#include <vector>

namespace kesp::ledra {

class Model3DGeometry;

/// A 3D model file with its materials and group tree.
///
///   <Model3DAsset> common parts, <Filename/>, <Materials> <Material/>... </Materials>
///   (required), <RootGroup> <Model3DGroup/> </RootGroup>, [<ImportOptions/>]
class Model3DAsset : public AbstractAsset {
public:
    /// The record of a model at `path` with nothing read: no materials, no groups, no geometry
    /// of its own (the renderer reads the file when it first draws it).
    static std::shared_ptr<Model3DAsset> Create(const std::wstring& path);
    /// Reads the model at `path` under `options` on the calling thread: its materials, its group
    /// tree (the file's top-level nodes under "Root", each with an individual transform), its box
    /// and its geometry. Throws `std::runtime_error` with the reason for a file that cannot be
    /// read or holds no triangles.
    static std::shared_ptr<Model3DAsset> Create(const std::wstring& path, const Model3DImportOptions& options);

    AssetType Type() const override { return AssetType_Model3D; }
    QString ElementName() const override;

    const std::wstring& Filename() const { return m_filename; }
    void SetFilename(const std::wstring& path);
    const std::vector<std::shared_ptr<Model3DMaterial>>& Materials() const { return m_materials; }
    void AppendMaterial(const std::shared_ptr<Model3DMaterial>& material);
    const std::shared_ptr<Model3DGroup>& RootGroup() const { return m_rootGroup; }
    bool HasVideo() const override { return true; }
    /// The options the geometry is brought in with; copies get their own.
    const Model3DImportOptions& SessionOptions() const { return *m_sessionOptions; }
    Model3DImportOptions& SessionOptions() { return *m_sessionOptions; }

    /// The geometry batches the renderer draws the model in: one per material.
    std::uint64_t GeometryBatches() const { return static_cast<std::uint64_t>(m_materials.size()); }
    /// Brings the geometry in line with the import options now in force: from now on the
    /// geometry follows them, and a renderer that drops its copy of the model loads it again
    /// under them. Runs on the GUI thread; the one costly step of an import-option change.
    void PostProcessGeometryBatches();
    /// The import options the geometry follows: those the asset was read or made with, until
    /// the next `PostProcessGeometryBatches`. Not saved; a copy keeps its source's.
    const Model3DImportOptions& GeometryOptions() const { return m_geometryOptions; }
    /// The geometry read under `GeometryOptions`, shared read-only with the renderer and the
    /// picking; null for an asset made without reading its file.
    const std::shared_ptr<const Model3DGeometry>& Geometry() const { return m_geometry; }
    /// The box of the geometry: centre x, y, z, then size x, y, z; all 0 without geometry.
    std::array<float, 6> BoundingBox() const;

    /// The groups and the materials the settings dialog has selected, in selection order; the
    /// preview outlines their meshes. Not saved.
    std::vector<qvtl::QvID>& SelectedGroupIDList() { return m_selectedGroups; }
    const std::vector<qvtl::QvID>& SelectedGroupIDList() const { return m_selectedGroups; }
    std::vector<qvtl::QvID>& SelectedMaterialIDList() { return m_selectedMaterials; }
    const std::vector<qvtl::QvID>& SelectedMaterialIDList() const { return m_selectedMaterials; }

    /// Option 0 gives the copy and every group of its tree fresh identifiers; materials
    /// keep theirs (they are named within the model).
    std::shared_ptr<AbstractAsset> Copy(const std::shared_ptr<AbstractMediaBackend>& media,
                                        unsigned options) const override;

protected:
    bool SharesContentWith(const AbstractAsset& source, unsigned options) const override;
    void WriteContent(XmlNode& element) const override;
    void ReadContent(const XmlNode& element, const std::shared_ptr<AbstractMediaBackend>& media,
                     const std::shared_ptr<AbstractPluginManager>& plugins,
                     const std::shared_ptr<AbstractEffect3DEngine>& effects, int creationOption) override;

private:
    friend class AbstractAsset;
    Model3DAsset();
    Model3DAsset(const Model3DAsset& source, unsigned options);

    std::wstring m_filename;
    std::vector<std::shared_ptr<Model3DMaterial>> m_materials;
    std::shared_ptr<Model3DGroup> m_rootGroup;
    Model3DImportOptionsPtr m_sessionOptions = Model3DImportOptions::Create();
    /// `Model3DChangeCounter` when this asset was made as a copy; 0 for an original (a copy
    /// made before any change counts as changed, which only costs a new copy).
    std::uint64_t m_copiedAtChange = 0;
    Model3DImportOptions m_geometryOptions;
    std::shared_ptr<const Model3DGeometry> m_geometry;
    std::vector<qvtl::QvID> m_selectedGroups;
    std::vector<qvtl::QvID> m_selectedMaterials;
};

} // namespace kesp::ledra
