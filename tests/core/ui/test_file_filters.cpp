// The program's filter lists ("Name (.X)|*.X|...") as the file dialogs
// take them: Qt reads a filter's patterns from its last parentheses.
#include <gtest/gtest.h>

#include <QStringList>

#include "core/ui/FileFilters.h"

using namespace kov;

TEST(FileFilters, EachEntryEndsInItsOwnPatterns) {
  const struct {
    const char* list;
    QStringList expected;
  } cases[] = {
      // A name ending in "(.KPT)" would otherwise be taken for the pattern.
      {"KOV Plot Template File(.KPT)|*.KPT", {QStringLiteral("KOV Plot Template File (*.KPT *.kpt)")}},
      {"KOV Plot Template (*.KPT)|*.KPT", {QStringLiteral("KOV Plot Template (*.KPT *.kpt)")}},
      {"Picture (SVG) (*.svg)|*.svg|PNG (*.png)|*.png|",
       {QStringLiteral("Picture (SVG) (*.SVG *.svg)"), QStringLiteral("PNG (*.PNG *.png)")}},
      {"Text files (.TXT)|*.TXT|All files(*.*)|*.*",
       {QStringLiteral("Text files (*.TXT *.txt)"), QStringLiteral("All files (*)")}},
      {"JPEG|*.jpg;*.jpeg", {QStringLiteral("JPEG (*.JPG *.jpg *.JPEG *.jpeg)")}},
      {"Data only (*.txt)|*.txt|Data only (*.csv)|*.csv|",
       {QStringLiteral("Data only (*.TXT *.txt)"), QStringLiteral("Data only (*.CSV *.csv)")}},
      {"", {}},
  };
  for (const auto& c : cases) EXPECT_EQ(FileDialogFilters(c.list), c.expected) << c.list;
}
