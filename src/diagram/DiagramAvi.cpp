#include "diagram/DiagramAvi.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <vector>

#include "compiler/VarTable.h"
#include "core/Numbers.h"
#include "core/Records.h"
#include "core/ProgramState.h"
#include "core/RunState.h"
#include "core/Settings.h"
#include "core/TextUtil.h"
#include "core/WorkspaceState.h"
#include "diagram/DiagramClip.h"
#include "diagram/DiagramModel.h"
#include "diagram/DiagramValues.h"
#include "core/Rounding.h"
#include "core/BinaryIO.h"

namespace kov {

bool MovieIncludesSound(const TDiagramButton& b) { return b.MovieFlag49 != 0; }
bool MovieAutoRepeat(const TDiagramButton& b) { return b.MovieFlags[0] != 0; }
bool MovieLocksAspect(const TDiagramButton& b) { return b.MovieFlags[1] != 0; }
bool MovieShowsControls(const TDiagramButton& b) { return b.MovieFlags[2] != 0; }

// ---- The RIFF header

namespace {

// The header lists are at the file's start; more than this is no header.
constexpr size_t MaxHeaderBytes = 1 << 20;

uint32_t U32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
         static_cast<uint32_t>(p[3]) << 24;
}

bool IsTag(const uint8_t* p, const char* tag) { return std::equal(p, p + 4, reinterpret_cast<const uint8_t*>(tag)); }

// One chunk: its tag and the bytes of its body, inside [begin, end).
struct TChunk {
  const uint8_t* Tag = nullptr;
  const uint8_t* Body = nullptr;
  size_t Size = 0;
};

// The chunks of [data, data + size) in order, each padded to an even length.
// False when a chunk claims more bytes than there are (a file cut short).
template <class F>
bool ForEachChunk(const uint8_t* data, size_t size, F f) {
  size_t at = 0;
  while (at + 8 <= size) {
    const TChunk c{data + at, data + at + 8, U32(data + at + 4)};
    if (c.Size > size - at - 8) return false;
    if (f(c)) return true;
    at += 8 + c.Size + (c.Size & 1);
  }
  return true;
}

// The size of the first video stream of the "hdrl" list's body.
TAviFrameSize FirstVideoStream(const uint8_t* hdrl, size_t size) {
  TAviFrameSize found;
  ForEachChunk(hdrl, size, [&](const TChunk& c) {
    if (!IsTag(c.Tag, "LIST") || c.Size < 4 || !IsTag(c.Body, "strl")) return false;
    bool video = false, done = false;
    ForEachChunk(c.Body + 4, c.Size - 4, [&](const TChunk& s) {
      if (IsTag(s.Tag, "strh")) {
        video = s.Size >= 4 && IsTag(s.Body, "vids");
        return !video;  // another kind of stream: look at the next list
      }
      if (IsTag(s.Tag, "strf") && video) {
        done = true;
        // A bitmap header: its size, then the width and the height (negative
        // for pictures stored top row first).
        if (s.Size < 12) return true;
        const auto w = static_cast<int32_t>(U32(s.Body + 4));
        const int64_t h = std::llabs(static_cast<int64_t>(static_cast<int32_t>(U32(s.Body + 8))));
        if (w > 0 && w <= 32767 && h > 0 && h <= 32767) {
          found.Read = true;
          found.Width = w;
          found.Height = static_cast<int32_t>(h);
        }
        return true;
      }
      return false;
    });
    return done;
  });
  return found;
}

}  // namespace

TAviFrameSize ReadAVIFrameSize(const uint8_t* data, size_t size) {
  if (!data || size < 12 || !IsTag(data, "RIFF") || !IsTag(data + 8, "AVI ")) return {};
  // The RIFF chunk's own size may run past what was read: the header lists
  // come first.
  TAviFrameSize found;
  ForEachChunk(data + 12, size - 12, [&](const TChunk& c) {
    if (!IsTag(c.Tag, "LIST") || c.Size < 4 || !IsTag(c.Body, "hdrl")) return false;
    found = FirstVideoStream(c.Body + 4, c.Size - 4);
    return true;
  });
  return found;
}

