// Reading the simulated library's state back in tests: its journal and its boards' handles.
#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <vector>

#include "CorvalaSim.h"

// Every journal entry, oldest first.
inline std::vector<CorvalaSimCall> SimJournal() {
  std::vector<CorvalaSimCall> calls(CorvalaSim_JournalCount());
  for (std::size_t i = 0; i < calls.size(); ++i) {
    EXPECT_EQ(CorvalaSim_JournalEntry(i, &calls[i]), API_RESULT_OK);
  }
  return calls;
}

// The handle the board at rack index binds to.
inline CorvalaHandle SimHandleOf(std::size_t rackIndex) {
  CorvalaSimBoard board{};
  EXPECT_EQ(CorvalaSim_GetBoard(rackIndex, &board), API_RESULT_OK);
  return board.handle;
}
