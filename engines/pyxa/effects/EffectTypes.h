#pragma once

#include "engines/pyxa/core/LayerPickerEntry.h"
#include "engines/pyxa/core/PropertySets.h"

#include "engines/ledra/effects/Abstract3DEffect.h"

#include <unordered_map>

namespace kesp::pyxa {

/// The 3D effect kinds of the particle library as the data model knows them.
class EffectTypes {
public:
    /// Registers the maker of every kind with the data model, so that `Abstract3DEffect::Create`,
    /// `CreateFromXml` and `Copy` give this library's classes. Safe to call more than once; the
    /// engine calls it at start-up, before any project is read, and the `Create` functions of the
    /// effect classes call it too.
    static void Register();
    /// Whether the identifier names a kind of this library.
    static bool IsEffectType(const qvtl::QvID& typeID);
    /// A new effect of a kind of this library at its defaults; std::invalid_argument
    /// "Unknown 3D effect type" for any other identifier.
    static ledra::Abstract3DEffectPtr Create(const qvtl::QvID& typeID, const std::wstring& name);

    /// Clears the layer pickers of an effect of this library (and of its particle objects) that
    /// name a layer outside `valid`; an empty set checks nothing, another kind is left alone.
    static void ClearInvalidLayerPickerValues(ledra::Abstract3DEffect& effect, const LayerIDSet& valid);
    /// Clears the pickers of an effect of this library that take no "3D Unrolled" layer where
    /// they name one of `unrolled`; returns how many.
    static int ClearInvalid3DUnrolledLayerPickerValues(const ledra::Abstract3DEffect& effect,
                                                       const LayerIDSet& unrolled);
    /// Appends the layer pickers of an effect of this library by the selector (`LayerPickerSelector`).
    static void LayerPickerPropertyNames(const ledra::Abstract3DEffect& effect, int selector,
                                         std::vector<LayerPickerEntry>& list);
    /// Points every layer picker `LayerPickerPropertyNames` lists at the layer `map` gives for
    /// its pick; a pick the map does not hold is left alone.
    static void RemapLayerPickers(const ledra::Abstract3DEffect& effect,
                                  const std::unordered_map<qvtl::QvID, qvtl::QvID>& map);
};

} // namespace kesp::pyxa
