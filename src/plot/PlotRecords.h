// The records of a plot: the plot itself (TPlotRec), its look-and-axes
// settings (TPlotSettingsRec), its text items (TPlotTextRec), its drawing
// objects (TDrawObjectRec, shared with the diagram window) and its curves
// (TPlotCurveRec). The stored parts of the last four are file formats: each
// has a fixed byte layout that documents hold, written and read field by
// field (little-endian) by the functions at the end of this header, never as
// a memory image. Reserved fields are kept as read and written back
// unchanged, so that copies and stored documents carry them.
//
// Conventions shared by every plot routine:
// - Axis slots of four-entry arrays: 0 top X axis (X2), 1 bottom X axis (X),
//   2 left Y axis (Y), 3 right Y axis (Y2). A curve picks its X axis with
//   XSide (1 bottom, 2 top) and its Y axis with YSide (1 left, 2 right).
// - Two-entry curve arrays are indexed [AxisX] = 1 and [AxisY] = 2; entry 0
//   is unused and never stored.
// - Colour numbers index the palette (ColorOfIndexRGB in core/DrawingCodes.h);
//   colour values (32 bits) are stored as the platform colour words
//   0x00BBGGRR (see ColorValueToRGB).
// - Rectangles are TSmallRect (left, top, right, bottom) in window pixels
//   from the window's scrolled origin.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "core/BinaryIO.h"
#include "core/DrawingCodes.h"
#include "core/Globals.h"

