// Standard output and error for a program of the Windows GUI subsystem, which has no console
// of its own: the handles its parent gave it (a pipe or a file), else the console of the
// parent process when it was started from one, else nowhere.
#pragma once

#include <windows.h>

#include <memory>
#include <ostream>
#include <string>
#include <vector>

class StandardStreams {
 public:
  // Takes the handles the process was started with; attaches to nothing yet.
  StandardStreams();
  ~StandardStreams();
  StandardStreams(const StandardStreams&) = delete;
  StandardStreams& operator=(const StandardStreams&) = delete;

  // UTF-8 text in; a console is written in UTF-16, a pipe or file gets the bytes.
  std::ostream& Out() { return out_; }
  std::ostream& Err() { return err_; }

 private:
  class Sink;

  std::unique_ptr<Sink> outSink_;
  std::unique_ptr<Sink> errSink_;
  std::ostream out_;
  std::ostream err_;
};

// The program's arguments without its name, as UTF-8.
std::vector<std::string> ProgramArguments();
