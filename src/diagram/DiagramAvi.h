// The movie item's properties without their dialog: the frame size read from
// an audio-visual file's header, the rules that keep the picture's shape
// while the size boxes are edited, and the reading of the dialog's boxes
// into the movie button.
//
// The frame size comes from the file's RIFF header: the first video stream's
// bitmap header (its "strf" chunk inside the "hdrl" list). Only AVI files
// are read; any other file shows at 352 by 240.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace kov {

struct TDiagramButton;

// The size a movie shows at when its file tells none.
constexpr int32_t DefaultMovieWidth = 352;
constexpr int32_t DefaultMovieHeight = 240;

struct TAviFrameSize {
  bool Read = false;  // the header gave a size
  int32_t Width = DefaultMovieWidth, Height = DefaultMovieHeight;
};

// The frame size of the first video stream of the AVI file Name (the file
// system's name, see AviFieldsOf for the item's own). A file that
// cannot be opened, is no AVI file, is cut short or has no video stream
// gives 352 by 240, not read.
TAviFrameSize ReadAVIFrameSize(const std::string& fileName);
// The same from the first Size bytes of a file.
TAviFrameSize ReadAVIFrameSize(const uint8_t* data, size_t size);
// The extension of Name, up to four characters, in upper case (".AVI").
std::string MovieExtension(const std::string& fileName);

// The movie options of a movie button.
bool MovieIncludesSound(const TDiagramButton& b);
bool MovieAutoRepeat(const TDiagramButton& b);
bool MovieLocksAspect(const TDiagramButton& b);
bool MovieShowsControls(const TDiagramButton& b);

// The boxes of the "Audio-Visual File properties" dialog, as text.
struct TAviDialogFields {
  std::string FileName;  // the diagram's text, as the item keeps it
  bool IncludeSound = true, AutoRepeat = false, LockAspect = true, ShowControls = false;
  std::string Left = "25", Top = "25", Width = "0", Height = "0";
  // The frame size read from the file (352 by 240 when none was read); the
  // lock box is enabled only when it was read.
  TAviFrameSize Frame;
};

// The fields of a new movie item, or of movie button B: left and top show a
// bound variable's name (an index outside the main program's variables
// counts as none), width and height their numbers ("0" below 1).
TAviDialogFields NewAviFields();
TAviDialogFields AviFieldsOf(const TDiagramButton& b);

// The file name changed: for a file that exists (also on the search path),
// its frame size; for an AVI file whose size was read, and for any file that
// is not AVI, the size boxes take the frame size.
void AviFileChanged(TAviDialogFields& f);

// Leaving a box with the aspect lock on (the lock box counts as leaving the
// width box). False when the box left holds no whole number: nothing changes.
enum class TAviBox { File, Left, Top, Width, Height, Lock };
bool LeaveAviBox(TAviDialogFields& f, TAviBox box);

// OK: the fields into movie button B (kind movie). Returns the box that
// refuses (a file that does not exist, a box that is neither a whole number
// nor a variable name; B then keeps what it had), or nothing: B took every
// field, its size, the movie size and the position variables. Left and top
// variables made new start at the box's present number within 0 and the
// screen's size less 10; width and height within the screen's size.
struct TAviApplyResult {
  bool Ok = false;
  TAviBox Refused = TAviBox::File;
};
TAviApplyResult ApplyAviFields(const TAviDialogFields& f, int32_t screenWidth, int32_t screenHeight,
                               TDiagramButton& b);

}  // namespace kov
