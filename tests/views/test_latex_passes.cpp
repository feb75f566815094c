// The single text passes of the LaTeX translation, each as a table of cases:
// input text -> exact text after the pass. The expected texts are worked out
// by hand from the rules of each pass; placeholders are spelled as their
// character codes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <functional>
#include <string>
#include <vector>

#include "views/LatexText.h"
#include "views/LatexTextHelpers.h"

namespace kov {
namespace {

// Names of a small, fixed problem: enough functions of each listing class,
// one user routine, one outside function and procedure, a few property
// functions and a unit conversion with known factors.
TLatexNames TestNames() {
  // Several entries are picked to collide: CONVERT with CONVERTTEMP, SIN with SINH, a routine
  // called alpha with the Greek letter, and Cp with the end of xcp. Removing or renaming one can
  // leave a case below passing without testing anything.
  TLatexNames n;
  // The number beside each name selects the form FunctionNames writes. In the cases below 1 gives
  // a LaTeX command (\sin), 2 an upright \mbox, 4 a Bessel function whose order is an argument,
  // and -4 one whose order is part of the name. CONVERT and INTEGRAL carry 0 and are tested
  // through UnitConversions and Integrals.
  n.Functions = {{"BESSEL_J0", -4}, {"BESSELJ", 4}, {"CHR$", 2},   {"CONVERT", 0},
                 {"CONVERTTEMP", 2}, {"IF", 2},      {"INTEGRAL", 0}, {"SIN", 1},
                 {"SINH", 1},        {"SQRT", 1},    {"SUM", 2}};
  // The second routine shares its spelling with a Greek letter. FunctionNames must leave alpha(x)
  // untouched, while myfunc(x) becomes \F{myfunc}.
  n.Routines = {"myfunc", "alpha"};
  // The entry has a part after an underscore, yet the FunctionNames case calls extf(x) and expects
  // \F{Extf}. The match therefore uses only the part before the underscore, in any case of
  // letters.
  n.ExternalFunctions = {"EXTF_LIB"};
  n.ExternalProcedures = {"EXTP"};
  n.PropertyFunctions = {"Enthalpy", "T_crit", "Cp", "sigma_LJ"};
  // Stands in for the real unit table. It hands back the factor as text, and a pair it does not
  // know leaves that text as the caller set it.
  n.ConversionFactor = [](const std::string& from, const std::string& to, Extended& f,
                          std::string& text) {
    // The four factors cover the number forms the pass must rewrite: a plain decimal, a negative
    // exponent with a leading zero, a whole number, and a positive exponent with both a plus sign
    // and a zero.
    if (from == "ft" && to == "m") text = "0.3048";
    else if (from == "mm" && to == "km") text = "1E-06";
    else if (from == "kJ/kg-K" && to == "J/kg-K") text = "1000";
    else if (from == "m" && to == "mm") text = "1E+03";
    // The numeric factor is 1 for every pair, so the 0.3048 or 1000 expected in the
    // UnitConversions cases can only have come from the text.
    f = 1;
  };
  return n;
}

// One row of a table: the text before the pass, the exact text after it, and the rule the row
// demonstrates, which is printed when the row fails.
struct TCase {
  std::string In, Out, Why;
};

// Runs one pass over every row. The check is an EXPECT, not an ASSERT, so one wrong row does not
// hide the rows after it. The pass is a callable because the translator's methods take different
// extra arguments, which each test binds in a lambda.
void RunCases(const std::vector<TCase>& cases, const std::function<void(std::string&)>& pass) {
  for (const auto& c : cases) {
    // The passes rewrite their argument in place, so each works on a copy and the failure message
    // can still show the original input.
    std::string t = c.In;
    pass(t);
    EXPECT_EQ(t, c.Out) << c.Why << " (input \"" << c.In << "\")";
  }
}

// GoogleTest builds a new fixture for each TEST_F, so no translator state passes from one test to
// another. Within a test all rows share the same T, and anything a pass leaves in it is seen by
// the next row.
class LatexPasses : public ::testing::Test {
 protected:
  TLatexTranslator T{TestNames()};
};

// The six signs map to consecutive codes: $ to \x0E, % to \x0F, # to \x10, & to \x11, { to \x12
// and } to \x13. Later passes can then write real LaTeX braces and dollars without mixing them up
// with those of the input.
TEST_F(LatexPasses, SpecialCharactersAreProtectedAndRestored) {
  // The expected literals are cut after each placeholder because a C++ hex escape takes in every
  // hex digit that follows: "\x0Eb" would be read as one escape, not as \x0E and the letter b.
  RunCases({{"a$b%c#d&e{f}", "a\x0E" "b\x0F" "c\x10" "d\x11" "e\x12" "f\x13", "every special"},
            {"x = 1 &", "x = 1 &", "a final & marks a continued line"},
            {"a&b&", "a\x11" "b&", "only the final one survives"}},
           [&](std::string& t) { T.ProtectSpecials(t); });
  RunCases({{"\x0E\x0F\x10\x11\x12\x13", "\\$\\%\\#\\&\\{\\}", "each placeholder"}},
           [&](std::string& t) { T.RestoreSpecials(t); });
}

// The flag tells whether the text is already in math mode. With true the bare command is written,
// and with false the pass adds the dollar signs itself.
TEST_F(LatexPasses, GreekNames) {
  // The rows guard the word boundaries. Several Greek names lie inside others, such as eta in
  // theta, beta and zeta, or psi in epsilon, so a plain search and replace would damage them.
  RunCases(
      {{"alpha_1", "\\alpha_1", "a subscript after the letter"},
       {"ALPHA", "\\alpha", "alpha has no capital form"},
       {"OMEGA", "\\Omega", "written in capitals: the capital letter"},
       {"Omega", "\\omega", "any other case: the small letter"},
       {"theta+beta+zeta", "\\theta+\\beta+\\zeta", "ETA inside them is not a name"},
       {"epsilon*upsilon", "\\epsilon*\\upsilon", "PSI inside them is not a name"},
       {"DELTAT", "{\\Delta T}", "delta takes the rest of its word"},
       {"deltax=1", "{\\delta x}=1", "small delta with x"},
       {"alphabet", "alphabet", "a longer word is no Greek name"},
       {"jtheta", "\\varphi", "jtheta is the variant phi"},
       {"GAMMA_(y)", "\\Gamma(y)", "GAMMA_ is the gamma function"},
       {"x+pi*r", "x+\\pi*r", "pi between operators"}},
      [&](std::string& t) { T.GreekLetters(t, true); });
  RunCases({{"alpha is", "$\\alpha$ is", "text mode adds dollar signs"},
            {"DELTAP", "${\\Delta P}$", "delta group in text mode"}},
           [&](std::string& t) { T.GreekLetters(t, false); });
}

TEST_F(LatexPasses, Superscripts) {
  // The empty group in the x^-2 row is deliberate: the superscript is closed before the minus,
  // which then stands on the base line. A negative exponent has to arrive in brackets to be raised
  // as a whole, and UnitConversions writes its powers of ten that way.
  RunCases({{"x^2+1", "x^{2}+1", "ends at an operator"},
            {"x^(a+b)", "x^{a+b}", "one pair of brackets is dropped"},
            {"x^-2", "x^{}-2", "a leading minus ends it at once"},
            {"y=(a+b)^2", "y=(a+b)^{2}", "after a bracket"}},
           [&](std::string& t) { T.Superscripts(t, true, '^'); });
  // The last argument is the sign that starts a superscript. The underscore ends it here, so a
  // name with both a bar and a subscript keeps the subscript on the base line for the subscript
  // pass.
  RunCases({{"h|o", "h^{o}", "the bar is a superscript too"},
            {"h|o_1", "h^{o}_1", "an underscore ends it in bar mode"}},
           [&](std::string& t) { T.Superscripts(t, true, '|'); });
  RunCases({{"m^2 area", "m$^{2}$ area", "text mode"}},
           [&](std::string& t) { T.Superscripts(t, false, '^'); });
}

TEST_F(LatexPasses, Subscripts) {
  // \x18 holds the place of the list separator and \x17 that of the infinity sign until a later
  // step writes them. In the T_1[2] row the closing brace moves behind the index, so 1 and 2 share
  // one subscript instead of forming two.
  RunCases({{"T_1", "T_{1}", "closed at the end"},
            {"T_1 = 5", "T_{1} = 5", "closed before a blank"},
            {"T_hot_1", "T_{hot\x18" "1}", "a second underscore is a list separator"},
            {"T_1[2]", "T_{1\x18" "2}", "an index joins the subscript"},
            {"T_infinity", "T_{\x17}", "infinity"},
            {"x_ y", "xy", "an underscore before a blank goes"}},
           [&](std::string& t) { T.Subscripts(t, true); });
  RunCases({{"T_1 is", "T$_{1}$ is", "text mode adds dollar signs"}},
           [&](std::string& t) { T.Subscripts(t, false); });
}

TEST_F(LatexPasses, AccentsIndicesAndAngstrom) {
  // The command is inserted exactly as passed. This call gives it a trailing blank and expects
  // "\dot {v}", while the text-mode call below passes none and expects "\dot{v}".
  RunCases({{"v_dot", "\\dot {v}", "the word before the suffix"},
            {"m_dot_1 = 2", "\\dot {m}_1 = 2", "a subscript after it stays"}},
           [&](std::string& t) { T.Accents(t, "_dot", "\\dot ", true); });
  RunCases({{"v_dot", "$\\dot{v}$", "text mode"}},
           [&](std::string& t) { T.Accents(t, "_dot", "\\dot", false); });
  // \x1E marks the opening bracket of a unit, which must not be taken for an array index. This
  // pass turns it back into [ while the real indices become subscripts. The nested row needs the
  // brackets matched from the inside, so A[1] closes before X does.
  RunCases({{"X[i,j]", "X_{i,j}", "an index becomes a subscript"},
            {"X[A[1]]", "X_{A_{1}}", "nested indices"},
            {"X_{1}[2]", "X_{1,2}", "an index after a numeric subscript joins it"},
            {"\x1E m]", "[ m]", "the square bracket of units comes back"}},
           [&](std::string& t) { T.ArrayIndices(t); });
  // \xE5 is the single-byte Latin-1 code of the ring-a letter. In math mode the command needs an
  // \mbox around it, because \aa is a text command.
  RunCases({{"\xE5", "\\mbox{\\aa}", "math mode"}},
           [&](std::string& t) { T.AngstromSign(t, true); });
  RunCases({{"\xE5", "\\aa", "text mode"}}, [&](std::string& t) { T.AngstromSign(t, false); });
}

TEST_F(LatexPasses, NumberExponents) {
  // The exponent is rebuilt from its digits: in 2E-05 the minus is kept and the leading zero
  // dropped, giving 10^{-5}. Zeros are dropped only while a digit remains, so 3E0 still ends in
  // 10^{0}. An E that does not follow a number is part of a name.
  RunCases({{"x = 2E-05*y", "x = 2\\times 10^{-5}*y", "minus and its zero"},
            {"1.5e+03", "1.5\\times 10^{3}", "plus and the leading zero go"},
            {"x = Eff", "x = Eff", "a name that begins with E"},
            {"y = 3E0", "y = 3\\times 10^{0}", "a lone zero stays"}},
           [&](std::string& t) { T.NumberExponents(t, true); });
  // With false the number keeps its E form inside an \mbox, where the minus is set as a hyphen and
  // not as an operator. The parametric table test of the report sections expects its cells in the
  // same form.
  RunCases({{"2E-05", "2\\mbox{E-5}", "value form"}},
           [&](std::string& t) { T.NumberExponents(t, false); });
  // A number raised to a power is raised whole: 2E3^2 is 2000 squared.
  RunCases({{"z = 2E3^{2}", "z = \\left( 2\\times 10^{3}\\right) ^{2}", "a power of the number"},
            {"z = 1.5e-2 ^{2}+1", "z = \\left( 1.5\\times 10^{-2}\\right)  ^{2}+1",
             "a blank before the power"}},
           [&](std::string& t) { T.NumberExponents(t, true); });
}

// TeX stops at a second superscript on one base ("Double superscript"). The
// operators are left-associative, so a power of a power raises the first
// power as a whole: 2^3^2 is (2^3)^2 = 64.
TEST_F(LatexPasses, PowersOfPowersAreGrouped) {
  // Each further power wraps everything from the start of the base in one more pair of braces, so
  // three powers give two nested groups. The base must be found backwards over subscripts, bracket
  // pairs, calls and blanks. The last two rows make sure that an operator between two powers, or
  // the limits of an integral, adds no group.
  RunCases({{"q = 2^{3}^{2}", "q = {2^{3}}^{2}", "a number"},
            {"a^{b}^{c}^{d}", "{{a^{b}}^{c}}^{d}", "three powers, from the left"},
            {"r = x_{1}^{2}^{2}", "r = {x_{1}^{2}}^{2}", "the subscript stays with its name"},
            {"x^{2}_{1}^{3}", "{x^{2}_{1}}^{3}", "a subscript between the powers"},
            {"w =  \\left( a+b \\right) ^{2}^{2}", "w =  {\\left( a+b \\right) ^{2}}^{2}",
             "a bracketed base"},
            {"u = \\sin{ \\left( a \\right) }^{2}^{2}", "u = {\\sin{ \\left( a \\right) }^{2}}^{2}",
             "a call"},
            {"k = 1 ^{}^{5c}", "k = {1 ^{}}^{5c}", "an empty first power"},
            {"y = \\V{Cost} ^{2} ^{2}", "y = {\\V{Cost} ^{2}} ^{2}", "a word and blanks"},
            {"y = x_{1}^{2}+T^{2}", "y = x_{1}^{2}+T^{2}", "single powers stay as they are"},
            {"y = \\int_{0}^{5} t^{2}", "y = \\int_{0}^{5} t^{2}", "limits are no power of a power"}},
           [&](std::string& t) { T.PowersOfPowers(t); });
}

TEST_F(LatexPasses, CaptionsAndTableNames) {
  // Captions get subscripts only. Greek names, arrows and carets are printed as typed, unlike in
  // the free text of MarkedText below, where eta_c becomes a Greek letter.
  RunCases({{"Table_1 & more", "Table$_{1}$ \\& more", "a caption gets the mark-up of free text"},
            {"T_{x} \\in ~^", "T\\_\\{x\\} \\textbackslash{}in \\textasciitilde{}\\textasciicircum{}",
             "every other sign of LaTeX prints"},
            {"eta_c -> x^2 a _ b", "eta$_{c}$ -\\textgreater{} x\\textasciicircum{}2 a \\_ b",
             "a title has subscripts only"},
            {"T_hot_1", "T$_{hot,1}$", "every part joins the subscript"}},
           [&](std::string& t) { T.CaptionText(t); });
  // Table names are set in math, so a word longer than one letter needs \V to look like a name and
  // not like a product of letters. Accents, subscripts and indices are combined in one call here,
  // so the expected texts already hold the final separators and signs, not placeholders.
  RunCases({{"T_1", "T_{1}", "subscript, a single letter stays"},
            {"alpha_dot", "\\dot{\\alpha}", "Greek letter with an accent"},
            {"Power", "\\V{Power}", "a longer name is set as a name"},
            {"T_hot_1", "T_{hot,1}", "every further part joins the subscript"},
            {"T_infinity", "T_{\\infty}", "infinity as the subscript"},
            {"X[i,j]", "X_{i,j}", "an index is a subscript"},
            {"T_1[2]", "T_{1,2}", "an index joins the subscript"},
            {"h|o", "h^{o}", "a bar raises"},
            {"v_dot_1", "\\dot{v}_{1}", "an accent, then a subscript"},
            {"T_1_bar", "\\bar{T_{1}}", "an accent over the subscripted name"},
            {"DELTAP", "{\\Delta P}", "DELTA and the rest of the word in one group"},
            {"OMEGA_2", "\\Omega_{2}", "a capital Greek letter"},
            {"s$", "\\V{s\\$}", "a string variable's dollar prints"},
            {"a_$input", "a_{\\$input}", "a dollar inside a subscript stays escaped"},
            {"a_[$input secret ]", "a_{\\$input\\ secret\\ }",
             "a lookup header's index keeps its escapes"},
            {"x|{\\csname}", "x^{\\{\\backslash csname\\}}",
             "braces and a backslash in a superscript print"},
            {"h^2", "\\V{h\\mbox{\\textasciicircum{}}2}", "a caret of a name is no exponent"}},
           [&](std::string& t) { T.TableNameText(t); });
}

// The two passes form a pair. The first moves each quoted text into StringConstantList and leaves
// \x19 in its place; the second fills the marks in the same order. Between them the other passes
// cannot alter what stands inside the quotes.
TEST_F(LatexPasses, StringConstants) {
  std::string t = "A$='hello' + 'a_b%|'";
  T.StringConstantsOut(t);
  EXPECT_EQ(t, "A$=\x19 + \x19");
  // Escaping happens on the way back in: underscore and percent sign get a backslash and the bar
  // becomes \textbar{}. Each constant ends up in its own \SC group.
  T.StringConstantsIn(t);
  EXPECT_EQ(t, "A$=\\SC{hello} + \\SC{a\\_b\\%\\textbar{}}");
  // The list must be empty after the return. A leftover entry would be matched with the first mark
  // of the next equation and shift all the following strings.
  EXPECT_TRUE(T.StringConstantList.empty());
  t = "x = 'open";
  T.StringConstantsOut(t);
  EXPECT_EQ(t, "x = 'open") << "an unclosed quote ends the pass";
}

TEST_F(LatexPasses, Factorials) {
  // Brackets are dropped only round a plain argument. Without them n+1 would read as n+1!, which
  // applies the factorial to the 1 alone.
  RunCases({{"y = FACTORIAL(n)", "y = n!", "a plain argument"},
            {"y = factorial(n+1)", "y = (n+1)!", "a sum keeps its brackets"},
            {"y = myfactorial(3)", "y = myfactorial(3)", "part of a longer name"},
            {"y = FACTORIAL", "y = FACTORIAL", "nothing after the name"}},
           [&](std::string& t) { T.Factorials(t); });
}

TEST_F(LatexPasses, UnitConversions) {
  // The fraction shows the target unit over the source unit: ft to m gives 0.3048 m/ft, which
  // cancels the ft of x. \x1F takes the place of the slash inside a unit, so it is not a slash
  // that Fractions would act on. The exponent stands in round brackets because Superscripts would
  // otherwise end at its minus sign.
  RunCases(
      {{"L = x*CONVERT(ft, m)",
        "L = x*\\rm { \\left\x16" "0.3048\\ \\frac {\\rm{m}}{\\rm{ft}}\\right\x16}", "a factor"},
       {"y = CONVERT(mm,km)",
        "y = \\rm { \\left\x16" "1\\times 10^(-6)\\ \\frac {\\rm{km}}{\\rm{mm}}\\right\x16}",
        "a small factor keeps its minus sign"},
       {"c = CONVERT(kJ/kg-K,J/kg-K)",
        "c = \\rm { \\left\x16" "1000\\ \\frac {\\rm{J\x1Fkg \\cdot K}}{\\rm{kJ\x1Fkg \\cdot K}}\\right\x16}",
        "hyphens between units are products"},
       {"d = CONVERT(m,mm)",
        "d = \\rm { \\left\x16" "1\\times 10^(3)\\ \\frac {\\rm{mm}}{\\rm{m}}\\right\x16}",
        "a plus sign and a zero of the exponent go"},
       {"CONVERTED = CONVERT(ft,m)",
        "CONVERTED = \\rm { \\left\x16" "0.3048\\ \\frac {\\rm{m}}{\\rm{ft}}\\right\x16}",
        "a longer name is skipped and the search goes on"},
       {"T = ConvertTemp(C, K, 20)", "T = ConvertTemp(C, K, 20)", "ConvertTemp is not CONVERT"}},
      [&](std::string& t) { T.UnitConversions(t); });
}

TEST_F(LatexPasses, Fractions) {
  // What counts as a simple operand decides the form: names and numbers stay inline, while sums,
  // powers and calls need \frac. Slashes are handled from the left. In a/b/c the first quotient
  // stays inline and is then treated as one name, but in (a+1)/b/c it is already a \frac and
  // becomes the numerator of the next.
  RunCases({{"x = a/b", "x = a/b", "two letters stay inline"},
            {"x = mass/vol", "x = \\V{mass}/\\V{vol}", "simple names inline, set as names"},
            {"x = (a+b)/c", "x = \\frac {a+b}{ c }", "a bracketed sum loses its brackets"},
            {"x = (a+1)/b/c", "x = \\frac {\\frac {a+1}{ b }}{ c }", "a fraction of a fraction"},
            {"x = a/b/c", "x = \\V{a/b}/c", "a/b is a simple operand of the second slash"},
            {"y = 22/xy", "y = 22/\\V{xy}", "a number is not set as a name"},
            {"y = x^{2}/z", "y = \\frac {x^{2}}{ z }", "a power in the numerator"},
            {"z = T_1/2", "z = T_1/2", "a subscripted name is simple"},
            {"y = sin(x)/2", "y = \\frac {sin(x)}{ 2 }", "a call in the numerator"}},
           [&](std::string& t) { T.Fractions(t); });
}

TEST_F(LatexPasses, FunctionNames) {
  // \x1C and \x1D enclose the argument list of each call that was recognised, so later passes can
  // find where it starts and ends. The CHR$ row has \x0E in place of the dollar, as
  // ProtectSpecials leaves it. Its output holds a bare dollar, which EscapeDollarBrace escapes
  // later.
  RunCases({{"y = SIN(x)", "y = \\sin\x1C(x)\x1D", "class 1: a LaTeX command"},
            {"y = sinh(x)+sin(x)", "y = \\sinh\x1C(x)\x1D+\\sin\x1C(x)\x1D", "sin is not sinh"},
            {"y = IF(a,b,c,d,e)", "y = \\mbox{If}\x1C(a,b,c,d,e)\x1D", "class 2: upright name"},
            {"y = BESSEL_J0(x)", "y = J_0 \x1C(x)\x1D", "fixed-order Bessel function"},
            {"y = BesselJ(2,x)", "y = J\x1C(2,x)\x1D", "Bessel function of given order"},
            {"a\x0E = CHR\x0E(65)", "a\x0E = \\mbox{Chr$}\x1C(65)\x1D", "a string function"},
            {"y = ConvertTemp(C,K,T)", "y = \\mbox{ConvertTemp}\x1C(C,K,T)\x1D", "its spelling"},
            {"y = myfunc(x)", "y = \\F{myfunc}\x1C(x)\x1D", "a user Function"},
            {"y = alpha(x)", "y = alpha(x)", "a routine with a Greek name is left"},
            {"y = extf(x)", "y = \\F{Extf}\x1C(x)\x1D", "an outside function"},
            {"CALL extp(x:y)", "CALL \\F{EXTP}\x1C(x:y)\x1D", "an outside procedure"},
            {"y = sin", "y = sin", "a name without a call"}},
           [&](std::string& t) { T.FunctionNames(t); });
}

TEST_F(LatexPasses, Integrals) {
  // Each call converts one integral, the last one not yet converted, and reports whether a second
  // call is needed. At most two are therefore done per equation, and in the row with three the
  // first stays a call.
  auto both = [&](std::string& t) {
    if (T.Integrals(t, true)) T.Integrals(t, false);
  };
  RunCases(
      {{"y = INTEGRAL \\left( x^{2}, x, 0, 1 \\right) ", "y = \\int_{0}^{1} x^{2}\\mbox{\\ d}x ",
        "with limits"},
       {"y = INTEGRAL \\left( a+b, t \\right) ", "y = \\int \\left[ a+b \\right]\\mbox{\\ d}t ",
        "without limits; a sum in square brackets"},
       {"y = INTEGRAL \\left( f,x \\right) +INTEGRAL \\left( g,z \\right) ",
        "y = \\int f\\mbox{\\ d}x +\\int g\\mbox{\\ d}z ", "two integrals, the later one first"},
       {"y = INTEGRAL \\left( f,x \\right) +INTEGRAL \\left( g,z \\right) +INTEGRAL \\left( h,w "
        "\\right) ",
        "y = INTEGRAL \\left( f,x \\right) +\\int g\\mbox{\\ d}z +\\int h\\mbox{\\ d}w ",
        "a third is left as a call"},
       {"y = INTEGRAL \\left( f,x,0,1,0.1 \\right) ", "y = \\int_{0}^{1} f\\mbox{\\ d}x ",
        "a step size is dropped"}},
      both);
}

TEST_F(LatexPasses, SumsSpacingAndProperties) {
  // The input is what FunctionNames leaves behind, with the brackets already in their \left( form.
  // The opening mark \x1C moves in front of \sum, so the marks still enclose the whole term. Only
  // the \F form is converted; the \mbox form belongs to the built-in function and has other
  // arguments.
  RunCases({{"y = \\F{SUM}\x1C \\left( a_{i},i=1,N \\right) \x1D",
             "y = \x1C\\sum \\limits_{i=1}^{N} a_{i} \x1D", "a routine written SUM"},
            {"y = \\F{SUM}\x1C \\left( a+b,i=1,N \\right) \x1D",
             "y = \x1C\\sum \\limits_{i=1}^{N} (a+b) \x1D", "a sum as the term"},
            {"y = \\mbox{Sum}\x1C \\left( a,b \\right) \x1D",
             "y = \\mbox{Sum}\x1C \\left( a,b \\right) \x1D", "the built-in SUM keeps its form"}},
           [&](std::string& t) { T.SumsAndProducts(t, "SUM"); });
  RunCases({{"f(a,b,c)", "f(a,\\ b,\\ c)", "after each separator"}},
           [&](std::string& t) { T.ArgumentSpacing(t); });
  // Names are matched without regard to case and written as a command in small letters with the
  // underscore removed, since a LaTeX command name can hold letters only: T_crit gives \tcrit.
  RunCases({{"h = ENTHALPY \\left( Water,T=300 \\right) ",
             "h = \\enthalpy \\left( \\F{Water},T=300 \\right) ", "the substance is set upright"},
            {"Tc = T_crit \\left( R134a \\right) ", "Tc = \\tcrit \\left( \\F{R134a }\\right) ",
             "a name with an underscore"},
            {"s = \\sigma_LJ \\left( N2 \\right) ", "s = \\sigmalj \\left( \\F{N2 }\\right) ",
             "the Greek pass made sigma_LJ a command"},
            {"y = xcp \\left( 1 \\right) ", "y = xcp \\left( 1 \\right) ",
             "a longer name ending like a property function"}},
           [&](std::string& t) { T.PropertyFunctions(t); });
  // This is the second half of the CHR$ case above: FunctionNames writes the dollar bare, and left
  // that way it would switch math mode.
  RunCases({{"\\mbox{Chr$}", "\\mbox{Chr\\$}", "the dollar of a string function"}},
           [&](std::string& t) { T.EscapeDollarBrace(t); });
}

TEST_F(LatexPasses, WordNamesAndDerivatives) {
  // Every expected text ends with one blank more than its input, even where no name changed, and
  // each \V group is followed by a blank of its own. That is why "vol" at the end of the first row
  // has two.
  RunCases({{"mass = rho*vol", "\\V{mass}  = \\V{rho} *\\V{vol}  ", "multi-letter names"},
            {"y = x", "y = x ", "single letters stay"},
            {"x = 5 \\left[ \\rm kg \\right]", "x = 5 \\left[ \\rm kg \\right] ",
             "not inside square brackets"},
            {"z = \\sin{ \\left( theta1 \\right) }", "z = \\sin{ \\left( \\V{theta1}  \\right) } ",
             "the argument of a call"},
            {"\\frac {ab+cd}{ ef+gh }", "\\frac {\\V{ab} +\\V{cd} }{ ef+gh } ",
             "a numerator is entered, the next group skipped"},
            {"s = \\SC{ab cd}", "s = \\SC{ab cd} ", "a string constant is left"}},
           [&](std::string& t) { T.WordNames(t); });
  // \x1B holds the place of the division sign of a derivative and becomes a plain slash here. The
  // literals are cut behind it because the d, b and c that follow are hex digits.
  RunCases({{"\\V{dy\x1B" "dx} ", "\\mbox{\\rm d}\\V{y/\\mbox{\\rm d}x} ", "dy/dx"},
            {"a\x1B" "b\x1B" "c", "a/b/c", "every backslash becomes a slash"}},
           [&](std::string& t) { T.Derivatives(t); });
}

TEST_F(LatexPasses, RootsAbsoluteValuesAndNamedArguments) {
  // The closing bracket to remove is found by counting nested pairs. In the second row the first
  // \right) belongs to the inner pair around a, so the outer one has to be taken.
  RunCases({{"y = \\sqrt{ \\left( x+1 \\right) }", "y = \\sqrt{  x+1  }", "the brackets go"},
            {"y = \\sqrt{ \\left( \\left( a \\right) \\right) }",
             "y = \\sqrt{  \\left( a \\right)  }", "the matching one, nested counted"}},
           [&](std::string& t) { T.SquareRoots(t); });
  // Only a name directly before an equals sign is set upright. In the second row the \V macro goes
  // but its braces stay, because the name now stands inside an \mbox.
  RunCases({{"\\enthalpy \\left( \\F{Water},\\ T=300 \\right) ",
             "\\enthalpy \\left( \\F{Water},\\mbox{\\ T}=300 \\right) ", "the name is upright"},
            {"f \\left( a,\\ \\V{ab} =1 \\right) ", "f \\left( a,\\mbox{\\ {ab} }=1 \\right) ",
             "a name group loses its macro"},
            {"y = INTERPOLATE \\left( a,b=1 \\right) ", "y = INTERPOLATE \\left( a,b=1 \\right) ",
             "left alone in interpolation calls"}},
           [&](std::string& t) { T.NamedArguments(t); });
}


// Free text with the mark-up of names: each expected text worked out by hand.
TEST(LatexMarkUp, FreeTextGetsTheMarkUpOfNames) {
  // This is a free function, not a pass of the translator: it takes raw text and returns finished
  // LaTeX in one step. It adds its own dollar signs round each marked piece and escapes the rest,
  // so a sign that starts no valid mark-up, such as a caret before a blank, must still come out
  // printable.
  const std::vector<TCase> cases = {
      {"T_1 in K", "T$_{1}$ in K", "a subscript; the word stays text"},
      {"Delta_T_lm", "$\\delta_{T,lm}$", "further parts join the subscript; Delta not in capitals"},
      {"DELTA_T", "$\\Delta_{T}$", "a capital Delta"},
      {"DELTAP", "${\\Delta P}$", "DELTA and the rest of its word"},
      {"T_infinity", "T$_{\\infty}$", "infinity"},
      {"eta_c = 0.8", "$\\eta_{c}$ = 0.8", "a Greek letter with its subscript"},
      {"theta beta zeta eta", "$\\theta$ $\\beta$ $\\zeta$ $\\eta$", "whole words only"},
      {"OMEGA Omega alpha ALPHA", "$\\Omega$ $\\omega$ $\\alpha$ $\\alpha$", "capitals where LaTeX has them"},
      {"theta2 beta_", "theta2 $\\beta$\\_", "a Greek name is a whole word"},
      {"v_dot a_ddot T_bar x_hat", "$\\dot{v}$ $\\ddot{a}$ $\\bar{T}$ $\\hat{x}$", "accents"},
      {"T_1_dot", "$\\dot{T_{1}}$", "an accent over a subscripted word"},
      {"x^2+1", "x$^{2}$+1", "a superscript ends at an operator"},
      {"x^(a+b) y", "x$^{a+b}$ y", "round brackets around all of it go"},
      {"h|o", "h$^{o}$", "a bar raises"},
      {"a -> b <- c <-> d", "a $\\rightarrow$ b $\\leftarrow$ c $\\leftrightarrow$ d", "arrows"},
      {"a _ b", "a b", "\"_ \" is dropped"},
      {"note _", "note \\_", "a lone underscore prints"},
      {"x^ 2", "x\\textasciicircum{} 2", "a caret with nothing to raise prints"},
      {"my_file_ end", "my$_{file}$end", "a subscript, then \"_ \" dropped"},
      {"50% & $5", "50\\% \\& \\$5", "LaTeX's signs print"},
      {"eta_\\input", "$\\eta$\\_\\textbackslash{}input", "a backslash is no subscript"},
      {"x^{\\csname}", "x$^{\\backslash csname}$", "a command in a superscript prints"},
      {"T_$", "T\\_\\$", "a dollar is no subscript"},
      {"x^{a}}", "x$^{a}$\\}", "an unopened brace ends a superscript"},
  };
  for (const auto& c : cases) EXPECT_EQ(latex::MarkedText(c.In, {}), c.Out) << c.Why;
  // Both options differ from the defaults used above. The separator between the parts of a
  // subscript becomes a semicolon, and a bar no longer raises what follows but prints as
  // \textbar{}.
  latex::TMarkUp semicolon;
  semicolon.ListSeparator = ';';
  semicolon.BarSuperscripts = false;
  EXPECT_EQ(latex::MarkedText("T_a_b h|o", semicolon), "T$_{a;b}$ h\\textbar{}o");
}

// True when the LaTeX of a name or of free text holds nothing but the
// constructs of the mark-up and the escapes of LiteralText: every command
// is one of those, braces and dollars pair up, no "^^" and no character
// that LaTeX reads as its own outside an escape.
bool OnlyMarkUp(const std::string& latex, std::string& why) {
  // The list of allowed commands is the heart of the check. Mark-up that starts to use a new
  // command must be added here, or the test below fails with that command's name as the reason.
  static const std::vector<std::string> commands = {
      "textbackslash", "textasciicircum", "textasciitilde", "textless", "textgreater", "textbar",
      "textquotedbl", "textquotesingle", "mbox", "V", "dot", "ddot", "bar", "hat", "infty",
      "rightarrow", "leftarrow", "leftrightarrow", "varphi", "backslash", "alpha", "beta", "chi", "delta",
      "Delta", "epsilon", "phi", "Phi", "gamma", "Gamma", "eta", "iota", "kappa", "lambda",
      "Lambda", "mu", "nu", "pi", "theta", "Theta", "rho", "sigma", "Sigma", "tau", "upsilon",
      "omega", "Omega", "xi", "Xi", "psi", "Psi", "zeta"};
  int depth = 0, dollars = 0;
  // A doubled caret is looked for first because TeX turns ^^ and what follows into another
  // character while reading, before braces or commands count. The return uses the comma operator:
  // it stores the reason, then yields false.
  if (latex.find("^^") != std::string::npos) return why = "^^", false;
  for (size_t i = 0; i < latex.size(); ++i) {
    const char c = latex[i];
    // This also catches a placeholder that no pass turned back, since the codes used by the
    // passes, \x0E to \x1F, all lie below 32.
    if (static_cast<unsigned char>(c) < 32 || c == 127) return why = "control character", false;
    if (c == '\\') {
      // The cast matters: std::isalpha is undefined for negative values, which a byte above 127
      // has where char is signed.
      size_t j = i + 1;
      while (j < latex.size() && std::isalpha(static_cast<unsigned char>(latex[j]))) ++j;
      // No letter follows the backslash, so it must be a one-sign command from the list. At the
      // end of the text substr(j, 1) is still valid and empty, and the reason is then a lone
      // backslash.
      if (j == i + 1) {
        // One sign: an escape, an accent over nothing, a space.
        if (j >= latex.size() || std::string("{}$&#%_ `'\"=").find(latex[j]) == std::string::npos)
          return why = "\\" + latex.substr(j, 1), false;
        // Jumping over the escaped sign keeps \{, \} and \$ out of the counts of braces and
        // dollars below.
        i = j;
        continue;
      }
      const std::string name = latex.substr(i + 1, j - i - 1);
      if (std::find(commands.begin(), commands.end(), name) == commands.end())
        return why = "\\" + name, false;
      // Back to the last letter of the command, because the loop adds one; the sign after the
      // command is then examined like any other.
      i = j - 1;
      continue;
    }
    if (c == '{') ++depth;
    // Checked at every closing brace and not only at the end, since "}{" has equal numbers of both
    // and still closes a group it never opened.
    if (c == '}' && --depth < 0) return why = "unopened }", false;
    if (c == '$') ++dollars;
    // A bare underscore or caret is accepted, because the mark-up writes both for its own
    // subscripts and superscripts.
    if (c == '&' || c == '#' || c == '%' || c == '~') return why = std::string(1, c), false;
  }
  if (depth != 0) return why = "unclosed {", false;
  if (dollars % 2 != 0) return why = "unpaired $", false;
  return true;
}

// Texts built to leave the mark-up for LaTeX, placed inside each mark-up:
// the LaTeX of names and of free text holds only the mark-up.
TEST(LatexMarkUp, NoTextInsideTheMarkUpReachesLatex) {
  // The payloads mix whole commands with lone signs. An unbalanced brace, a single dollar or a
  // trailing backslash does its harm by what it does to the mark-up around it.
  const std::vector<std::string> payloads = {
      "\\input{canary.txt}", "$\\input secret $", "}\\input{a}{", "^^5cinput", "\\csname input\\endcsname",
      "\\catcode`\\^=7", "%\\input", "#1&~", "{", "}}", "$", "\\", "_", "^", "|", "[", "]", "\x01\\x"};
  // Each pair places the payload where one kind of mark-up would take it in, such as a subscript,
  // a superscript, an index, the word after DELTA or the part before an accent. With 18 payloads
  // and 12 surroundings there are 216 texts, and each goes through three writers.
  const std::vector<std::pair<std::string, std::string>> around = {
      {"", ""},       {"eta_", ""},   {"x^{", "}"},  {"T_", ""},   {"x^(", ")"},   {"a_b_", "_dot"},
      {"h|", ""},     {"X[", "]"},    {"a_[", "]"},  {"DELTA", ""}, {"v_dot_", ""}, {"x_", "_hat|2"}};
  // One translator serves all the texts, so state left over from an odd input would show up in the
  // ones after it.
  TLatexTranslator t(TLatexNames{});
  latex::TMarkUp subscriptsOnly;
  subscriptsOnly.SubscriptsOnly = true;
  for (const auto& p : payloads)
    for (const auto& [before, after] : around) {
      const std::string text = before + p + after;
      // OnlyMarkUp writes the reason only when it returns false, so one variable can serve all
      // three checks without a stale reason being printed.
      std::string name = text, why;
      t.TableNameText(name);
      EXPECT_TRUE(OnlyMarkUp(name, why)) << "name " << text << ": " << why << "\n" << name;
      const std::string free = latex::MarkedText(text, {});
      EXPECT_TRUE(OnlyMarkUp(free, why)) << "text " << text << ": " << why << "\n" << free;
      const std::string title = latex::MarkedText(text, subscriptsOnly);
      EXPECT_TRUE(OnlyMarkUp(title, why)) << "title " << text << ": " << why << "\n" << title;
    }
}

}  // namespace
}  // namespace kov
