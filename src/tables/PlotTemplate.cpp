/*
 * Turns the look of a plot into a text template and applies such a template to another plot; a
 * second, smaller part works out names and extensions for picture files. PlotTemplateText writes
 * one setting or group of settings per line, and ApplyPlotTemplateText finds them again purely by
 * line number, so the two must change together. SavePlotTemplate and LoadPlotTemplate wrap them
 * with file access. Applying goes from top to bottom: the plot rectangle and axis style are set
 * first because the later handling of text items depends on them. The last picture filter and
 * resolution are kept in function-local statics, which are registered with their start values.
 */
#include "tables/PlotTemplate.h"

#include <string_view>
#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "core/FileReplace.h"
#include "core/StateRegistry.h"
#include "core/BinaryIO.h"
#include "core/TextUtil.h"
#include "core/TextUtil.h"

namespace kov {

namespace {

// The file's order of four-axis values: bottom, left, top, right.
constexpr int FileAxis[4] = {1, 2, 0, 3};
// Indices into the four-element axis arrays in memory, not positions in the file, where bottom
// comes first.
constexpr int Bottom = 1, Left = 2;

// The index is the number stored in a template, so reordering would change the meaning of saved
// files. The reader caps text colours at 16, the last index here.
const char* const ColourNames[17] = {"Black", "Blue",  "Red",    "Green",  "Purple", "Maroon",
                                     "Yellow", "Lime", "Olive",  "Aqua",   "Gray",   "Fuchsia",
                                     "Navy",  "Teal",  "Silver", "LtGray", "White"};
// Entries 0 and 1 print the same name but remain separate numbers in the file.
const char* const FontNames[8] = {"Arial",           "Arial",           "Times New Roman",
                                  "Courier New",     "Symbol",          "Century SchoolBk",
                                  "Bookman Old Style", "MS Sans Serif"};
// The index is a sum: 1 bold, 2 italic, 4 underline. For example 5 = 1 + 4 is "bold underline".
const char* const StyleNames[8] = {"none",      "bold",           "italic",
                                   "bold italic", "underline",    "bold underline",
                                   "italic underline", "bold italic underline"};
const char* const SymbolNames[22] = {
    "none", "open circle", "open square", "open triangle (up)", "open butterfly (horz)",
    "open triangle (down)", "open butterfly (vert)", "open diamond", "filled circle",
    "filled square", "filled triangle (up)", "filled butterfly (horz)",
    "filled triangle (down)", "filled butterfly (vert)", "filled diamond", "x", "filled bar",
    "crosshatched bar", "diagonal bar (NE)", "diagonal bar (NW)", "rectangular fill bar",
    "open bar"};

// The text settings a template carries for one group of items, axis labels or legends. When a
// template is applied, a negative field means the item keeps its own value.
struct TTextLook {
  int32_t Font, Size, Style, Color;
};

// Collects the template in memory, so that the file is written in one go from the finished text.
class TLineWriter {
 public:
  // The comment must not begin with a number, because LineNumbers would read it as one more value.
  // The callers start it with blanks and backslashes.
  void Numbers(std::initializer_list<int32_t> values, const std::string& comment) {
    std::string line;
    for (int32_t v : values) line += (line.empty() ? "" : " ") + std::to_string(v);
    Line(line + comment);
  }
  void Line(const std::string& text) { out_ += text + "\r\n"; }
  const std::string& Text() const { return out_; }

