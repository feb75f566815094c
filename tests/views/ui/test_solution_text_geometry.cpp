// Where the Solution window puts its text: every glyph, accent and rule of a
// line stays inside that line's box, subscripts are large enough to read,
// and the columns of a row fit the window. Measured on a canvas that records
// what is drawn (fonts differ between machines, so no whole pictures).
#include <gtest/gtest.h>

#include <QApplication>
#include <QFontMetrics>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "core/Numbers.h"
#include "core/RunState.h"
#include "core/Settings.h"
#include "core/WorkspaceState.h"
#include "e2e/E2eSupport.h"
#include "RecordingCanvas.h"
#include "views/SolutionState.h"
#include "views/ui/SolutionForm.h"

using namespace kov;

namespace {

void Flush() {
  for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
}

TVariableRec* Var(const std::string& name) {
  TProblemRec* m = Workspace.MainProblem;
  for (int i = 1; m && i <= m->Model.VariableCount; ++i)
    if (m->Var(i) && m->Var(i)->Name == name) return m->Var(i);
  return nullptr;
}

class SolutionTextGeometry : public ::testing::Test {
 protected:
  void SetUp() override {
    SolutionView.Reset();
    subscripts_ = Settings.Preferences.Subscripts;
    Settings.Preferences.Subscripts = 1;
  }
  void TearDown() override {
    Settings.Preferences.Subscripts = subscripts_;
    SolutionView.Reset();
  }
  void Solve(const std::string& text) {
    const TBatchResult r = kovtest::SolveFresh(text);
    ASSERT_EQ(r.ExitCode, 0) << r.ErrorOutput;
    kov::Run.BatchMode = false;
  }
  static void Show(TSolutionForm& form, int width, int height) {
    form.resize(width, height);
    form.ShowSolution();
    Flush();
  }
  // The screen pass of Form, drawn on Device with the line width the window uses.
  static void Record(TSolutionForm& form, TRecordingDevice& device) {
    const int lineWidth = std::max(1, form.Canvas()->parentWidget()->width() / form.CharWidth());
    QPainter painter(&device);
    form.DisplaySolution(painter, lineWidth);
  }

