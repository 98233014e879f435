#pragma once

#include <QString>
#include <QStringList>

#include <memory>

namespace kesp::ledra {
class BinFolder;
class ImageAsset;
class MediaAsset;
} // namespace kesp::ledra

namespace kesp::ui::media {

class MediaModel;

/// The bin's shared filing operations. Each creates an asset, files it at the end of `folder`
/// (null: the bin's root) through one "Insert Asset" command and returns it; inside an open
/// transaction the insertion joins it.
namespace MediaCommon {

/// A video or audio file. `mode` 0 loads it in the background afterwards; 1 prepares a file
/// that was just written at once.
std::shared_ptr<ledra::MediaAsset> CreateMediaAsset(const std::shared_ptr<MediaModel>& model,
                                                    const std::shared_ptr<ledra::BinFolder>& folder,
                                                    const QString& path, int mode);
/// A still image; its size is read from the file's header.
std::shared_ptr<ledra::ImageAsset> CreateImageAsset(const std::shared_ptr<MediaModel>& model,
                                                    const std::shared_ptr<ledra::BinFolder>& folder,
                                                    const QString& path);
/// An image sequence from `first` to `last`; an empty `last` lets the sequence run over the files
/// of `first`'s range that are on disk.
std::shared_ptr<ledra::MediaAsset> CreateImageSequenceAsset(const std::shared_ptr<MediaModel>& model,
                                                            const std::shared_ptr<ledra::BinFolder>& folder,
                                                            const QString& first, const QString& last);

/// Whether a file can become an asset: an image whose header an image reader accepts, or media
/// in which the media library finds a video or audio stream. Reads headers only.
bool CanImport(const QString& path, const QStringList& imageFormats);

} // namespace MediaCommon

} // namespace kesp::ui::media
