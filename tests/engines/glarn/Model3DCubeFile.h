#pragma once

#include "engines/ledra/assets/Model3DAsset.h"
#include "engines/ledra/assets/Model3DMaterial.h"
#include "engines/ledra/layers/Model3DLayer.h"
#include "engines/ledra/model3d/Model3DAssetInstance.h"

#include <QByteArray>
#include <QFile>
#include <QString>

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

namespace zdtest {

/// Writes a glTF cube of half size `h` centred on its origin with two materials: "Front" (the
/// face at z = +h, which a default camera sees) and "Rest" (the other five faces), each one
/// mesh. The front face's diagonal runs from (-h, -h) to (h, h), the back face's from (h, -h)
/// to (-h, h). Colours are straight RGBA. With `frontNode` the front face is a mesh of its own
/// in a child node "Front" of the root node "Cube".
inline bool WriteCubeFile(const QString& path, float h, const std::array<float, 4>& front,
                          const std::array<float, 4>& rest, bool frontNode = false)
{
    std::vector<float> positions = {// front (z = +h)
                                    -h, -h, h, h, -h, h, h, h, h, -h, h, h,
                                    // back (z = -h)
                                    -h, -h, -h, h, -h, -h, h, h, -h, -h, h, -h,
                                    // left
                                    -h, -h, -h, -h, -h, h, -h, h, h, -h, h, -h,
                                    // right
                                    h, -h, -h, h, h, -h, h, h, h, h, -h, h,
                                    // bottom
                                    -h, -h, -h, h, -h, -h, h, -h, h, -h, -h, h,
                                    // top
                                    -h, h, -h, -h, h, h, h, h, h, h, h, -h};
    std::vector<std::uint16_t> indices = {0, 1, 2, 0, 2, 3};
    // The rest: back (0, 1, 3), (1, 2, 3), then each side as (0, 1, 2), (0, 2, 3).
    const std::uint16_t back[6] = {0, 1, 3, 1, 2, 3};
    for (std::uint16_t i : back)
        indices.push_back(i);
    for (std::uint16_t face = 1; face < 5; ++face) {
        for (std::uint16_t i : {0, 1, 2, 0, 2, 3})
            indices.push_back(static_cast<std::uint16_t>(face * 4 + i));
    }
    QByteArray bytes(reinterpret_cast<const char*>(positions.data()), int(positions.size() * sizeof(float)));
    const int indexOffset = bytes.size();
    bytes.append(reinterpret_cast<const char*>(indices.data()), int(indices.size() * sizeof(std::uint16_t)));
    while (bytes.size() % 4)
        bytes.append('\0');
    const auto colour = [](const std::array<float, 4>& c) {
        return QString("[%1, %2, %3, %4]").arg(c[0]).arg(c[1]).arg(c[2]).arg(c[3]);
    };
    const QString hs = QString::number(h);
    const QString json =
        QString(R"({
  "asset": {"version": "2.0"},
  "scene": 0,
  "scenes": [{"nodes": [0]}],
  "nodes": %8,
  "materials": [
    {"name": "Front", "pbrMetallicRoughness": {"baseColorFactor": %1, "metallicFactor": 0}},
    {"name": "Rest", "pbrMetallicRoughness": {"baseColorFactor": %2, "metallicFactor": 0}}
  ],
  "meshes": %9,
  "buffers": [{"byteLength": %3, "uri": "data:application/octet-stream;base64,%4"}],
  "bufferViews": [
    {"buffer": 0, "byteOffset": 0, "byteLength": 48, "target": 34962},
    {"buffer": 0, "byteOffset": 48, "byteLength": 240, "target": 34962},
    {"buffer": 0, "byteOffset": %5, "byteLength": 12, "target": 34963},
    {"buffer": 0, "byteOffset": %6, "byteLength": 60, "target": 34963}
  ],
  "accessors": [
    {"bufferView": 0, "componentType": 5126, "count": 4, "type": "VEC3", "min": [-%7, -%7, -%7], "max": [%7, %7, -%7]},
    {"bufferView": 1, "componentType": 5126, "count": 20, "type": "VEC3", "min": [-%7, -%7, -%7], "max": [%7, %7, %7]},
    {"bufferView": 2, "componentType": 5123, "count": 6, "type": "SCALAR"},
    {"bufferView": 3, "componentType": 5123, "count": 30, "type": "SCALAR"}
  ]
})")
            .arg(colour(front), colour(rest))
            .arg(bytes.size())
            .arg(QString::fromLatin1(bytes.toBase64()))
            .arg(indexOffset)
            .arg(indexOffset + 12)
            .arg(hs)
            .arg(frontNode ? R"([{"name": "Cube", "mesh": 1, "children": [1]}, {"name": "Front", "mesh": 0}])"
                           : R"([{"name": "Cube", "mesh": 0}])")
            .arg(frontNode ? R"([{"primitives": [{"attributes": {"POSITION": 0}, "indices": 2, "material": 0}]},
    {"primitives": [{"attributes": {"POSITION": 1}, "indices": 3, "material": 1}]}])"
                           : R"([{"primitives": [
    {"attributes": {"POSITION": 0}, "indices": 2, "material": 0},
    {"attributes": {"POSITION": 1}, "indices": 3, "material": 1}]}])");
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    return file.write(json.toUtf8()) > 0;
}

/// A model asset of the cube file with the two materials the file names, in the file's order,
/// coloured as an import of the file colours them (`front` and `rest`, straight RGBA).
inline std::shared_ptr<kesp::ledra::Model3DAsset> CubeAsset(const QString& path,
                                                            const std::array<float, 4>& front = {1, 0, 0, 1},
                                                            const std::array<float, 4>& rest = {0, 0, 1, 1})
{
    auto asset = kesp::ledra::Model3DAsset::Create(path.toStdWString());
    for (const auto& [name, c] : {std::pair{L"Front", front}, std::pair{L"Rest", rest}}) {
        auto material = kesp::ledra::Model3DMaterial::Create(name);
        material->SetDiffuseColor(kesp::ledra::KespColor(c[0], c[1], c[2], c[3], false));
        asset->AppendMaterial(material);
    }
    return asset;
}

/// A 3D model layer of 320 x 240 with one instance of `asset` and an override per material.
inline std::shared_ptr<kesp::ledra::Model3DLayer> CubeLayer(const std::shared_ptr<kesp::ledra::Model3DAsset>& asset)
{
    auto layer = kesp::ledra::Model3DLayer::Create(L"Cube", 320, 240, 0, 100);
    layer->SetDimension(kesp::ledra::LayerDimensions_3DUnrolled);
    auto instance = kesp::ledra::Model3DAssetInstance::Create(*asset);
    instance->UpdateOverrideMaterialsList(*asset);
    instance->SetParentLayerID(layer->ID());
    layer->Model3DAssetInstances().PushBack(instance);
    return layer;
}

} // namespace zdtest
