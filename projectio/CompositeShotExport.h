#pragma once

#include "engines/ledra/text/FontCache.h"

#include <QString>

#include <memory>
#include <set>
#include <vector>

namespace kesp::ledra {
class AbstractAsset;
class CompositionAsset;
class Project;
} // namespace kesp::ledra

namespace kesp::ui::common::ProjectIO {

/// Writes a composite-shot file (layout: see CompositeShotImport.h) holding the composition and
/// the assets its layers use; nested compositions are written, not what they use. The asset
/// paths are relative or absolute as the preference says. False when nothing was written.
bool WriteCompositeShot(int edition, const QString& path, const std::shared_ptr<ledra::Project>& project,
                        const std::shared_ptr<ledra::CompositionAsset>& composition);

/// Writes a composite-shot package into `folder` (P):
///
///   P/<last component of P>   the composite-shot file, its assets pointing into Media/
///   P/Media/                  a copy of every existing file the assets name (nested too)
///   P/Fonts/                  the font files of the text layers
///
/// A file whose name is taken in Media/ by a different file is copied under a free name
/// ("name (2).ext"). True when the package file was written.
bool ExportCompositeShotPackage(int edition, const QString& folder, const std::shared_ptr<ledra::Project>& project,
                                const std::shared_ptr<ledra::CompositionAsset>& composition, ledra::FontCache& fonts);

/// The assets (each once, nested compositions' contents before the composition) and the fonts
/// of the text layers of a composition.
void CollectPackageContents(const std::shared_ptr<ledra::Project>& project,
                            const std::shared_ptr<ledra::CompositionAsset>& composition, const ledra::FontCache& fonts,
                            std::vector<std::shared_ptr<ledra::AbstractAsset>>& assets,
                            std::set<ledra::FontCache::Font>& fontSet);

/// Writes the file of an installed font family to `target`, replacing it. False when the family
/// has no installed file.
bool ExtractFontFile(const QString& familyName, const QString& target);

} // namespace kesp::ui::common::ProjectIO
