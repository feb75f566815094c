#include "core/Messages.h"

#include "core/MessageTally.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <system_error>
#include <utility>
#include <vector>

#include "core/BinaryIO.h"
#include "core/CoreHooks.h"
#include "core/Globals.h"
#include "core/QuotedParam.h"
#include "core/MessageNumbers.h"
#include "core/NotedFileNames.h"
#include "core/ProgramState.h"
#include "core/RunState.h"
#include "core/StateRegistry.h"
#include "core/UserInterface.h"
#include "core/TextUtil.h"

namespace kov {

namespace {

TMessageCatalogue& Catalogue() { return Program.Messages; }

std::string& ReportedMessage() { return Run.ReportedMessage; }

// "\n" is a line break and "\\" a backslash; any other backslash stays.
std::string Unescape(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\\' && i + 1 < text.size()) {
      if (text[i + 1] == 'n') { out += '\n'; ++i; continue; }
      if (text[i + 1] == '\\') { out += '\\'; ++i; continue; }
    }
    out += text[i];
  }
  return out;
}

// Reads one catalogue file; false when it cannot be opened.
bool ReadCatalogueFile(const std::string& path, std::map<int, std::string>& texts) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() || line[0] == '#') continue;
    std::size_t tab = line.find('\t');
    if (tab == std::string::npos || tab == 0) continue;
    char* end = nullptr;
    long id = std::strtol(line.c_str(), &end, 10);
    if (end != line.c_str() + tab || id <= 0) continue;
    std::string text = line.substr(tab + 1);
    // An optional last field "*" marks a text written for this program.
    std::size_t mark = text.find('\t');
    if (mark != std::string::npos) text.erase(mark);
    texts[static_cast<int>(id)] = Unescape(Utf8ToText(text));
  }
  return true;
}

void EnsureLoaded() {
  // The catalogue follows ProgramDir: set at start-up (or by a test), it is
  // read again on the next use.
  if (!Catalogue().Loaded || Catalogue().LoadedFrom != Program.ProgramDir) LoadMessageCatalogue();
}

}  // namespace

int LoadMessageCatalogue() {
  TMessageCatalogue& cat = Catalogue();
  cat.Loaded = true;
  cat.LoadedFrom = Program.ProgramDir;
  std::map<int, std::string> texts;
  ReadCatalogueFile(Program.ProgramDir + MessageFileName, texts);
  int count = static_cast<int>(texts.size());
  if (count > 0) {
    cat.Texts = std::move(texts);
  } else if (cat.Texts.empty()) {
    // A program folder without a catalogue must not leave every message
    // blank: fall back to the data folder the program was built with.
#ifdef KOV_SOURCE_DATA_DIR
    ReadCatalogueFile(std::string(KOV_SOURCE_DATA_DIR) + "/" + MessageFileName, cat.Texts);
#endif
  }
  return count;
}

namespace {

// True for the numbers the program refers to by name: the catalogue shipped
// with the program holds a text for every one of them.
bool IsNamedMessage(int id) {
  static constexpr int32_t named[] = {
#define KOV_MESSAGE_NUMBER_VALUE(Name, Number) Number,
      KOV_MESSAGE_NUMBERS(KOV_MESSAGE_NUMBER_VALUE)
#undef KOV_MESSAGE_NUMBER_VALUE
  };
  for (int32_t n : named)
    if (n == id) return true;
  return false;
}

}  // namespace

const std::string& RawMessageText(int id) {
  EnsureLoaded();
  TMessageCatalogue& cat = Catalogue();
  auto it = cat.Texts.find(id);
  if (it != cat.Texts.end()) return it->second;
  // A cut or damaged catalogue file must not turn a message into an empty
  // text: say which number it lacks. Numbers the program never names keep
  // the empty text.
  if (IsNamedMessage(id)) {
    cat.Lacking = "Message " + std::to_string(id) + " is missing from the message file " +
              MessageFileName + ": the file is damaged or incomplete.";
    return cat.Lacking;
  }
  return cat.Missing;
}

bool HasMessage(int id) {
  EnsureLoaded();
  return Catalogue().Texts.count(id) != 0;
}