TAviFrameSize ReadAVIFrameSize(const std::string& fileName) {
  // A pipe, a device or a kernel file (/proc) would hold the program.
  if (!NonRegularFileKind(fileName).empty()) return {};
  std::ifstream in(fileName, std::ios::binary);
  if (!in) return {};
  std::vector<uint8_t> bytes(MaxHeaderBytes);
  in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  return ReadAVIFrameSize(bytes.data(), static_cast<size_t>(in.gcount()));
}

std::string MovieExtension(const std::string& fileName) {
  const size_t dot = fileName.find_last_of('.');
  const size_t slash = fileName.find_last_of("/\\");
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return std::string();
  std::string ext = fileName.substr(dot, 4);
  for (char& c : ext) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return ext;
}

// ---- The dialog's fields

TAviDialogFields NewAviFields() { return TAviDialogFields(); }

TAviDialogFields AviFieldsOf(const TDiagramButton& b) {
  TAviDialogFields f;
  f.FileName = b.Target;
  f.IncludeSound = MovieIncludesSound(b);
  f.AutoRepeat = MovieAutoRepeat(b);
  f.LockAspect = MovieLocksAspect(b);
  f.ShowControls = MovieShowsControls(b);
  const int32_t count = Workspace.MainProblem ? Workspace.MainProblem->Model.VariableCount : 0;
  auto place = [&](int16_t var, int number) {
    if (var >= 1 && var <= count) {
      const std::string name = MainVariableNameOf(var);
      if (!name.empty()) return name;
    }
    return std::to_string(number);
  };
  f.Left = place(b.MovieValues[0], b.Bounds.Left);
  f.Top = place(b.MovieValues[1], b.Bounds.Top);
  const int width = b.Bounds.Right - b.Bounds.Left, height = b.Bounds.Bottom - b.Bounds.Top;
  f.Width = std::to_string(width < 1 ? 0 : width);
  f.Height = std::to_string(height < 1 ? 0 : height);
  // The size read from an AVI header when the item was made.
  if (b.MovieValue55 > 0 && b.MovieValue57 > 0 && MovieExtension(b.Target) == ".AVI")
    f.Frame = {true, b.MovieValue55, b.MovieValue57};
  return f;
}

void AviFileChanged(TAviDialogFields& f) {
  f.Frame = TAviFrameSize();
  // The box's name is the diagram's text: the file system's name of it.
  const std::string file = TextFileName(f.FileName);
  if (!FileExistsOnPath(file)) return;
  auto showFrame = [&f] {
    f.Width = std::to_string(f.Frame.Width);
    f.Height = std::to_string(f.Frame.Height);
  };
  if (MovieExtension(f.FileName) != ".AVI") {
    showFrame();
    return;
  }
  f.Frame = ReadAVIFrameSize(file);
  for (size_t k = 0; !f.Frame.Read && k < Program.SearchDirectories.size(); ++k)
    f.Frame = ReadAVIFrameSize(Program.SearchDirectories[k] + "/" + file);
  if (f.Frame.Read) showFrame();
}

namespace {

bool WholeNumber(const std::string& text, int& n) {
  bool ok = false;
  TextToInteger(TrimBlanks(text), n, ok);
  return ok;
}

int Scaled(int32_t to, int value, int32_t from) {
  return RoundHalfAwayToInt(static_cast<double>(to) * value / static_cast<double>(from));
}

}  // namespace

bool LeaveAviBox(TAviDialogFields& f, TAviBox box) {
  if (!f.LockAspect) return true;
  // A frame of no size keeps the default shape.
  const int32_t fw = f.Frame.Width > 0 ? f.Frame.Width : DefaultMovieWidth;
  const int32_t fh = f.Frame.Height > 0 ? f.Frame.Height : DefaultMovieHeight;
  int n = 0;
  switch (box) {
    case TAviBox::Width:
    case TAviBox::Lock:
      if (!WholeNumber(f.Width, n)) return false;
      f.Height = std::to_string(Scaled(fh, n, fw));
      return true;
    case TAviBox::Height:
      if (!WholeNumber(f.Height, n)) return false;
      f.Width = std::to_string(Scaled(fw, n, fh));
      return true;
    default: return true;
  }
}

