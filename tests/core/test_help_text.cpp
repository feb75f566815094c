// The help window's text work: help items cut out of a marked help file,
// topic numbers from ".CTX" files and from "@" names, the kinds of help
// sources, file listings, and the choices of the paste-special list and of
// a dropped object's effect.
#include <gtest/gtest.h>

#include <fstream>
#include <random>

#include "TestTempFolder.h"
#include "core/HelpText.h"

using namespace kov;

TEST(HelpText, AnItemIsCutOutOfAMarkedFile) {
  // SINH stands before sin on purpose: a search that accepted the beginning of a longer marker
  // would return the wrong item for "SIN".
  const std::string file =
      "{$SINH hyperbolic sine.\n}\n"
      "{$sin  returns the sine of its argument\n"
      "in radians or degrees.\n"
      "\n"
      " Example: sin(30)\n"
      "the end}\n"
      "{$COS cosine}\n";
  // The marker line's rest, "in radians..." joined with one blank and the
  // sentence's end with two; the empty line breaks; the indented line starts
  // a new line; the text before "}" belongs to the item.
  EXPECT_EQ(ExtractHelpItem(file, "SIN"),
            "returns the sine of its argument in radians or degrees.  \r\n Example: sin(30) the end ");
  EXPECT_EQ(ExtractHelpItem(file, "SINH"), "hyperbolic sine.  \r\n") << "SIN does not take SINH";
  EXPECT_EQ(ExtractHelpItem(file, "cos"), "cosine ") << "markers in any case, closed on their line";
  // A missing item gives a sentence for the user, not an empty string, so a caller cannot
  // recognise it by emptiness.
  EXPECT_EQ(ExtractHelpItem(file, "TAN"), "Help has not been provided for TAN.");
  // The last argument limits the length of the result: "returns" and a blank take 8 of the 10
  // characters, which leaves room for "th".
  EXPECT_EQ(ExtractHelpItem(file, "SIN", 10), "returns th") << "never past the buffer";
}

TEST(HelpText, TopicNumbers) {
  // COSH is not listed. It gets 20 because the listed name COS is contained in it, while SIN is
  // not. "tan" below contains neither name and gets 0.
  EXPECT_EQ(ContextFromCtxText("10 SIN\r\n20 COS\r\n", "COSH"), 20) << "the name occurs in the item";
  EXPECT_EQ(ContextFromCtxText("10 SIN\n20 COS\n", "tan"), 0);
  EXPECT_EQ(ContextFromCtxText("10 SIN\n", ""), 0) << "an empty item";

  std::string name = "Lib\\help.chm@12";
  int topic = -1;
  // On success the name is changed in place: "@12" is cut off and 12 goes into topic. The
  // extension is compared without regard to case, as ".CHM" matches "help.chm".
  EXPECT_TRUE(SplitHelpTopic(name, ".CHM", topic));
  EXPECT_EQ(name, "Lib\\help.chm");
  EXPECT_EQ(topic, 12);
  name = "help.CHM@intro";
  // The return value says that an "@" part was split off, not that it held a number. Here it is
  // true although topic becomes 0.
  EXPECT_TRUE(SplitHelpTopic(name, ".chm", topic));
  EXPECT_EQ(topic, 0) << "a topic that is not a number";
  name = "help.chm";
  topic = 7;
  // Without an "@" part topic is not written, so the 7 set beforehand must survive.
  EXPECT_FALSE(SplitHelpTopic(name, ".CHM", topic));
  EXPECT_EQ(topic, 7);

  kovtest::TTempFolder tmp("helptext");
  // The unnamed stream is destroyed at the end of this statement, which writes and closes the file
  // before it is read below.
  std::ofstream(tmp / "lib.CTX") << "5 PUMP\n9 VALVE\n";
  // The caller passes the path of the help file, and the ".CTX" file with the same base name is
  // read beside it. No lib.chm exists here, so the reader must not depend on it. "VALVE_2" finds 9
  // because it contains VALVE.
  EXPECT_EQ(ContextFromCtxFile(tmp.Dir() + "lib.chm", "VALVE_2"), 9);
  EXPECT_EQ(ContextFromCtxFile(tmp.Dir() + "none.chm", "VALVE"), 0) << "no .CTX file";
}

TEST(HelpText, KindsOfHelpSources) {
  EXPECT_EQ(HelpKindOf("a.chm", ""), THelpKind::CompiledHelp);
  EXPECT_EQ(HelpKindOf("a.PDF", ""), THelpKind::Pdf);
  // The length 4 is given because the bytes end in a zero, where construction from a plain C
  // string would stop.
  EXPECT_EQ(HelpKindOf("a.hlp", std::string("?_\x03\x00", 4)), THelpKind::WinHelp);
  EXPECT_EQ(HelpKindOf("a.txt", "\n\n   <html>\n"), THelpKind::Html);
  // The tag stands on the sixth line and is not seen. In the case above it stands on the third,
  // after empty lines and blanks, and counts.
  EXPECT_EQ(HelpKindOf("a.txt", "1\n2\n3\n4\n5\n<html>"), THelpKind::Text) << "only five lines are read";
  EXPECT_EQ(HelpKindOf("a.txt", "{$X text}"), THelpKind::Text);
  EXPECT_EQ(HelpCaptionFor("SIN"), "Help for SIN");
  EXPECT_EQ(HelpCaptionFor("NewFeatures"), "KOV New Features List");
}

