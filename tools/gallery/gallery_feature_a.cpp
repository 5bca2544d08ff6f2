// The community and activity pages of the first family: the capture sheet in its states.
#include <QDir>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

#include "design/paper_field.h"
#include "features/feature/capture/capture_sheet.h"
#include "gallery_views.h"

namespace halvo::gallery {

using namespace halvo::feature;

namespace {

QString u(const char* t) { return QString::fromUtf8(t); }

const QSize kWindow(760, 640);

// A small made-up screenshot for the sheet's thumbnail.
QString samplePicture() {
  static QTemporaryDir dir;
  const QString path = QDir(dir.path()).filePath(QStringLiteral("cap_sample.png"));
  if (!QFile::exists(path)) {
    QImage img(320, 200, QImage::Format_RGB32);
    img.fill(QColor(0xF4, 0xF1, 0xEA));
    QPainter p(&img);
    p.fillRect(0, 0, 320, 28, QColor(0x45, 0xB5, 0xA3));
    p.fillRect(20, 50, 200, 12, QColor(0xC9, 0xA0, 0x63));
    p.fillRect(20, 76, 260, 10, QColor(0xBB, 0xBB, 0xBB));
    p.fillRect(20, 96, 240, 10, QColor(0xBB, 0xBB, 0xBB));
    p.end();
    img.save(path, "PNG");
  }
  return path;
}

Entry sheetEntry(const char* name, std::function<void(ScreenCaptureSheetState*)> setUp) {
  return Entry{QString::fromUtf8(name), kWindow,
               [] { return new ScreenCaptureSheet(samplePicture(), [] {}); },
               [setUp](QWidget* view) {
                 auto* sheet = static_cast<ScreenCaptureSheet*>(view);
                 ScreenCaptureSheetState* s = sheet->state();
                 s->recognizing = false;
                 s->failMsg.clear();
                 setUp(s);
                 sheet->refresh();
               }};
}

}  // namespace

QList<Entry> entriesFeatureA() {
  QList<Entry> list;
  list << sheetEntry("capture_sheet-recognizing", [](ScreenCaptureSheetState* s) {
    s->recognizing = true;
    s->progress = 71;
  });
  list << sheetEntry("capture_sheet-ready", [](ScreenCaptureSheetState* s) {
    s->titleCtrl->setText(u("下午的周会"));
    s->textCtrl->setText(u("下午和团队对齐了下季度的计划，把最难的一步拆成了三小步，心里踏实多了。"));
    s->tags = u("工作,会议,计划");
  });
  list << sheetEntry("capture_sheet-failed", [](ScreenCaptureSheetState* s) {
    s->failMsg = u("服务器这会儿有点忙（503），改两句自己写吧");
  });
  list << sheetEntry("capture_sheet-saving", [](ScreenCaptureSheetState* s) {
    s->textCtrl->setText(u("今天读完了那本书的最后一章。"));
    s->saving = true;
  });
  return list;
}

}  // namespace halvo::gallery