namespace kov {

struct TTableRec;

// ---- Axis slots
constexpr int AxisTop = 0;     // upper X axis (X2)
constexpr int AxisBottom = 1;  // lower X axis (X)
constexpr int AxisLeft = 2;    // left Y axis (Y)
constexpr int AxisRight = 3;   // right Y axis (Y2)
// Entries of a curve's two-entry arrays.
constexpr int AxisX = 1;
constexpr int AxisY = 2;

// ---- Palette numbers
enum TPaletteColor : int16_t {
  PalBlack = 0, PalBlue = 1, PalRed = 2, PalGreen = 3, PalPurple = 4, PalMaroon = 5,
  PalYellow = 6, PalLime = 7, PalOlive = 8, PalAqua = 9, PalGray = 10, PalFuchsia = 11,
  PalNavy = 12, PalTeal = 13, PalSilver = 14, PalOrange = 15, PalWhite = 16
};

// ---- Colour values as records store them: 0x00BBGGRR, or a system colour
// (top byte 0xFF) such as the button face.
constexpr uint32_t ColorValueBlack = 0x000000;
constexpr uint32_t ColorValueWhite = 0xFFFFFF;
constexpr uint32_t ColorValueButtonFace = 0xFF00000F;
// 0x00RRGGBB of a colour value; system colours give their light-theme
// colour (the button face 0xF0F0F0, others white).
uint32_t ColorValueToRGB(uint32_t value);
// The colour value of 0x00RRGGBB.
uint32_t RGBToColorValue(uint32_t rgb);

// ---- Style bits of texts and axis numbers
constexpr int16_t StyleBold = 1;
constexpr int16_t StyleItalic = 2;
constexpr int16_t StyleUnderline = 4;

// ---- Sizes of the stored layouts (bytes)
constexpr int PlotSettingsSize = 447;        // the whole settings block
constexpr int PlotSettingsStoredSize = 423;  // what documents keep (all but ScaleVariables)
constexpr int PlotSettingsOldSize = 79;      // settings of the oldest documents
constexpr int PlotTextSize = 408;
constexpr int PlotTextStoredSize = 152;      // one stored piece: everything before Text
constexpr int PlotTextOldStoredSize = 122;   // a stored piece of older documents
constexpr int PlotTextChunkLength = 80;      // characters per stored piece
constexpr int PlotTextStoredChunks = 3;      // pieces stored at most (240 characters)
constexpr int DrawObjectSize = 115;
constexpr int DrawObjectOldSize = 67;
constexpr int PlotCurveSize = 524;
constexpr int PlotCurveOldSize = 180;        // curves of older documents: up to Next
constexpr int PlotCurveOldestSize = 509;     // curves of the oldest documents (no size word)
// LegendCurve of the extra stored text item that carries the plot's name and
// ScaleVariables.
constexpr int16_t PlotNameItemMark = -99;

// ---- The 48-bit real of the oldest numeric format: byte 0 the exponent
// biased by 129 (0: the value 0), bytes 1..5 a 39-bit fraction with an
// implicit leading 1, low byte first, the top bit of byte 5 the sign.
// Values beyond its range are held at its largest magnitude; values too small
// become 0.
void WriteReal48(uint8_t* dest, Extended x);
Extended ReadReal48(const uint8_t* src);
// The "no value" of PropertyValue.
constexpr Extended NoPropertyValue = -999.0L;

// ---- The settings of a plot (the stored block is 423 bytes; ScaleVariables
// follow at 423 in the whole block of 447). Offsets in comments.
struct TPlotCurveRec;
using TCurveChain = std::vector<TPlotCurveRec>;

struct TPlotSettingsRec {
  TSmallRect PlotRect;                   // 0: the area inside the axes
  int16_t PixelsPerInchX = 0;            // 8
  int16_t PixelsPerInchY = 0;            // 10
  int16_t PropertyPlotFluid = 0;         // 12: substance of a property plot, else 0
  std::array<uint8_t, 4> AutoScale{};    // 14: by axis slot, 1 = scaled automatically
  int16_t BackgroundWhite = 0;           // 18: 0 button face, else white
  std::array<int16_t, 4> AxisColor{};    // 20: palette numbers by axis slot
  std::array<int16_t, 4> AxisStyle{};    // 28: style bits of the axis numbers
  std::array<int16_t, 4> AxisFont{};     // 36: font numbers
  std::array<int16_t, 4> AxisSize{};     // 44: font sizes; negative centres on the tick
  int16_t BorderColor = 0;               // 52
  uint8_t BorderThick = 0;               // 54: 0 thin, 1 thick
  int16_t Reserved55 = 0;                // 55: 1 at creation
  int16_t MajorTickSize = 0;             // 57: negative draws outside the rectangle
  int16_t MinorTickSize = 0;             // 59
  int16_t GridLineType = 0;              // 61: 0 solid, 1 dotted
  int16_t GridColor = 0;                 // 63
  int16_t ToolBarLeft = 0;               // 65
  int16_t ToolBarTop = 0;                // 67
  uint8_t PropertyUnits = 0;             // 69
  uint8_t TabOption = 0;                 // 70: 1 at creation
  uint8_t PrintDescription = 0;          // 71
  uint8_t Reserved72 = 0;                // 72
  uint32_t CurvesWord = 0;               // 73: the stored word of the Curves pointer (0 = none)
  uint8_t ColorBandLegend = 0;           // 77
  uint8_t ToolBarVisible = 0;            // 78
  std::array<uint8_t, 2> Reserved79{};   // 79
  std::string Description;               // 81: string[255]
  int32_t Reserved337 = 0;               // 337
  std::array<uint8_t, 12> View3DOptions{};  // 341: [1..11] check boxes of the 3-D view
  std::array<uint8_t, 4> AxisReversed{};    // 352
  uint8_t TimeSequence = 0;              // 356: 0 off, 1 on, 2 repeating
  int16_t WindowHeight = 0;              // 357
  int16_t WindowWidth = 0;               // 359
  std::array<int16_t, 4> AxisShift{};    // 361
  std::array<int32_t, 10> View3DValues{};   // 369: [1..9] track bars of the 3-D view
  std::array<int16_t, 4> AxisTextAngle{};   // 405
  int16_t AnimationSpeed = 0;            // 413
  int16_t AnimatePanelLeft = 0;          // 415
  int16_t AnimatePanelTop = 0;           // 417
  uint32_t TabColor = 0;                 // 419: colour value
  std::array<int16_t, 13> ScaleVariables{};  // 423: [1..12] min, max, interval per axis slot 0..3

