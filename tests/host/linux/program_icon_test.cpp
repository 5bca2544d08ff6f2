// The program's icon: the committed pictures (host/icon/, drawn by tools/program_icon) agree
// with one another, and the Linux host's window carries them. The tray is checked where a
// notification area can be made (host_linux_services_test), the window as the window manager
// sees it on the real program (tray_hangup_e2e_x11_test), and the Windows programs' resources
// under Wine (host_win32_icon_resource_test).
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <QIcon>
#include <QImage>
#include <QImageReader>
#include <QPixmap>
#include <atomic>
#include <map>
#include <vector>

#include "host/linux/linux_host_window.h"
#include "host/linux/program_icon.h"

// Every PNG the toolkit decodes starts with libpng's read structure: the test binary defines
// that function and exports it (CMakeLists.txt), so the toolkit's PNG reader calls it here.
static std::atomic<int> g_pngReads{0};

extern "C" void* png_create_read_struct(const char* version, void* error, void* onError, void* onWarning) {
  using Create = void* (*)(const char*, void*, void*, void*);
  static const auto libpng = reinterpret_cast<Create>(dlvsym(RTLD_NEXT, "png_create_read_struct", "PNG16_0"));
  if (!libpng) return nullptr;
  ++g_pngReads;
  return libpng(version, error, onError, onWarning);
}

namespace halvo::host::test {
namespace {

QImage committed(int size) {
  return QImage(QStringLiteral(HALVO_PROGRAM_ICON_DIR "/halvo_desk_%1.png").arg(size))
      .convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

// Pixels as drawn (premultiplied, so a transparent pixel is one whatever colour it was stored with).
bool samePixels(const QImage& a, const QImage& b) {
  return a.convertToFormat(QImage::Format_ARGB32_Premultiplied) ==
         b.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

// The Windows icon group holds one picture for each size the system asks for (16 to 32 for the
// title bar and the tray at 100 to 200 %, 40 for the installer's window, 48 and up for the
// shell and the task switcher), each the committed picture of that size.
TEST(ProgramIcon, TheIconFileHoldsTheCommittedPictureAtEverySize) {
  QImageReader reader(QStringLiteral(HALVO_PROGRAM_ICON_DIR "/halvo_desk.ico"), "ico");
  ASSERT_TRUE(reader.canRead()) << reader.errorString().toStdString();
  std::map<int, QImage> pictures;
  for (int i = 0; i < reader.imageCount(); ++i) {
    ASSERT_TRUE(reader.jumpToImage(i));
    const QImage image = reader.read();
    ASSERT_FALSE(image.isNull()) << "picture " << i << ": " << reader.errorString().toStdString();
    EXPECT_EQ(image.width(), image.height());
    EXPECT_EQ(image.depth(), 32);
    EXPECT_TRUE(pictures.emplace(image.width(), image).second) << "two pictures of " << image.width();
  }
  std::vector<int> sizes;
  for (const auto& [size, image] : pictures) sizes.push_back(size);
  EXPECT_EQ(sizes, (std::vector<int>{16, 20, 24, 32, 40, 48, 64, 128, 256}));
  for (const auto& [size, image] : pictures) {
    SCOPED_TRACE(size);
    ASSERT_FALSE(committed(size).isNull());
    EXPECT_TRUE(samePixels(image, committed(size)));
  }
}

// The host's window has the program's icon at each size it holds: the picture of that size,
// not a neighbour scaled, and no stand-in drawing.
TEST(ProgramIcon, TheHostsWindowCarriesTheCommittedPictures) {
  LinuxHostWindow window;
  const QIcon icon = window.windowIcon();
  ASSERT_FALSE(icon.isNull());
  for (int size : kProgramIconSizes) {
    SCOPED_TRACE(size);
    const QImage shown = icon.pixmap(QSize(size, size), 1.0).toImage();
    EXPECT_EQ(shown.size(), QSize(size, size));
    EXPECT_TRUE(samePixels(shown, committed(size)));
  }
}

// The icon is made on the main thread before the window's first frame: it decodes no picture
// (it decoded its seven PNGs), and a window made after it takes the same pixels.
TEST(ProgramIcon, IsMadeWithoutDecodingAPicture) {
  ASSERT_FALSE(committed(16).isNull());
  ASSERT_GT(g_pngReads.load(), 0) << "the toolkit's PNG reads are not counted here";
  const int before = g_pngReads.load();
  const QIcon icon = programIcon();
  LinuxHostWindow window;
  for (int size : kProgramIconSizes) {
    EXPECT_FALSE(icon.pixmap(QSize(size, size), 1.0).isNull());
    EXPECT_FALSE(window.windowIcon().pixmap(QSize(size, size), 1.0).isNull());
  }
  EXPECT_EQ(g_pngReads.load() - before, 0);
}

}  // namespace
}  // namespace halvo::host::test