 private:
  std::string out_;
};

// The numbers at the start of a line; reading stops at the first text that
// is no number (the comment).
std::vector<int32_t> LineNumbers(const std::string& line) {
  std::vector<int32_t> values;
  const char* p = line.c_str();
  while (true) {
    while (*p == ' ' || *p == '\t') ++p;
    char* end = nullptr;
    const long v = std::strtol(p, &end, 10);
    // strtol leaves end at p when it finds no digits, which also covers the end of the line and a
    // trailing carriage return. "12 34  \\size" gives 12 and 34; a line starting with "V1" gives
    // nothing.
    if (end == p) break;
    values.push_back(static_cast<int32_t>(v));
    p = end;
  }
  return values;
}

// The minimum of four characters keeps the opening and closing codes from overlapping, so the
// caller can cut two characters from each end.
bool BeginsAndEndsBold(const std::string& t) {
  return t.size() >= 4 && t.compare(0, 2, "\\b") == 0 && t.compare(t.size() - 2, 2, "\\b") == 0;
}

}  // namespace

// Looks for a backslash code at offsets 0, 2 and 4 and adds the code's position in the list plus
// one. "\b\iSpeed" gives 1 + 2 = 3, bold italic; offset 4 holds "S" and adds nothing.
int32_t StyleFromFormatCodes(const std::string& text) {
  static constexpr std::string_view codes = "bi?-";
  int32_t style = 0;
  for (size_t at : {0u, 2u, 4u}) {
    if (at + 1 >= text.size() || text[at] != '\\') continue;
    const size_t k = codes.find(text[at + 1]);
    if (k != std::string::npos) style += static_cast<int32_t>(k) + 1;
  }
  return style;
}

// The order of the lines is the file format: a line added or moved here shifts the numbers that
// ApplyPlotTemplateText uses. The number lists after the terminator are help for someone editing
// the file by hand.
std::string PlotTemplateText(const TPlotLook& look, const TLabelLook& d) {
  // The caller's defaults count only when the plot has no text items; otherwise the first item
  // stands for the axis labels.
  TTextLook label{d.Font, d.Size, d.Style, d.Color};
  if (!look.Texts.empty()) {
    const TLookText& t = look.Texts.front();
    // A style of 0 may still hide formatting codes inside the text itself, so these are consulted
    // before 0 is written.
    label = {t.Font, t.Size, t.Style == 0 ? StyleFromFormatCodes(t.Text) : t.Style, t.Color};
  }
  // Without a third text item there is no legend to copy, so it follows the label two sizes
  // smaller, for example 12 for a label of 14.
  TTextLook legend{label.Font, label.Size - 2, label.Style, label.Color};
  if (look.Texts.size() > 2) {
    const TLookText& t = look.Texts.back();
    legend = {t.Font, t.Size, t.Style, t.Color};
  }
  TLineWriter w;
  w.Line("V1    \\\\version number for .kpt file - do not change");
  w.Numbers({look.WindowWidth, look.WindowHeight}, "  \\\\plot window width and height");
  w.Numbers({look.PlotLeft, look.PlotTop}, "  \\\\left and top of plot rectangle");
  // The rectangle is stored as a size, not as its far corner: left 100 and right 500 give a width
  // of 400. The reader adds left and top back.
  w.Numbers({look.PlotRight - look.PlotLeft, look.PlotBottom - look.PlotTop},
            "  \\\\plot rectangle width and height");
  // Four-axis values go in the order bottom, left, top, right.
  const auto& a = look.AutoScale;
  w.Numbers({a[1], a[2], a[0], a[3]}, "  \\\\auto axis scaling; bottom, left, top, right (0=off, 1=on)");
  w.Numbers({look.BorderThick}, "  \\\\border thickness (0=thin, 1=thick)");
  w.Numbers({look.BorderColor}, "  \\\\border color number  (See color list below)");
  w.Numbers({look.BackgroundWhite}, "  \\\\plot window background color number  (See color list below)");
  w.Numbers({look.GridLineType}, "  \\\\grid line type  (0=solid, 1 = dotted)");
  w.Numbers({look.GridColor}, "  \\\\grid line color number (See color list below)");
  w.Numbers({look.MajorTickSize},
            "  \\\\major tick size (default=5, can be <0 for ticks outside of the plot rectangle)");
  w.Numbers({look.MinorTickSize}, "  \\\\minor tick size (default=3)");
  // Font, size, style and colour are taken from the bottom axis alone; the reader gives them to
  // all four axes.
  w.Numbers({look.AxisFont[Bottom]}, "  \\\\axis font number (See font list below)");
  // The minus sign is the request to centre the axis texts: size 16 is written as -16, and the
  // reader takes 16 as the size and the sign as the request.
  w.Numbers({-look.AxisSize[Bottom]},
            "  \\\\axis font size number (default=16, use a negative number to center text wrt axis)");
  w.Numbers({look.AxisStyle[Bottom]}, "  \\\\axis style number (see list below)");
  w.Numbers({look.AxisColor[Bottom]}, "  \\\\axis color number (See color list below)");
  const auto& t = look.AxisTextAngle;
  w.Numbers({t[1], t[2], t[0], t[3]}, "  \\\\angle of axis text, bottom, left, top, right");
  const auto& sh = look.AxisShift;
  w.Numbers({sh[1], sh[2], sh[0], sh[3]}, "  \\\\reverseshift axis position, 0 is default position");
  // A plot without curves leaves the symbols of the plot it is applied to.
  w.Numbers({look.Curves.empty() ? -99 : look.Curves.front().SymbolSize}, "  \\\\symbol size (4 to 18)");
  w.Numbers({label.Font}, "  \\\\Axis label text font number (See font list below)");
  w.Numbers({label.Size}, "  \\\\Axis label size number (default = 14)");
  w.Numbers({label.Style}, "  \\\\Axis label style number (See style number list below)");
  w.Numbers({label.Color}, "  \\\\Axis label color number (See color list below)");
  w.Numbers({legend.Font}, "  \\\\Legend text font number (See font list below)");
  w.Numbers({legend.Size}, "  \\\\Legend size number (Default=12)");
  w.Numbers({legend.Style}, "  \\\\Legend style number (See style list below)");
  w.Numbers({-legend.Color}, "  \\\\Legend color number (See color number below)");
  // The reader relies on this count to know how many curve lines follow; it does not look for the
  // terminator.
  w.Numbers({static_cast<int32_t>(look.Curves.size())}, "  \\\\number of template plot lines in template");
  for (size_t k = 0; k < look.Curves.size(); ++k) {
    const TLookCurve& c = look.Curves[k];
    w.Numbers({c.LineType, c.Symbol, c.Color}, "  \\\\ LineNo, SymbolNo, ColorNo for plot line " +
                                                   std::to_string(k + 1) + "  (See lists below)");
  }
  w.Numbers({-999}, "  \\\\terminator");
  w.Line("\\\\");
  w.Line("\\\\------  Color Numbers ------");
  for (int i = 0; i < 17; ++i) w.Line("\\\\ " + std::to_string(i) + ". " + ColourNames[i]);
  w.Line("\\\\");
  w.Line("\\\\------  Font Numbers ------");
  for (int i = 0; i < 8; ++i) w.Line("\\\\ " + std::to_string(i) + ". " + FontNames[i]);
  w.Line("\\\\");
  w.Line("\\\\------  Style Numbers ------");
  for (int i = 0; i < 8; ++i) w.Line("\\\\" + std::to_string(i) + ". " + StyleNames[i]);
  w.Line("\\\\");
  w.Line("\\\\------  Symbol Numbers ------");
  for (int i = 0; i < 22; ++i) w.Line("\\\\ " + std::to_string(i) + ". " + SymbolNames[i]);
  w.Line("\\\\");
  w.Line("\\\\Enter -99 in any field if you do not wish to change that plot characteristic");
  return w.Text();
}

// The I/O code stays here; the caller learns only whether the file was written.
bool SavePlotTemplate(const std::string& fileName, const TPlotLook& look, const TLabelLook& d) {
  int io = 0;
  return WriteFileReplacing(fileName, PlotTemplateText(look, d), io);
}

void ApplyPlotTemplateText(const std::string& text, TPlotLook& look, const TPlotResize& resize) {
  std::vector<std::vector<int32_t>> lines(1);  // [0] unused: lines count from 1
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(LineNumbers(line));
  // Fetches value k of a line. When it is absent v keeps its old content, so a caller must test
  // the result or preset v to something harmless.
  auto at = [&](size_t line, size_t k, int32_t& v) {
    if (line >= lines.size() || k >= lines[line].size()) return false;
    v = lines[line][k];
    return true;
  };
  int32_t v = 0, w = 0;
  if (at(2, 0, v) && at(2, 1, w)) {
    look.WindowWidth = v;
    look.WindowHeight = w;
  }
  int32_t left = 0, top = 0, width = 0, height = 0;
  // All four numbers are needed, since right and bottom come from adding two lines. Left 100 and
  // width 400 give right 500.
  if (at(3, 0, left) && at(3, 1, top) && at(4, 0, width) && at(4, 1, height)) {
    if (resize) {
      // The callback gets edges, not sizes. The text items below are sorted by the rectangle held
      // in look, so it has to be up to date when the callback returns.
      resize(look, left, top, left + width, top + height);
    } else {
      look.PlotLeft = left;
      look.PlotTop = top;
      look.PlotRight = left + width;
      look.PlotBottom = top + height;
    }
  }
  // FileAxis undoes the writer's order: "0 1 1 0" in the file becomes {1, 0, 1, 0} in memory.
  // Values other than 0 and 1 leave that axis unchanged.
  for (int k = 0; k < 4; ++k)
    if (at(5, k, v) && (v == 0 || v == 1)) look.AutoScale[FileAxis[k]] = v;
  if (at(6, 0, v) && v >= 0) look.BorderThick = v != 0 ? 1 : 0;
  if (at(7, 0, v) && v >= 0) look.BorderColor = v;
  if (at(8, 0, v) && v >= 0) look.BackgroundWhite = v;
  if (at(9, 0, v) && (v == 0 || v == 1)) look.GridLineType = v;
  if (at(10, 0, v) && v >= 0) look.GridColor = v;
  // Negative tick sizes are valid, so only -99 means no change here, unlike the colours above.
  // Angles and shifts below follow the same rule.
  if (at(11, 0, v) && v != -99) look.MajorTickSize = v;
  if (at(12, 0, v) && v != -99) look.MinorTickSize = v;
  if (at(13, 0, v) && v >= 0) look.AxisFont.fill(v);
  bool centre = false;
  if (at(14, 0, v)) {
    centre = v < 0;
    look.AxisSize.fill(std::abs(v));
  }
  if (at(15, 0, v) && v >= 0 && v <= 7) look.AxisStyle.fill(v);
  if (at(16, 0, v) && v >= 0 && v <= 16) look.AxisColor.fill(v);
  for (int k = 0; k < 4; ++k) {
    if (at(17, k, v) && v != -99) look.AxisTextAngle[FileAxis[k]] = v;
    if (at(18, k, v) && v != -99) look.AxisShift[FileAxis[k]] = v;
  }
  // One size serves all curves and is limited to 4..18, so 2 becomes 4 and 25 becomes 18. Zero or
  // less, including the -99 of a plot without curves, keeps the present sizes.
  if (at(19, 0, v) && v > 0)
    for (TLookCurve& c : look.Curves) c.SymbolSize = std::clamp(v, 4, 18);

  // Text items outside the plot rectangle are axis labels, those inside
  // (its left and top edges included) legends.
  TTextLook label{-1, -1, -1, -1}, legend{-1, -1, -1, -1};
  // The results of these calls are ignored on purpose: a missing line leaves the -1 set above,
  // which the loop below reads as no change, just like -99.
  at(20, 0, label.Font);
  at(21, 0, label.Size);
  at(22, 0, label.Style);
  at(23, 0, label.Color);
  at(24, 0, legend.Font);
  at(25, 0, legend.Size);
  at(26, 0, legend.Style);
  at(27, 0, legend.Color);
  // Capping from above keeps the numbers within the name lists while negative values pass through
  // as no change.
  label.Font = std::min(label.Font, 7);
  label.Style = std::min(label.Style, 7);
  label.Color = std::min(label.Color, 16);
  legend.Font = std::min(legend.Font, 7);
  legend.Color = std::min(legend.Color, 16);
  // The test uses only the item's left and top and the rectangle just applied, so the same item
  // can count as a legend under one template and as a label under another.
  for (TLookText& t : look.Texts) {
    const bool inside = t.Left >= look.PlotLeft && t.Left < look.PlotRight &&
                        t.Top >= look.PlotTop && t.Top < look.PlotBottom;
    const TTextLook& s = inside ? legend : label;
    if (s.Font >= 0) t.Font = s.Font;
    if (s.Size >= 0) t.Size = s.Size;
    // Style 0 is applied to legends but not to labels, which then keep their own style.
    if (inside ? s.Style >= 0 : s.Style > 0) t.Style = s.Style;
    if (s.Color >= 0) t.Color = s.Color;
  }
  // The first two text items are treated as the labels of the bottom and left axes, so both must
  // exist.
  if (centre && look.Texts.size() >= 2) {
    for (int k = 0; k < 2; ++k) {
      TLookText& t = look.Texts[k];
      // With a plain axis style the bold codes around the label are dropped: "\bSpeed\b" becomes
      // "Speed".
      if (look.AxisStyle[k == 0 ? Bottom : Left] == 0 && BeginsAndEndsBold(t.Text))
        t.Text = t.Text.substr(2, t.Text.size() - 4);
    }
    TLookText& x = look.Texts[0];
    if (x.Orientation == 0 && x.Right != 999) {
      // Both edges move by the same amount, so the width is kept. With a plot from 100 to 500 and
      // a text from 210 to 250 the shift is 300 - 230 = 70, giving 280 to 320.
      const int32_t shift = (look.PlotLeft + look.PlotRight) / 2 - (x.Left + x.Right) / 2;
      x.Left += shift;
      x.Right += shift;
    }
    TLookText& y = look.Texts[1];
    // The left label is centred vertically, and only when its orientation is 1.
    if (y.Orientation == 1) {
      const int32_t shift = (look.PlotTop + look.PlotBottom) / 2 - (y.Top + y.Bottom) / 2;
      y.Top += shift;
      y.Bottom += shift;
    }
  }
  int32_t n = 0;
  if (!at(28, 0, n)) return;
  for (int32_t k = 0; k < n && k < static_cast<int32_t>(look.Curves.size()); ++k) {
    TLookCurve& c = look.Curves[k];
    const size_t line = 29 + static_cast<size_t>(k);
    if (at(line, 0, v) && v >= 0) c.LineType = v;
    if (at(line, 1, v) && v >= 0) c.Symbol = v;
    if (at(line, 2, v) && v >= 0) c.Color = v;
  }
}

// False means that nothing was read and look is unchanged. True means only that the file was
// opened; an empty file also gives true and changes nothing.
bool LoadPlotTemplate(const std::string& fileName, TPlotLook& look, const TPlotResize& resize) {
  // A pipe, a device or a kernel file (/proc) would hold the program.
  if (!NonRegularFileKind(fileName).empty()) return false;
  std::ifstream f(fileName, std::ios::binary);
  if (!f) return false;
  std::ostringstream text;
  text << f.rdbuf();
  ApplyPlotTemplateText(text.str(), look, resize);
  return true;
}

namespace {

// Works byte by byte, so the length stays the same and a position found in the result is valid in
// the original. The cast is needed because tolower is undefined for negative char values.
std::string Lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// The extension of a file name with its dot, lower case ("" when none).
std::string Extension(const std::string& name) {
  const size_t slash = name.find_last_of("/\\");
  const size_t dot = name.find_last_of('.');
  // A dot before the last slash belongs to a folder: "a.b/plot" has no extension.
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return {};
  return Lower(name.substr(dot));
}

}  // namespace

// Makes a base name from a tab's file name: quotes are dropped, colons become blanks and the
// extension goes. "C:plot.bmp" gives "C plot".
std::string ProposedPictureName(const std::string& tabFileName) {
  std::string name;
  for (char c : tabFileName) {
    if (c == '"') continue;
    name += c == ':' ? ' ' : c;
  }
  // Cut before a character that would not fit whole.
  name = Utf8Prefix(name, 255);
  const std::string ext = PictureExtension(name);
  if (!ext.empty()) {
    // The extension found may be shortened to five characters, so everything from its start is
    // erased: "x.template" is searched for ".temp" and leaves "x".
    const size_t cut = Lower(name).find(ext);
    if (cut != std::string::npos) name.erase(cut);
  }
  return name;
}

// The order of the pairs must match the list in PlotPictureExtension, which is addressed by the
// 1-based position of the chosen filter.
const char* PlotPictureFilter() {
  return "Bitmap (*.bmp)|*.bmp|JPEG (*.jpg)|*.jpg|TIFF (*.tif)|*.tif|Picture (SVG) (*.svg)|*.svg|"
         "Picture (PDF) (*.pdf)|*.pdf|PNG (*.png)|*.png|";
}

std::string PlotPictureExtension(int32_t filterIndex) {
  static const char* const extensions[] = {".bmp", ".jpg", ".tif", ".svg", ".pdf", ".png"};
  if (filterIndex < 1 || filterIndex > 6) return {};
  return extensions[filterIndex - 1];
}

// Dot included, at most five characters, so ".jpeg" still fits whole.
std::string PictureExtension(const std::string& fileName) { return Extension(fileName).substr(0, 5); }

// An extension typed by the user wins over the filter: "plot" with filter 6 becomes "plot.png",
// while "plot.jpg" stays. A filter number outside 1..6 adds nothing.
std::string PictureFileName(const std::string& chosen, int32_t filterIndex) {
  if (chosen.empty() || !Extension(chosen).empty()) return chosen;
  return chosen + PlotPictureExtension(filterIndex);
}

// Returns a reference so that callers can both read and store the choice. The start value 4
// selects ".svg".
int32_t& LastPictureFilterIndex() {
  static int32_t index = 4;
  return index;
}

int32_t& LastPictureResolution() {
  static int32_t index = 0;
  return index;
}
// Runs during static initialisation; the function-local statics are set up on first call, so the
// references passed here are already valid.
static TStateRegistration pictureChoicesEntry{StateStartValues("PictureChoices", "tables/PlotTemplate.h",
                                                               TStateKind::Singleton, slTables, 3,
                                                               LastPictureFilterIndex(), LastPictureResolution())};

}  // namespace kov
