// Copy, cut, delete and paste of a diagram window's items. A copy puts the
// items in the diagram's own format (DiagramClip.h) together with a picture
// of them (PNG and SVG, for other programs); a copy with nothing selected
// puts a picture of the whole level; a selected formatted text goes alone,
// as its rich text. Paste takes the diagram's format back,
// or makes a picture object of a pasted image.
#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QImage>
#include <QLineEdit>
#include <QMimeData>
#include <QScrollArea>
#include <algorithm>
#include <cmath>
#include <utility>

#include "core/Globals.h"
#include "core/Messages.h"
#include "core/MessageNumbers.h"
#include "core/WorkspaceState.h"
#include "diagram/DiagramClip.h"
#include "diagram/DiagramEditing.h"
#include "diagram/DiagramRichText.h"
#include "diagram/ui/DiagramActions.h"
#include "diagram/ui/DiagramControls.h"
#include "diagram/ui/DiagramForm.h"
#include "diagram/ui/DiagramFormattedText.h"
#include "diagram/ui/DiagramInputEditor.h"
#include "diagram/ui/DiagramPrint.h"
#include "platform/TextCodec.h"
#include "core/Rounding.h"

namespace kov {

namespace {

int16_t LevelOf(const TDiagramForm& form) { return static_cast<int16_t>(form.WindowLevel); }

// The window's picture of Model's items, drawn with the model that the
// window paints swapped for Model for the one drawing pass.
QMimeData* PictureOf(TDiagramForm& form, TDiagramModel* only) {
  if (only) std::swap(form.Model(), *only);
  const QRect extent = MeasureDiagramLevel(form);
  auto* data = new QMimeData;
  if (!extent.isEmpty()) {
    const QImage image = DiagramImage(form, extent, 1.0);
    if (!image.isNull()) data->setImageData(image);
    data->setData(QStringLiteral("image/svg+xml"), QByteArray::fromStdString(DiagramSvg(form, extent)));
  }
  if (only) std::swap(form.Model(), *only);
  return data;
}

// A model that holds only the copied texts and objects of the level, unselected.
TDiagramModel PictureModel(const TDiagramModel& m, const TDiagramClip& clip) {
  TDiagramModel only;
  only.Main = m.Main;
  only.Main.Background = TDiagramBackground();
  only.ChildWindows = m.ChildWindows;
  for (TDiagramWindowState& w : only.ChildWindows) w.Background = TDiagramBackground();
  only.Texts = clip.Texts;
  only.Objects() = clip.Objects;
  for (TDiagramTextRec& t : only.Texts) t.Selected = 0;
  for (TDiagramObject& o : only.Objects()) o.Rec.Selected = 0;
  only.Empty = false;
  only.Shown = m.Shown;
  only.ClientWidth = m.ClientWidth;
  only.ClientHeight = m.ClientHeight;
  return only;
}

// The first selected formatted-text object of the level (-1 none).
int SelectedFormattedText(const TDiagramModel& m, int16_t level) {
  for (size_t i = 0; i < m.Objects().size(); ++i) {
    const TDiagramObject& o = m.Objects()[i];
    if (o.Level() == level && o.Rec.Selected && o.Rec.Kind == doFormattedText) return static_cast<int>(i);
  }
  return -1;
}

// A formatted text is edited in its dialog, so there is no selection inside
// it: a copy takes its whole text, as rich text (HTML) and as plain text.
QMimeData* RichTextOf(const TDiagramObject& o) {
  TFormattedTextEdit editor;
  editor.LoadTemplate(o.RichText);
  auto* data = new QMimeData;
  data->setHtml(editor.toHtml());
  data->setText(editor.toPlainText());
  return data;
}

bool Copy(TDiagramForm& form, bool toClipboard) {
  TDiagramModel& m = form.Model();
  m.MakeBackup();
  // A selected formatted text is copied alone; a cut removes it alone.
  if (const int rich = SelectedFormattedText(m, LevelOf(form)); rich >= 0) {
    if (toClipboard) QApplication::clipboard()->setMimeData(RichTextOf(m.Objects()[static_cast<size_t>(rich)]));
    UnselectEverything(m, LevelOf(form));
    m.Objects()[static_cast<size_t>(rich)].Rec.Selected = 1;
    return true;
  }
  const TDiagramClip clip = CollectSelection(m, LevelOf(form));
  if (!toClipboard) return !clip.Empty();
  if (clip.Empty()) {
    QApplication::clipboard()->setMimeData(PictureOf(form, nullptr));
    return false;
  }
  QMimeData* data;
  if (!clip.Texts.empty() || !clip.Objects.empty()) {
    TDiagramModel only = PictureModel(m, clip);
    data = PictureOf(form, &only);
  } else {
    data = new QMimeData;
  }
  const std::vector<uint8_t> bytes = EncodeDiagramClip(clip);
  data->setData(QString::fromLatin1(DiagramClipMimeType),
                QByteArray(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size())));
  QApplication::clipboard()->setMimeData(data);
  return true;
}

void Repaint(TDiagramForm& form) {
  form.Controls().Reset();
  TDiagramForm::InvalidateAllWindows();
  form.Surface()->update();
}

// A picture object of Image at (20, 20), shrunk to the window unless Ctrl is held.
void PastePicture(TDiagramForm& form, const QImage& image) {
  QByteArray png;
  QBuffer buffer(&png);
  buffer.open(QIODevice::WriteOnly);
  if (!image.save(&buffer, "PNG")) return;
  const QSize client = form.ScrollArea()->viewport()->size();
  double w = image.width(), h = image.height();
  const double scale = 1.05 * std::max(w / std::max(1, client.width()), h / std::max(1, client.height()));
  if (scale > 1 && !(QApplication::queryKeyboardModifiers() & Qt::ControlModifier)) {
    w /= scale;
    h /= scale;
  }
  TDiagramModel& m = form.Model();
  m.UnselectAll(LevelOf(form));
  TDiagramObject o;
  o.Rec.Kind = 3;
  o.Rec.ObjRect = {20, 20, static_cast<int16_t>(20 + RoundHalfAwayToLong(w)), static_cast<int16_t>(20 + RoundHalfAwayToLong(h))};
  o.Rec.ObjScale = 1.0f;
  o.Rec.Selected = 1;
  o.Rec.Picture.assign(png.begin(), png.end());
  o.SetLevel(LevelOf(form));
  m.Objects().push_back(std::move(o));
  m.Empty = false;
  Workspace.DocumentSaved = false;
}

}  // namespace