 private:
  uint8_t subscripts_ = 1;
};

// Names with dot accents on capitals and small letters under names with
// subscripts, a raised sign over a subscript, units with exponents: one
// variable a line in a narrow window.
// Every piece of ink lies inside one line box, so nothing of a line touches
// the line above or below (a dot over W used to sit on the subscript of the
// T_2 above it, and subscripts reached into the next line).
TEST_F(SolutionTextGeometry, EveryLineKeepsItsInkInsideItsBox) {
  Solve("T_2 = 300\nW_dot = 2.5\nm_dot = 0.5\nQ_dot = 3\nh_2s = 580.4\nX_a_b = 1\nV = 2\nu|star_e = 3\n");
  Var("V")->Units = "m^2/s^2";
  Var("W_dot")->Units = "kW";
  TSolutionForm form(nullptr);
  Show(form, 160, 600);
  EXPECT_TRUE(form.TallLines) << "u|star_e: a raised sign over a subscript";
  TRecordingDevice device;
  Record(form, device);
  const TRecordingEngine& e = device.Engine;
  ASSERT_FALSE(e.Texts.empty());
  const int lh = form.LineHeight();
  const double top = form.TopMargin;
  // The line box an ink rectangle starts in, and whether it ends there too.
  auto boxOf = [&](const QRectF& ink) { return static_cast<int>(std::floor((ink.top() - top) / lh)); };
  auto inOneBox = [&](const QRectF& ink) {
    const int k = boxOf(ink);
    return ink.top() >= top + k * lh && ink.bottom() <= top + (k + 1) * lh;
  };
  int dots = 0;
  for (const QRectF& dot : e.Ellipses) {
    ++dots;
    EXPECT_TRUE(inOneBox(dot)) << "a dot accent at y " << dot.top() << ".." << dot.bottom() << ", lines of " << lh;
  }
  EXPECT_GE(dots, 3) << "m, W and Q carry a dot";
  for (const auto& t : e.Texts) {
    const QRectF ink = InkOf(t, &device);
    if (ink.isEmpty()) continue;
    EXPECT_TRUE(inOneBox(ink)) << t.Text.toStdString() << " inked at y " << ink.top() << ".." << ink.bottom()
                               << ", lines of " << lh << " from " << top;
  }
  // The dot over W stays clear of the subscript 2 of T_2 on the line above.
  QRectF sub2, wDot;
  for (const auto& t : e.Texts)
    if (t.Text == QStringLiteral("2") && sub2.isNull()) sub2 = InkOf(t, &device);
  for (const auto& t : e.Texts)
    if (t.Text == QStringLiteral("W"))
      for (const QRectF& dot : e.Ellipses)
        if (dot.center().x() > t.Origin.x() && dot.center().x() < t.Origin.x() + 20) wDot = dot;
  ASSERT_FALSE(sub2.isNull());
  ASSERT_FALSE(wDot.isNull());
  EXPECT_GT(wDot.top(), sub2.bottom()) << "the dot of W_dot below the subscript of T_2";
  // The dot stands over its letter, not inside it.
  for (const auto& t : e.Texts) {
    if (t.Text == QStringLiteral("W")) {
      EXPECT_LE(wDot.bottom(), InkOf(t, &device).top());
    }
  }
}

// At the window's own size a subscript is drawn large enough to read: its
// digits at least seven tenths as high as the digits on the line (a small
// font of 5 points made them 5 pixels high).
TEST_F(SolutionTextGeometry, SubscriptsAreReadableAtTheDefaultSize) {
  Solve("T_2 = 300\n");
  TSolutionForm form(nullptr);
  Show(form, 400, 300);
  TRecordingDevice device;
  Record(form, device);
  const TRecordingEngine& e = device.Engine;
  const TRecordingEngine::TText* sub = nullptr;
  const TRecordingEngine::TText* value = nullptr;
  for (const auto& t : e.Texts) {
    if (t.Text == QStringLiteral("2") && !sub) sub = &t;
    if (t.Text.contains(QStringLiteral("300")) && !value) value = &t;
  }
  ASSERT_NE(sub, nullptr);
  ASSERT_NE(value, nullptr);
  const double subHeight = QFontMetricsF(sub->Font, &device).tightBoundingRect(QStringLiteral("2")).height();
  const double digitHeight = QFontMetricsF(value->Font, &device).tightBoundingRect(QStringLiteral("3")).height();
  EXPECT_GE(subHeight, 0.7 * digitHeight) << subHeight << " of " << digitHeight;
  EXPECT_GE(subHeight, 7.0);
  EXPECT_GT(sub->Origin.y(), value->Origin.y()) << "lowered";
}

// The columns of a row fit the window at every width: no variable runs into
// the next column or past the right edge, and the page needs no horizontal
// scroll bar while one column fits (a page wider than the line that chose
// the columns brought a scroll bar, which took columns away, and so on, and
// the last column came out cut off).
TEST_F(SolutionTextGeometry, ColumnsFitTheWindowAtEveryWidth) {
  Solve("eta_c = 0.85\neta_t = 0.88\neta_th = 0.3305\nh1 = 300.4\nh2 = 629.8\nh2s = 580.4\nh3 = 1516\n"
        "h4 = 893.4\nh4s = 808.5\nP1 = 100\nP2 = 1000\nq_in = 885.7\nr_p = 10\ns1 = 5.705\ns3 = 6.704\n"
        "T1 = 300\nT2 = 621.4\nT3 = 1400\nT4 = 864.3\nw_net = 292.8\n");
  for (int width = 400; width <= 900; width += 7) {
    TSolutionForm form(nullptr);
    Show(form, width, 700);
    auto* viewport = form.Canvas()->parentWidget();
    auto* scroll = qobject_cast<QScrollArea*>(viewport->parentWidget());
    ASSERT_NE(scroll, nullptr);
    EXPECT_FALSE(scroll->horizontalScrollBar()->isVisible()) << "width " << width;
    TRecordingDevice device;
    Record(form, device);
    const int right = viewport->width();
    for (const auto& t : device.Engine.Texts)
      EXPECT_LE(InkOf(t, &device).right(), right) << t.Text.toStdString() << " at width " << width;
    // The items of one row do not overlap.
    const auto& hits = form.Hits();
    for (size_t i = 0; i + 1 < hits.size(); ++i) {
      if (hits[i].Rect.top() == hits[i + 1].Rect.top()) {
        EXPECT_LE(hits[i].Rect.right(), hits[i + 1].Rect.left()) << hits[i].Item.Name << " at width " << width;
      }
    }
    for (const auto& h : hits) EXPECT_LE(h.Rect.right(), form.Canvas()->width()) << h.Item.Name << " at " << width;
  }
}

// A variable's box is as wide as the text engine makes its name and value,
// also where the font kerns letters (AV, Ty, W.) or the value has a sign, an
// exponent or a blank: the page measures plain text from the advances of its
// characters, and that must come out exactly as the text laid out whole.
TEST_F(SolutionTextGeometry, VariableBoxesAreAsWideAsTheirTextLaidOut) {
  Settings.Preferences.Subscripts = 0;
  Solve("AVA = 1.5\nTyro = -2.25E-5\nWAVE = 123456789\nx = 7\nLT1 = 0.1\nFly = -1/3\nYoff = 1E20\n"
        "s$ = 'Ty. Wo, AV'\n");
  Var("WAVE")->Format = MakeFormat(fkFixed, 2);
  TSolutionForm form(nullptr);
  Show(form, 500, 400);
  const QFontMetrics metrics(form.font(), form.Canvas());
  ASSERT_GE(form.Hits().size(), 8u);
  for (const auto& h : form.Hits()) {
    const int name = metrics.horizontalAdvance(QString::fromStdString(h.Item.Name));
    const int value = metrics.horizontalAdvance(QString::fromStdString(h.Item.Value));
    EXPECT_EQ(h.Rect.width() - 6, name + value) << h.Item.Name << h.Item.Value;
  }
}

// A page of thousands of variables measures them all for its columns, but
// lays out in full only what it draws: the rest is summed from advances.
TEST_F(SolutionTextGeometry, APageOfThousandsLaysOutOnlyWhatItDraws) {
  constexpr int Variables = 2000;
  auto text = [](double factor) {
    std::string t;
    for (int i = 1; i <= Variables; ++i) t += "x_" + std::to_string(i) + " = " + std::to_string(i * factor) + "\n";
    return t;
  };
  Solve(text(1.234567));
  TSolutionForm form(nullptr);
  Show(form, 500, 400);
  Solve(text(2.345678));
  const int64_t before = TSolutionForm::TextsLaidOut();
  form.ShowSolution();
  Flush();
  ASSERT_EQ(form.Hits().size(), static_cast<size_t>(Variables));
  EXPECT_LT(TSolutionForm::TextsLaidOut() - before, Variables / 10);
}

}  // namespace
