#pragma once

namespace kesp::ledra {

/// Bits of the option passed to the `Copy` and `TakeCopyOf` operations of projects,
/// assets and bin folders. 0 makes an independent duplicate with fresh identifiers.
enum CopyOption : unsigned {
    CopyOption_None = 0,
    /// Media assets share the source's open readers instead of starting offline.
    CopyOption_ShareMediaReaders = 1,
    /// Every object keeps its identifier (a copy of the same project, not a duplicate).
    CopyOption_KeepIdentifiers = 2,
    /// A project copy takes the source's metadata.
    CopyOption_Metadata = 4,
    /// A project copy takes the source's bin folders.
    CopyOption_BinFolders = 8,
    /// Interface state (expanded folders, zoom and splitter positions) is copied too.
    CopyOption_ViewState = 16,
    /// The render thread's copy of the live project (31).
    CopyOption_RenderCopy = 31,
};

} // namespace kesp::ledra