  // The curves, in chain order (the first is the head, which carries the
  // plot's kind and the scales of the bottom X and left Y axes). Not part of
  // the byte layout: documents store curves separately.
  TCurveChain Curves;
};

// ---- A text item (408 bytes; documents keep the first 152 once per
// 80-character piece of Text).
struct TPlotTextRec {
  std::string StoredChunk;               // 0: string[80], one piece while storing
  TSmallRect TextRect;                   // 81: right/bottom 999 = not yet measured
  uint32_t FontHandle = 0;               // 89: kept as stored, never used as a font
  TSmallRect HomeRect;                   // 93
  int16_t LegendCurve = 0;               // 101: curve drawn in front (legend), 0 none
  int16_t TextColor = 0;                 // 103: palette number
  int16_t TextSize = 0;                  // 105
  int16_t TextFont = 0;                  // 107: font number
  float DisplayState = 0;                // 109: negative = not drawn
  int16_t TextStyle = 0;                 // 113: style bits
  uint8_t Opaque = 0;                    // 115
  uint8_t Framed = 0;                    // 116
  uint8_t Orientation = 0;               // 117: 0 horizontal, 1 vertical, 2 by Angle
  int16_t Angle = 0;                     // 118
  uint8_t Selected = 0;                  // 120
  uint8_t Reserved121 = 0;               // 121
  uint8_t ChunkFollows = 0;              // 122: stored pieces 2 and 3
  uint8_t AsWritten = 0;                 // 123: 1 drawn as it stands, no codes read (a fluid's name)
  std::array<uint8_t, 3> Reserved124{};  // 124
  uint8_t ShowVarName = 1;               // 127
  uint8_t ShowVarUnits = 1;              // 128
  uint8_t AutoUpdateValue = 0;           // 129
  int16_t VariableIndex = 0;             // 130
  int16_t AxisTitleMark = 0;             // 132: 1 bottom X, 2 left Y, 3 right Y, 4 top X title
  int16_t VerticalExtent = 0;            // 134
  int16_t FrameNumber = 0;               // 136: time-sequence frame
  int16_t PointNumber = 0;               // 138
  std::array<int32_t, 2> Reserved140{};  // 140
  int16_t PointOffsetX = 0;              // 148
  int16_t PointOffsetY = 0;              // 150
  std::string Text;                      // 152: string[255] with its markup
};

// ---- A drawing object (115 bytes), of the plot window and the diagram.
constexpr uint8_t ObjectLine = 0;
constexpr uint8_t ObjectRectangle = 1;
constexpr uint8_t ObjectEllipse = 2;
constexpr uint8_t ObjectPicture = 3;

struct TDrawObjectRec {
  uint8_t Kind = 0;                      // 0: 0 line, 1 rectangle, 2 ellipse, 3 picture
  int16_t LineType = 0;                  // 1: 1..8; boxes 1/2 solid, 3 dotted, 4 no border
  int16_t Reserved3 = 0;                 // 3
  TSmallRect ObjRect;                    // 5: a line runs (Left, Top) to (Right, Bottom)
  uint32_t LineColor = 0;                // 13: colour value
  uint32_t FillColor = 0;                // 17: colour value
  int16_t LineColorVariable = 0;         // 21
  int16_t FillColorVariable = 0;         // 23
  int16_t RotationAngle = 0;             // 25
  int16_t AngleVariable = 0;             // 27
  std::array<int16_t, 11> Reserved29{};  // 29
  int16_t LinkedPlot = 0;                // 51
  uint8_t ArrowStyle = 0;                // 53: 0 none, 1..4
  uint8_t Selected = 0;                  // 54
  uint8_t Locked = 0;                    // 55
  uint8_t SingleArrow = 0;               // 56: 1 head at the end only
  int16_t GroupNumber = 0;               // 57
  int16_t Corner = 0;                    // 59: corner radius; arrow size of a line
  int16_t Reserved61 = 0;                // 61
  int16_t Reserved63 = 0;                // 63: not set at creation
  int16_t FillStyle = 0;                 // 65: 0 clear, 1 solid, 2..7 hatchings
  TSmallRect PrintRect;                  // 67
  std::array<uint8_t, 4> PictureOptions{};  // 75: [2] Transparent, [3] FillWindow
  uint8_t FrameHidden = 0;               // 79
  int16_t HideVariable = 0;              // 80
  uint8_t Hidden = 0;                    // 82
  std::array<int16_t, 5> PosVariables{}; // 83: [1..4]
  int16_t FrameNumber = 0;               // 91
  uint8_t ClipToPlot = 0;                // 93
  uint8_t Reserved94 = 0;                // 94
  float ObjScale = 1.0f;                 // 95
  int32_t EmbeddedPlot = 0;              // 99
  std::array<int32_t, 2> Reserved103{};  // 103
  uint32_t PictureWord = 0;              // 111: the stored word of the Picture pointer

