// The program's own help window: the HTML manual of the help folder shown in
// a text browser, so that F1, Help > Help Index and the Help buttons work on
// a desktop without a web browser. Links between the pages and to their
// places (page.htm#topic41) are followed inside it; a link to the web goes to
// the desktop's browser.
#pragma once

#include <QTextBrowser>
#include <QWidget>

class QPushButton;

namespace kov {

// The manual's pages name their places by id attributes; the text browser
// finds only named anchors, so each id gets one: <a id="x"> becomes
// <a name="x">, and any other element with an id is followed by an empty
// <a name="x"></a>.
QString HelpHtmlWithAnchorNames(const QString& html);

// The window's caption for a page titled PageTitle in FileName: "Help for "
// and the page's topic, "Help" for the manual's contents, "KOV New Features
// List" for the page of new features.
QString HelpWindowCaption(const QString& pageTitle, const QString& fileName);

class THelpBrowser : public QTextBrowser {
 public:
  using QTextBrowser::QTextBrowser;
  QVariant loadResource(int type, const QUrl& name) override;
};

class THelpWindow : public QWidget {
 public:
  explicit THelpWindow(QWidget* parent = nullptr);
  // Shows Path ("folder/page.htm" or "folder/page.htm#place") in the one help
  // window of the program, made on first use and brought to the front.
  static THelpWindow* ShowPage(const std::string& path);
  // The window, when one has been made.
  static THelpWindow* Instance();
  THelpBrowser* Browser() const { return browser_; }
  // The window the help belongs to (and stays above): the modal dialog that
  // was open when it was last shown, else the main frame.
  QWidget* Owner() const { return parentWidget(); }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  // Gives the window to Owner, keeping its place, size and visibility.
  void BelongTo(QWidget* owner);

  THelpBrowser* browser_;
  QPushButton* back_;
  QPushButton* forward_;
};

}  // namespace kov
