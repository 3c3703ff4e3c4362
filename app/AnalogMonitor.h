// A board check-out's analog side: reads of the analog input on the UI thread's timer, and
// their figures since the last reset.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "CorvalaAPI.h"

struct DeviceTable;

struct AnalogFigures {
  bool any = false;          // at least one read succeeded since the reset
  std::int32_t present = 0;  // the last value read
  std::int32_t minimum = 0;
  std::int32_t maximum = 0;
  double mean = 0;
  double standardDeviation = 0;   // of the population of reads
  std::uint64_t reads = 0;        // successful reads
  std::uint64_t failures = 0;     // reads with a non-zero result
  CorvalaResult lastFailure = 0;  // the last non-zero result code, 0 when none
};

class AnalogMonitor {
 public:
  // table must outlive the monitor. The plot keeps the last historyLength values.
  AnalogMonitor(const DeviceTable& table, CorvalaHandle handle, std::size_t historyLength);

  // One read of analog channel 0, as the console's own analog command reads it.
  void Read();
  // The figures and the plot start again; what they held is kept until the next reset, for
  // UndoReset.
  void Reset();
  // The last reset undone: the reads before it come back, joined with the reads since.
  // False when there is no reset to undo.
  bool UndoReset();
  bool CanUndoReset() const { return cleared_.has_value(); }
  // Keeps the figures; the plot from now on holds length values.
  void SetHistoryLength(std::size_t length);

  const AnalogFigures& Figures() const { return figures_; }
  // The values of the plot, oldest first.
  std::vector<std::int32_t> History() const;

 private:
  const DeviceTable& table_;
  const CorvalaHandle handle_;
  AnalogFigures figures_;
  double sum_ = 0;  // Welford's running mean and sum of squared deviations
  double m2_ = 0;
  std::vector<std::int32_t> ring_;
  std::size_t length_;
  std::size_t next_ = 0;  // where the next value goes once the plot is full
  struct Cleared {
    AnalogFigures figures;
    double sum = 0, m2 = 0;
    std::vector<std::int32_t> history;
  };
  std::optional<Cleared> cleared_;

  void Refill(const std::vector<std::int32_t>& values);
};
