// Copy, cut, delete and paste of a diagram window's items. A copy puts the
// items in the diagram's own format (DiagramClip.h) together with a picture
// of them (PNG and SVG, for other programs); a copy with nothing selected
// puts a picture of the whole level; a selected formatted text goes alone,
// as its rich text. Paste takes the diagram's format back; other content
// becomes, in the format the user picks (Paste Special), a picture object
// or a formatted text.
#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QImage>
#include <QLineEdit>
#include <QMimeData>
#include <QScrollArea>
#include <QSvgRenderer>
#include <algorithm>
#include <cmath>
#include <utility>

#include "core/Globals.h"
#include "core/HelpText.h"
#include "core/RichText.h"
#include "core/ui/CompilingDialogs.h"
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
#include "core/ui/UnkeptText.h"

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
    data->setData(QStringLiteral("image/svg+xml"), QByteArray::fromStdString(DiagramSvg(form, extent, 20)));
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

bool Copy(TDiagramForm& form, bool toClipboard, bool textsOutOfPicture = false) {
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
    if (!textsOutOfPicture) {
      QApplication::clipboard()->setMimeData(PictureOf(form, nullptr));
      return false;
    }
    // The level without its text items.
    TDiagramModel only = m;
    const int16_t level = LevelOf(form);
    std::erase_if(only.Texts, [level](const TDiagramTextRec& t) { return t.Level == level; });
    QApplication::clipboard()->setMimeData(PictureOf(form, &only));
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

// A picture object at (20, 20) of the clipboard's drawing (Drawing: its SVG,
// kept as drawn) or image, shrunk to the window unless Ctrl is held. False
// when the clipboard holds no picture that can be read.
bool PastePicture(TDiagramForm& form, const QMimeData& data, bool drawing) {
  QByteArray bytes;
  QSize size;
  if (drawing && data.hasFormat(QStringLiteral("image/svg+xml"))) {
    bytes = data.data(QStringLiteral("image/svg+xml"));
    const QSvgRenderer svg(bytes);
    if (svg.isValid()) size = svg.defaultSize();
    else bytes.clear();
  }
  if (bytes.isEmpty() && data.hasImage()) {
    const QImage image = qvariant_cast<QImage>(data.imageData());
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (image.isNull() || !image.save(&buffer, "PNG")) return false;
    size = image.size();
  }
  if (bytes.isEmpty() || size.isEmpty()) return false;
  form.Model().MakeBackup();
  const QSize client = form.ScrollArea()->viewport()->size();
  double w = size.width(), h = size.height();
  const double scale = 1.05 * std::max(w / std::max(1, client.width()), h / std::max(1, client.height()));
  if (scale > 1 && !(QApplication::queryKeyboardModifiers() & Qt::ControlModifier)) {
    w /= scale;
    h /= scale;
  }
  TDiagramModel& m = form.Model();
  UnselectEverything(m, LevelOf(form));
  TDiagramObject o;
  o.Rec.Kind = 3;
  o.Rec.ObjRect = {20, 20, static_cast<int16_t>(20 + RoundHalfAwayToLong(w)), static_cast<int16_t>(20 + RoundHalfAwayToLong(h))};
  o.Rec.ObjScale = 1.0f;
  o.Rec.Selected = 1;
  o.Rec.Picture.assign(bytes.begin(), bytes.end());
  o.SetLevel(LevelOf(form));
  m.Objects().push_back(std::move(o));
  m.Empty = false;
  Workspace.DocumentSaved = false;
  return true;
}

}  // namespace

void DiagramCopytoClip(TDiagramForm& form) {
  DiagramCopytoClip(form, (QApplication::queryKeyboardModifiers() & Qt::ControlModifier) != 0);
}

void DiagramCopytoClip(TDiagramForm& form, bool ctrlHeld) {
  Copy(form, true, ctrlHeld);
  UnselectEverything(form.Model(), LevelOf(form));
  form.Controls().Sync();
  form.Surface()->update();
}

void DiagramCuttoClip(TDiagramForm& form, bool withoutClip) {
  if (!Copy(form, !withoutClip)) return;
  RemoveSelection(form.Model(), LevelOf(form));
  Repaint(form);
}

namespace {

// The clipboard formats the diagram makes something of.
bool TakesPasteFormat(int format) {
  switch (format) {
    case cfText:
    case cfBitmap:
    case cfDib:
    case cfEnhancedMetafile:
    case cfRichText:
    case cfKovText:
    case cfLinkedObject: return true;
    // A Windows metafile cannot be read here.
    default: return false;
  }
}

}  // namespace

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
    // Text goes to the input being typed, else to the selected formatted text.
    if (QLineEdit* editor = form.Inputs().Editor(); editor && editor->isVisible() && editor->hasFocus()) {
      editor->paste();
      return;
    }
    if (const int rich = SelectedFormattedText(m, LevelOf(form)); rich >= 0) {
      m.MakeBackup();
      TDiagramObject& o = m.Objects()[static_cast<size_t>(rich)];
      o.RichText = AppendPastedText(o.RichText, ToEngineText(data->text()));
      Repaint(form);
      TellUnkeptText(data->text(), "the diagram's texts");
      return;
    }
  }
  // Otherwise the user chooses what the clipboard's content becomes: a
  // picture of an image or drawing, a formatted text of the others.
  const int format = ChoosePasteFormat(&form, ClipboardFormatNumbers(), TakesPasteFormat, true);
  if (format == 0) return;
  // The dialog has run the event loop: the clipboard is read anew.
  data = QApplication::clipboard()->mimeData();
  if (!data) return;
  if (format == cfBitmap || format == cfDib || format == cfEnhancedMetafile) {
    if (!PastePicture(form, *data, format == cfEnhancedMetafile)) {
      ThrottledBeep();
      return;
    }
  } else {
    m.MakeBackup();
    std::string rtf;
    TRichText parsed;
    if (format == cfRichText) {
      const QString rtfType = data->hasFormat(QStringLiteral("text/rtf")) ? QStringLiteral("text/rtf")
                                                                         : QStringLiteral("text/richtext");
      const QByteArray bytes = data->data(rtfType);
      if (ParseRichText(std::string(bytes.constData(), static_cast<size_t>(bytes.size())), parsed))
        rtf = WriteRichText(parsed);
    } else if (format == cfKovText) {
      const QByteArray bytes = data->data(QStringLiteral("application/x-kov-text"));
      rtf = AppendPastedText("", std::string(bytes.constData(), static_cast<size_t>(bytes.size())));
    }
    // Plain text from another program is Unicode; what the diagram cannot
    // keep of it is said once the pasted text stands.
    QString unkept;
    if (rtf.empty()) {
      unkept = data->text();
      rtf = AppendPastedText("", ToEngineText(unkept));
    }
    UnselectEverything(m, LevelOf(form));
    TDiagramObject o = NewPastedFormattedObject(LevelOf(form), form.Surface()->width(), form.Surface()->height(), rtf);
    o.Rec.Selected = 1;
    m.Objects().push_back(std::move(o));
    m.Empty = false;
    Workspace.DocumentSaved = false;
    Repaint(form);
    TellUnkeptText(unkept, "the diagram's texts");
    return;
  }
  Repaint(form);
}

}  // namespace kov
