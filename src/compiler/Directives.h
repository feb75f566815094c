// The directives: statements that begin with "$" and change how the
// compiler, the solver or the windows behave for the current compilation
// instead of becoming equations. ProcessDirective recognises the word (a
// prefix of the upper-case text, tested in a fixed order, so that any longer
// word that begins with a listed one is taken by it), carries it out and says
// whether the statement is consumed.
#pragma once

#include <string>

namespace kov {

// Text is the statement (leading blanks allowed). Handled := false for a
// statement that is no directive of this dispatcher (it goes on to the other
// handlers); errors are left in ErrorCode.
void ProcessDirective(const std::string& text, bool& handled);
// A switching directive ($WARNINGS, $COMPLEX ...) given a word it does not
// take: it changes nothing and says so among the warnings (message 960),
// naming the directive of Upper (the text after "$" in upper case) and the
// words it Takes.
void RefuseDirectiveArgument(const std::string& upper, const char* takes);

// The handlers with their own rules (Argument: the text after the word).
void AddBookmark(const std::string& name);
void ProcessStopCritDirective(const std::string& argument);
void ProcessReferenceDirective(const std::string& argument);
void ProcessTabStopsDirective(const std::string& argument);
void ProcessShowWindowDirective(const std::string& upper);
void ProcessTraceDirective(const std::string& argument);
void ProcessRequiredOutDirective(const std::string& text);
void ProcessOpenLookupDirective(const std::string& argument);

}  // namespace kov
