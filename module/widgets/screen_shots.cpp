#include "widgets/screen_shots.h"

#include <QDir>
#include <QFileInfo>
#include <QImageReader>

#include "core/platform/local_folders.h"

namespace halvo::diary {

QStringList imageSuffixes() {
  return {QStringLiteral("jpg"), QStringLiteral("jpeg"), QStringLiteral("png"),
          QStringLiteral("bmp"), QStringLiteral("webp"), QStringLiteral("gif"),
          QStringLiteral("tif"), QStringLiteral("tiff"), QStringLiteral("apng")};
}

QString imageFilter() {
  QStringList globs;
  for (const QString& s : imageSuffixes()) globs << QStringLiteral("*.") + s;
  return QString::fromUtf8("图片 (") + globs.join(QLatin1Char(' ')) + QLatin1Char(')');
}

bool isImageFile(const QString& path) {
  const QFileInfo info(path);
  if (!info.isFile() || !imageSuffixes().contains(info.suffix().toLower())) return false;
  QImageReader reader(path);
  return reader.canRead();
}

QString capturesFolder() { return QDir(localProductFolder()).filePath(QStringLiteral("captures")); }

bool isSystemCapture(const QString& path, const QString& folder) {
  const QString file = QFileInfo(path).canonicalFilePath();
  const QString root = QFileInfo(folder).canonicalFilePath();
  if (file.isEmpty() || root.isEmpty() || !QFileInfo(file).isFile()) return false;
  const QString prefix = root.endsWith(QLatin1Char('/')) ? root : root + QLatin1Char('/');
#ifdef Q_OS_WIN
  return file.startsWith(prefix, Qt::CaseInsensitive);
#else
  return file.startsWith(prefix);
#endif
}

QImage thumbnailOf(const QString& path, const QSize& size) {
  QImageReader reader(path);
  reader.setAllocationLimit(kThumbnailAllocationMb);
  reader.setAutoTransform(true);
  const QSize full = reader.size();
  if (full.isValid() && !full.isEmpty())
    reader.setScaledSize(full.scaled(size, Qt::KeepAspectRatioByExpanding));
  QImage img = reader.read();
  if (img.isNull()) return img;
  const QSize s = img.size();
  return img.copy((s.width() - size.width()) / 2, (s.height() - size.height()) / 2, size.width(),
                  size.height());
}

}  // namespace halvo::diary