void GetMessageText(int /*table*/, int id, std::string& text) {
  text = RawMessageText(id);
  // A file that was not found under a name holding "?": the "?" is most
  // likely a character of the name that the program's text could not hold
  // (a Cyrillic name read from a document, a lookup file or a macro), and
  // the message says so, wherever the name came from.
  const std::string& named = Run.MessageParams[1];
  const bool notFound = id == msgNotFound || id == msgLookupTableNotFound || id == msgFileNotFound ||
                        id == msgFileNotFoundBrowse;
  const std::string hint =
      notFound && !named.empty() && named[0] != LiteralParamMark ? QuestionMarkNameHint(named) : std::string();
  if (!hint.empty() && id == msgFileNotFoundBrowse) {
    // Before its question.
    const size_t q = text.find("  Do you");
    text = q == std::string::npos ? text + hint : text.substr(0, q) + hint + text.substr(q);
  } else {
    text += hint;
  }
  // Search on after each inserted parameter, so that a parameter's own text
  // (say one ending in "%") never joins the rest of the message into a new
  // placeholder.
  std::size_t from = 0;
  for (;;) {
    std::size_t p = text.find("%%", from);
    if (p == std::string::npos) return;
    char digit = p + 2 < text.size() ? text[p + 2] : '\0';
    if (digit < '1' || digit > '4') {
      // Not a placeholder: leave it as it stands.
      from = p + 2;
      continue;
    }
    std::string& param = Run.MessageParams[digit - '0'];
    // A quoted text of the user's is inserted as it stands: the search goes
    // on after it, so its "%%" can never be taken for a placeholder.
    const bool literal = !param.empty() && param[0] == LiteralParamMark;
    if (!literal && param.find("%%") != std::string::npos) param = "****";
    // A parameter is the program's text: a file system's name was made
    // program text where it was set (NotedFileName, FileNameText), so its
    // bytes are never looked at here to tell what they are.
    const std::string inserted = literal ? param.substr(1) : param;
    text = text.substr(0, p) + inserted + text.substr(p + 3);
    from = p + inserted.size();
  }
}

void SetLiteralMessageParam(int n, const std::string& text) {
  if (n < 1 || n > 4) return;
  Run.MessageParams[n] =
      LiteralParamMark + (text.size() > static_cast<size_t>(MaxParamLength) ? text.substr(0, MaxParamLength) : text);
}

std::string MessageText(int id) {
  std::string text;
  GetMessageText(1000, id, text);
  return text;
}

uint8_t MessageKindIcon(int kind) {
  switch (std::abs(kind)) {
    case 0: case 3: return miError;
    case 2: case 4: case 6: return miWarning;
    default: return miInformation;
  }
}

void MessageKindLabel(uint8_t icon, std::string& label) {
  switch (icon) {
    case miWarning: label = "Warning"; break;
    case miError: label = "Error"; break;
    default: label = "Information"; break;
  }
}

void ThrottledBeep() {
  TUserInterface& ui = UI();
  int64_t now = ui.TickCount();
  if (std::llabs(now - static_cast<int64_t>(Run.LastBeepTick)) > 1000) {
    ui.Beep();
    Run.LastBeepTick = ui.TickCount();
  }
}

namespace {

// The answer of a box nobody sees: its default button.
int DefaultAnswer(int kind) {
  switch (kind) {
    case 3: case 5: case 6: case 7: case 8: return mrYes;
    default: return mrOK;
  }
}

}  // namespace

namespace {

struct TMessageTally {
  int32_t Errors = 0;
  std::string Shown;
};
TMessageTally& Tally() {
  static TMessageTally tally;
  return tally;
}
TStateRegistration tallyEntry{StateValue("MessageTally", "core/MessageTally.h", TStateKind::Object, slCore, Tally())};

}  // namespace

int32_t ErrorsReported() { return Tally().Errors; }
void CountReportedError() { ++Tally().Errors; }
void WithdrawReportedError() {
  if (Tally().Errors > 0) --Tally().Errors;
}
const std::string& LastShownMessage() { return Tally().Shown; }

namespace {

// The names NotedFileName noted, the newest last: each as the program's text
// and as the file system has it.
using TNotedNames = std::vector<std::pair<std::string, std::string>>;
TNotedNames& NotedNames() {
  static TNotedNames noted;
  return noted;
}
TStateRegistration notedNamesEntry{
    StateValue("NotedFileNames", "core/NotedFileNames.h", TStateKind::Object, slCore, NotedNames())};

}  // namespace
void NoteShownMessage(const std::string& text) { Tally().Shown = text; }
void ForgetShownMessage() { Tally().Shown.clear(); }

