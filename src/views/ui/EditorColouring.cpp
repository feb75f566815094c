#include "views/ui/EditorColouring.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>
#include <map>
#include <utility>

namespace kov {

namespace {

// The properties a pass sets, compared between what is shown and what is wanted.
bool SameLook(const QTextCharFormat& shown, const QTextCharFormat& wanted) {
  return shown.foreground() == wanted.foreground() && shown.background() == wanted.background() &&
         shown.fontWeight() == wanted.fontWeight() && shown.fontItalic() == wanted.fontItalic() &&
         shown.fontUnderline() == wanted.fontUnderline();
}

}  // namespace

QTextCharFormat TEditorColouring::Plain() {
  QTextCharFormat plain;
  plain.setForeground(Qt::black);
  // No background of its own: the pane's shows through (light yellow while
  // the text is protected), and any highlight is taken off.
  plain.setBackground(QBrush(Qt::NoBrush));
  plain.setFontWeight(QFont::Normal);
  plain.setFontItalic(false);
  plain.setFontUnderline(false);
  return plain;
}

void TEditorColouring::Begin(int size) {
  looks_.assign(1, Plain());
  wanted_.assign(static_cast<size_t>(std::max(size, 0)), 0);
  mergeKeys_.clear();
  mergeLooks_.clear();
  merged_.clear();
}

void TEditorColouring::Clear(int first, int last) {
  const int n = static_cast<int>(wanted_.size());
  first = std::clamp(first, 0, n);
  last = std::clamp(last, first, n);
  std::fill(wanted_.begin() + first, wanted_.begin() + last, 0);
}

void TEditorColouring::Merge(int first, int last, const QTextCharFormat& format) {
  const int n = static_cast<int>(wanted_.size());
  first = std::clamp(first, 0, n);
  last = std::clamp(last, first, n);
  // The same formats come again and again (one per kind of comment).
  int formatId = -1;
  for (size_t i = 0; i < merged_.size() && formatId < 0; ++i)
    if (merged_[i] == format) formatId = static_cast<int>(i);
  if (formatId < 0) {
    formatId = static_cast<int>(merged_.size());
    merged_.push_back(format);
  }
  auto lookOver = [&](uint16_t under) -> uint16_t {
    for (size_t i = 0; i < mergeKeys_.size(); ++i)
      if (mergeKeys_[i].Under == under && mergeKeys_[i].Format == formatId) return mergeLooks_[i];
    QTextCharFormat look = looks_[under];
    look.merge(format);
    uint16_t id = 0;
    while (id < looks_.size() && !(looks_[id] == look)) ++id;
    if (id == looks_.size()) looks_.push_back(look);
    mergeKeys_.push_back({under, formatId});
    mergeLooks_.push_back(id);
    return id;
  };
  for (int i = first; i < last;) {
    const uint16_t under = wanted_[i];
    const uint16_t look = lookOver(under);
    for (; i < last && wanted_[i] == under; ++i) wanted_[i] = look;
  }
}

int TEditorColouring::Apply(QTextDocument* document) {
  // The ranges whose shown look differs from the wanted one, in order.
  struct TChange {
    int First, Last;
    uint16_t Look;
  };
  std::vector<TChange> changes;
  const int n = static_cast<int>(wanted_.size());
  int changed = 0;
  // A long text shows few formats, each in many fragments: each shown format
  // is compared with each wanted look once.
  std::map<std::pair<int, uint16_t>, bool> sameLooks;
  for (QTextBlock b = document->begin(); b.isValid(); b = b.next()) {
    for (QTextBlock::iterator it = b.begin(); !it.atEnd(); ++it) {
      const QTextFragment f = it.fragment();
      if (!f.isValid()) continue;
      const int shown = f.charFormatIndex();
      const int end = std::min(f.position() + f.length(), n);
      for (int i = f.position(); i < end;) {
        const uint16_t look = wanted_[i];
        int j = i;
        while (j < end && wanted_[j] == look) ++j;
        auto same = sameLooks.find({shown, look});
        if (same == sameLooks.end()) same = sameLooks.emplace(std::make_pair(shown, look), SameLook(f.charFormat(), looks_[look])).first;
        if (!same->second) {
          if (!changes.empty() && changes.back().Look == look && changes.back().Last >= i - 1)
            changes.back().Last = j;
          else
            changes.push_back({i, j, look});
          changed += j - i;
        }
        i = j;
      }
    }
  }
  if (changes.empty()) return 0;
  QTextCursor c(document);
  c.beginEditBlock();
  for (const TChange& ch : changes) {
    c.setPosition(ch.First);
    c.setPosition(ch.Last, QTextCursor::KeepAnchor);
    c.mergeCharFormat(looks_[ch.Look]);
  }
  c.endEditBlock();
  return changed;
}

}  // namespace kov
