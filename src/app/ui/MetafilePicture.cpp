#include "app/ui/MetafilePicture.h"

#include <QPainter>

#include <algorithm>
#include <vector>

#ifdef KOV_HAVE_LIBWMF
#include <QSvgRenderer>

#include <libwmf/api.h>
#include <libwmf/svg.h>
#endif

namespace kov {

#ifdef KOV_HAVE_LIBWMF

namespace {

// The largest picture made: a start-up picture fills at most a screen, and
// a damaged header must not ask for gigabytes.
constexpr unsigned MaxPictureSide = 4096;

// The metafile library's session: everything it allocated goes with it.
struct TWmfSession {
  wmfAPI* Api = nullptr;
  ~TWmfSession() {
    if (Api) wmf_api_destroy(Api);
  }
};

// The metafile as SVG text, with its size in pixels; empty when it cannot
// be read.
QByteArray MetafileSvg(const QByteArray& bytes, unsigned& width, unsigned& height) {
  // The picture's description, which the SVG names; it outlives the session.
  char description[] = "";
  TWmfSession s;
  wmfAPI_Options options{};
  options.function = wmf_svg_function;
  // Its messages are no user's concern: a picture it cannot read is
  // reported by the caller.
  const unsigned long flags = WMF_OPT_FUNCTION | WMF_OPT_IGNORE_NONFATAL | WMF_OPT_NO_ERROR | WMF_OPT_NO_DEBUG;
  if (wmf_api_create(&s.Api, flags, &options) != wmf_E_None || !s.Api) return {};
  std::vector<unsigned char> data(bytes.begin(), bytes.end());
  wmfD_Rect box{};
  if (wmf_mem_open(s.Api, data.data(), static_cast<long>(data.size())) != wmf_E_None) return {};
  if (wmf_scan(s.Api, 0, &box) != wmf_E_None) return {};
  if (wmf_display_size(s.Api, &width, &height, 96, 96) != wmf_E_None || width == 0 || height == 0 ||
      width > MaxPictureSide || height > MaxPictureSide)
    return {};
  wmf_svg_t* svg = WMF_SVG_GetData(s.Api);
  svg->out = wmf_stream_create(s.Api, nullptr);
  if (!svg->out) return {};
  svg->Description = description;
  svg->bbox = box;
  svg->width = width;
  svg->height = height;
  const bool played = wmf_play(s.Api, 0, &box) == wmf_E_None;
  char* text = nullptr;
  unsigned long length = 0;
  wmf_stream_destroy(s.Api, svg->out, &text, &length);
  svg->out = nullptr;
  if (!played || !text || length == 0) return {};
  // Copied before the session frees what the library allocated.
  return QByteArray(text, static_cast<qsizetype>(length));
}

}  // namespace

bool MetafilesReadable() { return true; }

QImage MetafileImage(const QByteArray& bytes) {
  unsigned width = 0, height = 0;
  const QByteArray svg = MetafileSvg(bytes, width, height);
  if (svg.isEmpty()) return {};
  QSvgRenderer renderer(svg);
  if (!renderer.isValid()) return {};
  QImage image(static_cast<int>(width), static_cast<int>(height), QImage::Format_RGB32);
  image.fill(Qt::white);
  QPainter painter(&image);
  renderer.render(&painter);
  return image;
}

#else

bool MetafilesReadable() { return false; }

QImage MetafileImage(const QByteArray&) { return {}; }

#endif

}  // namespace kov