const std::string& LastReportedMessage() { return ReportedMessage(); }

void ForgetReportedMessage() { ReportedMessage().clear(); }

void NoteReportedMessage(const std::string& line) {
  std::string text = line;
  for (const char* label : {"Error: ", "Warning: ", "Information: "})
    if (text.rfind(label, 0) == 0) text.erase(0, std::char_traits<char>::length(label));
  ReportedMessage() = std::move(text);
}

namespace {

// Cautious: a question whose Yes gives up work or runs, deletes or
// overwrites something; its box answers No to Enter and Esc, and so does a
// run without a user.
// Batch work (a macro file run, an outside command) talks through the run
// log; but where a person sits at the window (UI().CanAskUser()), the errors
// are shown to that person too, and so is a question that must be answered
// by a person (ToPerson): a batch mode inside the window never hides them.
// Utf8Text, when given, is the same text in UTF-8 with a file's name kept
// whole: the box shows it (Text is the program's text for logs and notes).
int ShowMessage(const std::string& text, int kind, bool beep, bool cautious, bool toPerson = false,
                const std::string* utf8Text = nullptr) {
  if (beep) ThrottledBeep();
  bool runPending = kind >= 0;
  kind = std::abs(kind);
  if (kind > 8) kind = 0;
  TUserInterface& ui = UI();
  if (runPending) ui.ProcessPendingEvents();

  void* savedChild = Run.ActiveChildForm;
  Run.ActiveChildForm = nullptr;
  int helpContext = Run.PendingHelpContext > 0 ? Run.PendingHelpContext : 0;

  // The program folder is current while the box is up (help and file
  // dialogs opened from it start there); a folder that is gone is no failure.
  std::error_code ec;
  std::filesystem::path savedDir = std::filesystem::current_path(ec);
  bool haveSavedDir = !ec;
  if (!Program.ProgramDir.empty()) std::filesystem::current_path(Program.ProgramDir, ec);

  std::string label;
  const uint8_t icon = MessageKindIcon(kind);
  MessageKindLabel(icon, label);
  NoteReportedMessage(label + ": " + text);
  if (Run.BatchMode || Run.MacroPlaying) ui.AppendRunLog(label + ": " + text);
  // An error said is a failure of the work, whether or not the work goes on.
  if (icon == miError) CountReportedError();
  const bool shownAnyway = ui.CanAskUser() && (toPerson || icon == miError);
  if (!Run.BatchMode || shownAnyway) NoteShownMessage(text);

  int result;
  if (Run.BatchMode && !shownAnyway) {
    result = cautious ? mrNo : DefaultAnswer(kind);
  } else if (utf8Text) {
    result = ui.ShowFileMessage(*utf8Text, kind, cautious);
  } else if (const std::string named = MessageTextToUtf8(text); named != TextToUtf8(text)) {
    // A file's name noted where the message was composed.
    result = ui.ShowFileMessage(named, kind, cautious);
  } else if (cautious) {
    result = ui.ShowCautiousQuestion(text, kind);
  } else {
    const TCoreHooks& hooks = CoreHooks();
    bool offerTraceback = hooks.TracebackAvailable && hooks.TracebackAvailable() &&
                          (kind == 0 || kind == 1 || kind == 2 || kind == 4);
    result = ui.ShowMessageBox(text, kind, helpContext, offerTraceback);
  }

  if (haveSavedDir) std::filesystem::current_path(savedDir, ec);
  Run.ActiveChildForm = savedChild;
  Run.PendingHelpContext = 0;
  return result;
}

}  // namespace

int DisplayMessage(const std::string& text, int kind, bool beep) { return ShowMessage(text, kind, beep, false); }

int AskCautiousQuestion(const std::string& text, int kind, bool beep) {
  return ShowMessage(text, kind, beep, true);
}

