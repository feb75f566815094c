// What a document's text must never become in the LaTeX of a report: a
// command it names, the "^^" notation, a tilde (a tie) or a control
// character.
#pragma once

#include <gtest/gtest.h>

#include <string>

namespace kov {

inline void ExpectInert(const std::string& latex, const std::string& why) {
  for (const char* command : {"\\input", "\\write", "\\relax", "\\textbf", "\\newpage",
                              "\\immediate", "\\temp", "\\file"})
    EXPECT_EQ(latex.find(command), std::string::npos) << why << ": " << command << "\n" << latex;
  EXPECT_EQ(latex.find("^^"), std::string::npos) << why << "\n" << latex;
  EXPECT_EQ(latex.find('~'), std::string::npos) << why << "\n" << latex;
  for (char c : latex)
    EXPECT_FALSE(static_cast<unsigned char>(c) < 32 && c != '\n')
        << why << ": code " << static_cast<int>(c);
}

}  // namespace kov
