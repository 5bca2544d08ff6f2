// Pictures for the screen diary: which files count as images, which were captured by the host
// (and may be removed once their entry is saved), and small thumbnails read with a bound on
// memory.
#pragma once

#include <QImage>
#include <QSize>
#include <QString>
#include <QStringList>

namespace halvo::diary {

// The types the picker offers and the page accepts.
QStringList imageSuffixes();
// The open-file dialog's filter for those types.
QString imageFilter();
// A file of an accepted type whose content reads as an image.
bool isImageFile(const QString& path);
// The host's captures folder: "captures" under the product's local folder.
QString capturesFolder();
// True only for an existing file whose canonical path lies inside the canonical `folder`
// (links and ".." resolved), so that nothing else is ever removed as a capture.
bool isSystemCapture(const QString& path, const QString& folder = capturesFolder());
// A thumbnail of `size` cropped to fill; null when the file cannot be read. Reads at most
// kThumbnailAllocationMb of image memory, scaled while decoding.
QImage thumbnailOf(const QString& path, const QSize& size);
inline constexpr int kThumbnailAllocationMb = 64;

}  // namespace halvo::diary
