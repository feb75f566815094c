// A printout that is one part of a print job (the formatted equations, the
// report) hands the job back the line its drawing ended in, not the one
// below: whatever prints next moves on a line before it draws, and a
// printout ending above the last three lines of a page leaves that move on
// the page (no page holding only its header follows).
#pragma once

#include <gtest/gtest.h>

#include <functional>

#include "app/CommandState.h"
#include "app/PrintJob.h"

namespace kovtest {

// Runs Print (which draws at the job's PrintLine and returns the y where
// its drawing ended) from every start line of a page up to LastStart lines
// before the foot, inside the running job, and checks the line it leaves.
inline void ExpectPrintoutEndsOnItsLine(const std::function<int()>& print, int lastStartFromFoot) {
  kov::TPrintJobState& j = kov::Commands.Print.Job;
  const int lh = j.PrintLineHeight;
  ASSERT_GT(lh, 0);
  int within = 0, checked = 0;
  for (int s = 5; s < j.LinesPerPage - lastStartFromFoot; ++s) {
    j.PrintLine = s;
    const int32_t page = j.PrintPageNo;
    const int end = print();
    ASSERT_GT(end, s * lh) << s;
    if (j.PrintPageNo != page) break;  // the printout itself went on to a new page
    EXPECT_LE(j.PrintLine * lh, end) << s;
    EXPECT_GT((j.PrintLine + 1) * lh, end) << s;
    if (end % lh != 0) ++within;
    if (end < (j.LinesPerPage - 3) * lh) {  // ended above the last three lines
      kov::AdvancePrintLine(1);
      EXPECT_EQ(j.PrintPageNo, page) << s << ": the next line is on the page";
      ++checked;
    }
  }
  EXPECT_GT(within, 0) << "a printout that ends inside a line";
  EXPECT_GT(checked, 0);
}

}  // namespace kovtest