namespace {

// One place box: a whole number, or the name of a variable of the main
// program (made when new, starting at Current within 0 and Limit). False when
// it is neither, or holds a character that ends a name.
bool ReadPlaceBox(const std::string& box, int current, int limit, int16_t& var, int& number) {
  const std::string text = TrimBlanks(box);
  if (text.empty() || text.find_first_of(" =+-*/^(){},:;\r\"\xC0") != std::string::npos) return false;
  const char c = text[0];
  if (!std::isdigit(static_cast<unsigned char>(c)) && c != Settings.DecimalSeparator) {
    int before = 0, n = 0;
    {
      const TCurrentProblemScope inMain(Workspace.MainProblem ? Workspace.MainProblem : Workspace.CurrentProblem);
      before = Workspace.MainProblem ? Workspace.MainProblem->Model.VariableCount : 0;
      n = FindOrAddVariable(text, 0, 0);
    }
    if (n <= 0 || n > 32767) {
      if (Run.ErrorCode > 0) Run.ErrorCode = 0;
      return false;
    }
    var = static_cast<int16_t>(n);
    if (n > before)
      if (TVariableRec* v = DiagramVariable(n)) v->Value = std::clamp(current, 0, std::max(0, limit));
    return true;
  }
  bool ok = false;
  int value = 0;
  TextToInteger(text, value, ok);
  if (!ok || value < -32768 || value > 32767) return false;
  var = 0;
  number = value;
  return true;
}

}  // namespace

TAviApplyResult ApplyAviFields(const TAviDialogFields& f, int32_t screenWidth, int32_t screenHeight,
                               TDiagramButton& b) {
  if (f.FileName.empty() || !FileExistsOnPath(TextFileName(f.FileName))) return {false, TAviBox::File};
  const TAviBox boxes[4] = {TAviBox::Left, TAviBox::Top, TAviBox::Width, TAviBox::Height};
  const std::string* texts[4] = {&f.Left, &f.Top, &f.Width, &f.Height};
  const int limits[4] = {screenWidth - 10, screenHeight - 10, screenWidth, screenHeight};
  const int current[4] = {b.Bounds.Left, b.Bounds.Top, b.Bounds.Right - b.Bounds.Left, b.Bounds.Bottom - b.Bounds.Top};
  int16_t vars[4] = {};
  int numbers[4] = {current[0], current[1], current[2], current[3]};
  for (int k = 0; k < 4; ++k)
    if (!ReadPlaceBox(*texts[k], current[k], limits[k], vars[k], numbers[k])) return {false, boxes[k]};
  for (int k = 2; k < 4; ++k)
    if (numbers[k] < 1) numbers[k] = 25;
  b.Kind = dbMovie;
  b.Target = f.FileName;
  b.MovieFlag49 = f.IncludeSound ? 1 : 0;
  b.MovieFlags = {static_cast<uint8_t>(f.AutoRepeat ? 1 : 0), static_cast<uint8_t>(f.LockAspect ? 1 : 0),
                  static_cast<uint8_t>(f.ShowControls ? 1 : 0)};
  for (int k = 0; k < 4; ++k) b.MovieValues[static_cast<size_t>(k)] = vars[k];
  b.Bounds.Left = static_cast<int16_t>(numbers[0]);
  b.Bounds.Top = static_cast<int16_t>(numbers[1]);
  b.Bounds.Right = static_cast<int16_t>(std::min(32767, numbers[0] + numbers[2]));
  b.Bounds.Bottom = static_cast<int16_t>(std::min(32767, numbers[1] + numbers[3]));
  // A sound file shows no picture.
  if (MovieExtension(f.FileName) == ".WAV") {
    b.MovieValue55 = b.MovieValue57 = 0;
  } else if (f.Frame.Read && f.Frame.Width > 0 && f.Frame.Height > 0) {
    b.MovieValue55 = static_cast<int16_t>(f.Frame.Width);
    b.MovieValue57 = static_cast<int16_t>(f.Frame.Height);
  } else {
    b.MovieValue55 = DefaultMovieWidth;
    b.MovieValue57 = DefaultMovieHeight;
  }
  return {true, TAviBox::File};
}

}  // namespace kov