TEST(HelpText, FileListings) {
  // After the four-character mark come four length bytes, lowest first: 05 00 00 00 is 5, so
  // "hello" is returned and " world" is left out.
  std::string packed = std::string("$SB1") + std::string("\x05\x00\x00\x00", 4) + "hello world";
  EXPECT_EQ(ListingText(packed), "hello");
  // FF FF 00 00 announces 65535 characters, but just three follow.
  std::string lying = std::string("$SB1") + std::string("\xFF\xFF\x00\x00", 4) + "abc";
  EXPECT_EQ(ListingText(lying), "abc") << "a length beyond the file is bounded by it";
  EXPECT_EQ(ListingText("plain text"), "plain text");
  EXPECT_EQ(ListingText("{$DS} rest"), "rest") << "a {$DS text shows from its seventh character";
}

TEST(HelpText, PasteSpecialOffersKnownFormatsAtTheirPositions) {
  using Items = std::vector<std::pair<std::string, int>>;
  EXPECT_EQ(PasteSpecialItems({cfText, cfBitmap}, false), (Items{{"Text", 0}, {"BitMap", 1}}));
  EXPECT_EQ(PasteSpecialItems({cfEnhancedMetafile, cfText}, false), (Items{{"Text", 1}}))
      << "a metafile not allowed still counts as a position";
  EXPECT_EQ(PasteSpecialItems({cfEnhancedMetafile, cfText}, true),
            (Items{{"Enhanced metafile", 0}, {"Text", 1}}));
  // The number in each pair is the position in the offered list, not in the result. The unknown
  // format 0 gives no item but still uses up position 0, so the first item carries 1.
  EXPECT_EQ(PasteSpecialItems({0, cfRichText, cfKovText, cfLinkedObject, cfDib, cfMetafilePicture}, false),
            (Items{{"Formatted Text (RTF)", 1}, {"Text including KOV codes", 2}, {"Linked Object", 3},
                   {"Device Independent Bitmap", 4}, {"Picture", 5}}));
}

TEST(HelpText, DropEffectsAndTheCompilingKeys) {
  const uint32_t all = DropEffectCopy | DropEffectMove | DropEffectLink;
  // The second argument is the Shift key. Both arguments true ask for a link, the first alone for
  // a copy, and the remaining cases for a move.
  EXPECT_EQ(ChooseDropEffect(true, true, all), DropEffectLink);
  EXPECT_EQ(ChooseDropEffect(true, false, all), DropEffectCopy);
  EXPECT_EQ(ChooseDropEffect(false, false, all), DropEffectMove);
  EXPECT_EQ(ChooseDropEffect(false, true, all), DropEffectMove) << "Shift alone moves";
  EXPECT_EQ(ChooseDropEffect(true, true, DropEffectCopy | DropEffectMove), DropEffectCopy | DropEffectMove)
      << "an effect the source does not allow leaves the allowed ones";
  EXPECT_FALSE(KeyStopsCompiling(true));
  EXPECT_TRUE(KeyStopsCompiling(false));
}

TEST(HelpText, DamagedFilesNeverCrashTheReaders) {
  // The length byte 0B is 11, exactly the size of "hello {$DS}", so the undamaged listing is
  // consistent and the damage starts from a valid file.
  const std::string listing = std::string("$SB1") + std::string("\x0B\x00\x00\x00", 4) + "hello {$DS}";
  const std::string marked = "{$A first\nsecond.\n}\n{$B x}\n";
  // The fixed seed gives the same sequence on each run, so a failing input can be produced again.
  std::mt19937 random(20261213);
  // Feeds the same bytes to the listing, item, topic and kind readers. Apart from the size check
  // on the listing the results are ignored: the test is that each call returns.
  auto exercise = [](const std::string& bytes) {
    std::string text = ListingText(bytes);
    EXPECT_LE(text.size(), bytes.size());
    ExtractHelpItem(bytes, "A", 64);
    ContextFromCtxText(bytes, "A");
    HelpKindOf("x.txt", bytes);
  };
  for (const std::string& good : {listing, marked}) {
    // Cuts the file at each possible length, from empty to complete, which covers marks and length
    // fields that break off in the middle.
    for (size_t n = 0; n <= good.size(); ++n) exercise(good.substr(0, n));
    for (int round = 0; round < 2000; ++round) {
      // Each round starts from the good file again, so damage does not add up: at most four bytes
      // differ from it.
      std::string bad = good;
      int flips = 1 + static_cast<int>(random() % 4);
      for (int k = 0; k < flips; ++k) bad[random() % bad.size()] = static_cast<char>(random() & 0xFF);
      exercise(bad);
    }
  }
}