  // The picture of a picture object, owned: the bytes documents store after
  // the record (empty = none).
  std::vector<uint8_t> Picture;

  uint8_t Transparent() const { return PictureOptions[2]; }
  uint8_t FillWindow() const { return PictureOptions[3]; }
};

// ---- A curve (524 bytes). Other names used for these fields in the plot
// drawing: PlotKind = CurveKind, XLog/YLog = LogScale, XGrid/YGrid =
// GridLines, XMin/YMin = ScaleMin, XMax/YMax = ScaleMax, XColumn/YColumn =
// SourceColumn, XIntervals/YIntervals = Divisions, XName/YName = AxisName,
// LineValue = PropertyValue, SmoothFlag = SmoothAllowed, XTicks29/YTicks29 =
// LogTicks, XErrorShown/YErrorShown = ErrorBars, XErrorUpper/YErrorUpper =
// PlusErrors, XErrorLower/YErrorLower = MinusErrors, SourceKind = TableKind,
// YAxis = YSide, XAxis = XSide, XDigits/YDigits = LabelDigits,
// XNumberStyle/YNumberStyle = LabelFormat, XMinorTicks/YMinorTicks =
// MinorCount, LineStyle = LineType, SymbolKind = Symbol, CurveColor = Color,
// AutoUpdate = HotWire, XZeroLine/YZeroLine = ZeroLine, SourceTab =
// TabNumber, ErrorSymmetric = SameErrors, SourceTable = TableRec, ZVariable =
// ZColumn, XTickInterval/YTickInterval = ScaleInterval, XErrorKind/YErrorKind
// = PlusErrorKind, XErrorLowerKind/YErrorLowerKind = MinusErrorKind,
// XErrorTable.. = PlusErrorTable, MinusErrorTable, XErrorColumn.. =
// PlusErrorColumn, MinusErrorColumn, XErrorValue.. = PlusErrorValue,
// MinusErrorValue, XErrorTab.. = PlusErrorTab, MinusErrorTab, SegmentColor =
// FillColor, ColorVarName = ZCaption.
constexpr uint8_t CurveKindXY = 0;
constexpr uint8_t CurveKindSegments = 4;
constexpr uint8_t CurveKindBands = 5;
constexpr uint8_t CurveKind3D = 6;
constexpr uint8_t CurveKindPreparing = 7;

// Table kinds of TableKind.
constexpr int16_t TableKindParametric = 1;
constexpr int16_t TableKindLookup = 2;
constexpr int16_t TableKindArrays = 3;
constexpr int16_t TableKindIntegral = 4;

// Label formats.
constexpr uint8_t LabelExponential = 0;
constexpr uint8_t LabelFixed = 1;
constexpr uint8_t LabelHidden = 2;
constexpr uint8_t LabelAutomatic = 3;
constexpr uint8_t LabelStrings = 4;

template <class T>
using TAxisPair = std::array<T, 3>;  // [AxisX], [AxisY]; [0] unused

struct TPlotCurveRec {
  // Point data: PointCount entries each (entry k of the stored 1-based array
  // is [k - 1] here). An empty error array is a nil one. Every vector holds
  // PointCount values or none; the head curve left by a failed build may
  // count points while having no values (then it is drawn and stored empty).
  int16_t PointCount = 0;                // 0
  std::vector<Extended> XValues;         // 2 (pointer)
  std::vector<Extended> YValues;         // 6 (pointer)
  uint8_t CurveKind = 0;                 // 10: 0 X-Y; 4, 5, 6 X-Y-Z; 7 while prepared
  uint8_t Smoothing = 0;                 // 11: 1 spline, 2..9 moving average, 241..255 polynomial
  TAxisPair<uint8_t> LogScale{};         // 12
  TAxisPair<uint8_t> GridLines{};        // 14
  TAxisPair<Extended> ScaleMin{};        // 16
  TAxisPair<Extended> ScaleMax{};        // 36
  int16_t FirstRow = 0;                  // 56
  int16_t LastRow = 0;                   // 58
  TAxisPair<int16_t> SourceColumn{};     // 60
  TAxisPair<int16_t> Divisions{};        // 64
  TAxisPair<std::string> AxisName{};     // 68, 99: string[30]
  Extended PropertyValue = NoPropertyValue;  // 130: 48-bit real
  uint8_t SmoothAllowed = 0;             // 136
  TAxisPair<uint8_t> LogTicks{};         // 137
  TAxisPair<uint8_t> ErrorBars{};        // 139
  TAxisPair<std::vector<Extended>> PlusErrors{};  // 141 (pointers)
  int16_t TableKind = 0;                 // 149
  int16_t YSide = 1;                     // 151: 1 left, 2 right
  int16_t CurveNumber = 0;               // 153
  TAxisPair<int16_t> LabelDigits{};      // 155
  TAxisPair<uint8_t> LabelFormat{};      // 159
  TAxisPair<int16_t> MinorCount{};       // 161
  int16_t SymbolSize = 0;                // 165
  int16_t SymbolEvery = 0;               // 167
  int16_t LineType = 0;                  // 169
  int16_t Symbol = 0;                    // 171
  int16_t Color = 0;                     // 173: palette number
  uint8_t HotWire = 0;                   // 175: automatic update
  TAxisPair<int16_t> ZeroLine{};         // 176
  // 180: Next (pointer) -- the chain is the TCurveChain vector.
  int32_t TabNumber = 0;                 // 184
  uint8_t AllRows = 0;                   // 188
  uint8_t SameErrors = 1;                // 189
  std::array<uint8_t, 14> Reserved190{}; // 190
  TTableRec* TableRec = nullptr;         // 204 (pointer, not owned; may outlive its table:
                                         // compare it, read through it only once found in the list)
  int16_t XSide = 1;                     // 208: 1 bottom, 2 top
  int16_t ZColumn = 0;                   // 210
  TAxisPair<Extended> ScaleInterval{};   // 212: 0 = not set
  int16_t FillColor = -1;                // 232
  int16_t FrameNumber = 0;               // 234
  TAxisPair<int16_t> PlusErrorKind{};    // 236
  TAxisPair<int16_t> MinusErrorKind{};   // 240
  TAxisPair<std::vector<Extended>> MinusErrors{};  // 244 (pointers)
  TAxisPair<int16_t> PlusErrorTable{};   // 252
  TAxisPair<int16_t> MinusErrorTable{};  // 256
  TAxisPair<int16_t> PlusErrorColumn{};  // 260
  TAxisPair<int16_t> MinusErrorColumn{}; // 264
  std::string ZName;                     // 268: string[30]
  std::string ZCaption;                  // 299: string[30]
  TAxisPair<Extended> PlusErrorValue{};  // 330
  TAxisPair<Extended> MinusErrorValue{}; // 350
  TAxisPair<int16_t> PlusErrorTab{};     // 370
  TAxisPair<int16_t> MinusErrorTab{};    // 374
  std::array<uint8_t, 146> Reserved378{};  // 378