void DiagramCopytoClip(TDiagramForm& form) {
  Copy(form, true);
  UnselectEverything(form.Model(), LevelOf(form));
  form.Controls().Sync();
  form.Surface()->update();
}

void DiagramCuttoClip(TDiagramForm& form, bool withoutClip) {
  if (!Copy(form, !withoutClip)) return;
  RemoveSelection(form.Model(), LevelOf(form));
  Repaint(form);
}

void DiagramPaste(TDiagramForm& form) {
  const QMimeData* data = QApplication::clipboard()->mimeData();
  if (!data) return;
  TDiagramModel& m = form.Model();
  const QString own = QString::fromLatin1(DiagramClipMimeType);
  if (data->hasFormat(own)) {
    const QByteArray raw = data->data(own);
    const std::vector<uint8_t> bytes(raw.begin(), raw.end());
    TDiagramClip clip;
    std::vector<std::string> unknown;
    if (!DecodeDiagramClip(bytes, clip, unknown)) return;
    m.MakeBackup();
    PasteDiagramClip(m, std::move(clip), LevelOf(form));
    Repaint(form);
    if (!unknown.empty()) {
      std::string names;
      for (const std::string& n : unknown) names += (names.empty() ? "" : ", ") + n;
      SetMessageParam(1, names);
      DisplayMessage(MessageText(msgPastedVariableUnknown), 1, false);
    }
    return;
  }
  if (data->hasText()) {
    // Text goes to the input being typed, else to the selected formatted
    // text, else into a new formatted-text object.
    if (QLineEdit* editor = form.Inputs().Editor(); editor && editor->isVisible() && editor->hasFocus()) {
      editor->paste();
      return;
    }
    const std::string text = ToEngineText(data->text());
    m.MakeBackup();
    if (const int rich = SelectedFormattedText(m, LevelOf(form)); rich >= 0) {
      TDiagramObject& o = m.Objects()[static_cast<size_t>(rich)];
      o.RichText = AppendPastedText(o.RichText, text);
    } else if (!data->hasImage()) {
      m.Objects().push_back(NewFormattedObject(LevelOf(form), QPoint(5, 20), form.Surface()->width(),
                                               form.Surface()->height(), AppendPastedText("", text)));
    }
    if (!data->hasImage()) {
      Repaint(form);
      return;
    }
  }
  if (data->hasImage()) {
    const QImage image = qvariant_cast<QImage>(data->imageData());
    if (image.isNull()) return;
    m.MakeBackup();
    PastePicture(form, image);
    Repaint(form);
  }
}

}  // namespace kov