std::string NotedFileName(const std::string& name) {
  const std::string text = FileNameText(name);
  const std::string& whole = name;
  if (TextToUtf8(text) != whole) {
    auto& noted = NotedNames();
    std::erase_if(noted, [&](const auto& n) { return n.first == text; });
    // A few are enough: a message is shown soon after it is composed.
    if (noted.size() >= 8) noted.erase(noted.begin());
    noted.emplace_back(text, whole);
  }
  return text;
}

std::string MessageTextToUtf8(const std::string& text) {
  const auto& noted = NotedNames();
  if (noted.empty()) return TextToUtf8(text);
  std::string out, plain;
  for (size_t i = 0; i < text.size();) {
    bool named = false;
    // The newest name first: a shorter older one may be a part of it.
    for (auto n = noted.rbegin(); n != noted.rend(); ++n) {
      if (!n->first.empty() && text.compare(i, n->first.size(), n->first) == 0) {
        out += TextToUtf8(plain) + n->second;
        plain.clear();
        i += n->first.size();
        named = true;
        break;
      }
    }
    if (!named) plain += text[i++];
  }
  return out + TextToUtf8(plain);
}

int DisplayFileMessage(const std::string& utf8Text, int kind, bool beep) {
  return ShowMessage(FileNameText(utf8Text), kind, beep, false, false, &utf8Text);
}

int AskCautiousFileQuestion(const std::string& utf8Text, int kind, bool beep) {
  return ShowMessage(FileNameText(utf8Text), kind, beep, true, false, &utf8Text);
}

std::string FileMessageText(int id, int n, const std::string& name) {
  // A mark no message holds stands in for the name, which is put in after
  // the message became UTF-8 (with any other name noted for it whole).
  const std::string mark = "\x01";
  SetLiteralMessageParam(n, mark);
  // The run log and kovsolve take the program's text of the message: there
  // too the name reads whole.
  NotedFileName(name);
  std::string text = MessageTextToUtf8(MessageText(id));
  const size_t at = text.find(mark);
  if (at != std::string::npos) text.replace(at, mark.size(), name);
  return text;
}

int AskRiskyFileQuestion(const std::string& utf8Text, int kind, bool beep) {
  if (UI().CanAskUser()) return ShowMessage(FileNameText(utf8Text), kind, beep, true, true, &utf8Text);
  return AskRiskyQuestion(FileNameText(utf8Text), kind, beep);
}

int AskRiskyQuestion(const std::string& text, int kind, bool beep) {
  // Whatever runs the work, a person at the window answers for it.
  if (UI().CanAskUser()) return ShowMessage(text, kind, beep, true, true);
  // Nobody answers: the question is logged as a batch run logs it, with the
  // refusal after it, and the command goes on as after a No.
  std::string label;
  MessageKindLabel(MessageKindIcon(kind), label);
  UI().AppendRunLog(label + ": " + text);
  const std::string refusal = MessageText(msgRiskyQuestionRefused);
  UI().AppendRunLog("Information: " + refusal);
  NoteReportedMessage(text + "  " + refusal);
  // Yes, No and Cancel: Cancel leaves everything as it was (No may mean
  // "go on without saving").
  switch (std::abs(kind)) {
    case 3: case 5: case 6: case 7: return mrNo;
    default: return mrCancel;
  }
}

void ShowIOError(int code) {
  SetMessageParam(1, std::to_string(code));
  std::string text;
  switch (code) {
    case 0:
    case 101:
      text = "Unable to complete writing the file:  Disk full";
      break;
    case 5:
      GetMessageText(1000, msgAccessDenied, text);
      break;
    case 32:
      GetMessageText(1000, msgSharingViolation, text);
      break;
    case IONotARegularFile:
      // Refused before it was opened: "access denied ... read-only" would send
      // the user to the file's permissions.
      text = "This is not a file that can be read: it is a folder, a named pipe, a device or a file of the "
             "system (/proc, /sys).";
      break;
    case 103:
    case 105:
      SetMessageParam(1, "this file");
      GetMessageText(1000, msgCannotWriteFile, text);
      break;
    case 991:
      text =
          "An error occurred while writing the plot information to the file.  Please try again.  "
          "If the problem persists, delete the plot and save the file with a different name.";
      break;
    default:  // 2 and every other code
      GetMessageText(1000, msgUnexpectedIOError, text);
      break;
  }
  DisplayMessage(text, 0, true);
}

}  // namespace kov