  // The stored words of the pointer fields as last read (written back for a
  // pointer that is set, so that a document read and written again keeps its
  // bytes; a set pointer without a kept word is written as 1).
  enum TPointerSlot { PtrX, PtrY, PtrPlusX, PtrPlusY, PtrNext, PtrTable, PtrMinusX, PtrMinusY, PtrCount };
  std::array<uint32_t, PtrCount> PointerWords{};
  // Not stored: the name of the source table (parametric and lookup), by
  // which automatic update finds the table again after its record was
  // replaced.
  std::string SourceTableName;

  bool IsHotWire() const { return HotWire != 0; }
  // The number of points to draw: PointCount, or the values held when a
  // curve holds more points than the 16-bit count can say (a curve from a
  // table of more than 32767 runs); never more than both arrays hold.
  int PointTotal() const {
    const size_t held = std::min(XValues.size(), YValues.size());
    if (held > 32767) return static_cast<int>(held);
    return PointCount <= 0 ? 0 : static_cast<int>(std::min<size_t>(held, static_cast<size_t>(PointCount)));
  }
  // Sets the values and PointCount together (PointCount holds at most 32767).
  void SetPoints(std::vector<Extended> x, std::vector<Extended> y) {
    XValues = std::move(x);
    YValues = std::move(y);
    const size_t n = std::min(XValues.size(), YValues.size());
    PointCount = static_cast<int16_t>(std::min<size_t>(n, 32767));
  }
  // Values held for every counted point (a curve without them draws nothing).
  bool HasValues() const { return PointTotal() > 0; }
};

// ---- A plot (one tab). Not a stored layout: documents store its settings,
// curves, text items and objects.
// The plot window's mark of the record it loaded its working copy from, so
// that a record made anew (even at a reused address) is not taken for it.
// Never stored; a copy of a record is another record and starts unmarked,
// and an assignment keeps the target's own mark.
struct TRecordMark {
  int32_t Value = 0;
  TRecordMark() = default;
  TRecordMark(const TRecordMark&) {}
  TRecordMark& operator=(const TRecordMark&) { return *this; }
};

struct TPlotRec {
  int16_t FrameLeft = 0;
  int16_t FrameRight = 0;
  int16_t FrameBottom = 0;
  int16_t FrameTop = 0;
  TPlotSettingsRec Settings;
  TPlotSettingsRec SavedSettings;        // copy written with Settings (its Curves stay empty)
  int32_t PlotNumber = 0;                // 1-based place in the plot list
  int32_t MenuText = -1;                 // index into TextItems, -1 none
  int32_t SelectedText = -1;             // index into TextItems, -1 none
  std::vector<TPlotTextRec> TextItems;   // drawn in list order
  std::vector<TPlotTextRec> TextUndo;
  std::vector<TDrawObjectRec> Objects;   // first = furthest back
  std::vector<TDrawObjectRec> ObjectUndo;
  int32_t OldFrameRight = 0;
  int32_t OldFrameBottom = 0;
  int32_t EditItem = -1;
  uint8_t EditKind = 0;                  // 1 text item, 2 object, 0 none
  int32_t Reserved = 0;
  std::string PlotName;                  // string[80]: the tab caption
  uint8_t UndoKinds = 0;                 // 1 text items, 2 objects, 4 settings and curves
  bool HasUndoCurves = false;            // UndoCurves holds a copy (it may be empty)
  TCurveChain UndoCurves;
  std::array<uint8_t, 2> Reserved2{};
  int32_t HitText = -1;
  int32_t View3DA = 0;
  int32_t View3DB = 0;
  TRecordMark WindowMark;                // not part of the stored record
};

// Undo bits of UndoKinds.
constexpr uint8_t UndoTexts = 1;
constexpr uint8_t UndoObjects = 2;
constexpr uint8_t UndoSettingsAndCurves = 4;

// ---- Byte layouts. Writers append exactly the record's size; readers take
// exactly that many bytes (R.Failed() when the block is short). The
// ...Prefix readers lay the first Count bytes of an older, shorter layout
// over the record's present contents (the fields beyond Count keep their
// values), which is how older documents read.
void WritePlotSettings(TByteWriter& W, const TPlotSettingsRec& S, bool WithScaleVariables = false);
void ReadPlotSettings(TByteReader& R, TPlotSettingsRec& S, bool WithScaleVariables = false);
void ReadPlotSettingsPrefix(const uint8_t* Data, size_t Count, TPlotSettingsRec& S);

void WritePlotText(TByteWriter& W, const TPlotTextRec& T);  // 408 bytes
void ReadPlotText(TByteReader& R, TPlotTextRec& T);
void WritePlotTextStored(TByteWriter& W, const TPlotTextRec& T);  // 152 bytes
void ReadPlotTextPrefix(const uint8_t* Data, size_t Count, TPlotTextRec& T);

void WriteDrawObject(TByteWriter& W, const TDrawObjectRec& O);  // 115 bytes
void ReadDrawObject(TByteReader& R, TDrawObjectRec& O);
void ReadDrawObjectPrefix(const uint8_t* Data, size_t Count, TDrawObjectRec& O);

// HasNext: the curve is not the last of its chain (its Next word is set).
// The value arrays are not part of the record; pointer words are written as
// the kept word (or 1) when the array or link is present, else 0.
void WritePlotCurve(TByteWriter& W, const TPlotCurveRec& C, bool HasNext);
void ReadPlotCurve(TByteReader& R, TPlotCurveRec& C);
// Whether the stored record (at least 184 bytes read) had the pointer word
// of Slot set: how a reader knows which arrays follow.
bool StoredPointerSet(const TPlotCurveRec& C, TPlotCurveRec::TPointerSlot Slot);

}  // namespace kov
