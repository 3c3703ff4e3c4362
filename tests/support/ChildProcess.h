// Runs a program of ours as a child process: ChildProcess with its standard output and
// standard error kept apart, for tests of what a shipped program prints and how it exits;
// HostProcess with pipes on its standard input and output, for tests that talk to a second
// process (a second console, the panel program) line by line.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

// A directory of its own under the system's temporary directory, removed with everything in it.
class ScratchDirectory {
 public:
  ScratchDirectory() {
    std::string pattern = (std::filesystem::temp_directory_path() / "corvala-test-XXXXXX").string();
    if (mkdtemp(pattern.data()) != nullptr) path_ = pattern;
  }
  ~ScratchDirectory() {
    std::error_code ignored;
    if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
  }
  ScratchDirectory(const ScratchDirectory&) = delete;
  ScratchDirectory& operator=(const ScratchDirectory&) = delete;

  // Empty when the directory could not be made.
  const std::filesystem::path& Path() const { return path_; }

 private:
  std::filesystem::path path_;
};

inline std::string ReadWholeFile(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// posix_spawn with program and args as its argv and this process's environment, in which each
// env entry "NAME=value" replaces NAME, or adds it. The child's pid, or -1.
// Kills a child that may still run and reaps it; pid is then -1.
inline void KillChild(pid_t& pid) {
  if (pid <= 0) return;
  kill(pid, SIGKILL);
  waitpid(pid, nullptr, 0);
  pid = -1;
}

inline pid_t SpawnChild(const std::string& program, const std::vector<std::string>& args,
                        const std::vector<std::string>& env,
                        const posix_spawn_file_actions_t& actions) {
  std::vector<std::string> argStore = {program};
  argStore.insert(argStore.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& a : argStore) argv.push_back(a.data());
  argv.push_back(nullptr);
  std::vector<std::string> envStore;
  for (char** e = environ; *e != nullptr; ++e) {
    const std::string entry(*e);
    const std::string name = entry.substr(0, entry.find('='));
    bool replaced = false;
    for (const std::string& given : env) replaced |= given.substr(0, given.find('=')) == name;
    if (!replaced) envStore.push_back(entry);
  }
  envStore.insert(envStore.end(), env.begin(), env.end());
  std::vector<char*> envp;
  for (std::string& e : envStore) envp.push_back(e.data());
  envp.push_back(nullptr);
  pid_t pid = -1;
  const int rc = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), envp.data());
  return rc == 0 ? pid : -1;
}

// One child process; its standard output and standard error go to files in a scratch
// directory. Killed (SIGKILL) and reaped on destruction if still running.
class ChildProcess {
 public:
  // Starts program with args. Each env entry "NAME=value" replaces NAME in this process's
  // environment, or adds it.
  bool Start(const std::string& program, const std::vector<std::string>& args = {},
             const std::vector<std::string>& env = {}) {
    if (scratch_.Path().empty()) return false;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, OutFile().c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0600);
    posix_spawn_file_actions_addopen(&actions, 2, ErrFile().c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0600);
    pid_ = SpawnChild(program, args, env, actions);
    posix_spawn_file_actions_destroy(&actions);
    return pid_ > 0;
  }

  ~ChildProcess() { KillChild(pid_); }
  ChildProcess() = default;
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  pid_t Pid() const { return pid_; }

  // The exit status, or nullopt when the child did not end within timeout (it is then
  // killed) or ended by a signal.
  std::optional<int> Wait(std::chrono::milliseconds timeout = std::chrono::seconds(30)) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    int status = 0;
    while (pid_ > 0) {
      const pid_t done = waitpid(pid_, &status, WNOHANG);
      if (done == pid_) {
        pid_ = -1;
        if (WIFEXITED(status)) return WEXITSTATUS(status);
        return std::nullopt;
      }
      if (std::chrono::steady_clock::now() > deadline) {
        KillChild(pid_);
        return std::nullopt;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return std::nullopt;
  }

  // Ends a child that runs until told: SIGTERM, then reaped.
  void Stop() {
    if (pid_ <= 0) return;
    kill(pid_, SIGTERM);
    if (!Wait(std::chrono::seconds(10))) pid_ = -1;
  }

  std::string Out() const { return ReadWholeFile(OutFile()); }
  std::string Err() const { return ReadWholeFile(ErrFile()); }

  // Waits until the standard error written so far satisfies done; false on timeout or when
  // the child ended first without satisfying it.
  bool WaitForErr(const std::function<bool(const std::string&)>& done,
                  std::chrono::milliseconds timeout = std::chrono::seconds(20)) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
      if (done(Err())) return true;
      int status = 0;
      if (pid_ <= 0 || waitpid(pid_, &status, WNOHANG) == pid_) {
        pid_ = -1;
        return done(Err());
      }
      if (std::chrono::steady_clock::now() > deadline) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  }

 private:
  std::string OutFile() const { return (scratch_.Path() / "stdout").string(); }
  std::string ErrFile() const { return (scratch_.Path() / "stderr").string(); }

  ScratchDirectory scratch_;
  pid_t pid_ = -1;
};

// A program run to its end.
struct ProgramRun {
  std::optional<int> status;  // nullopt: killed after the timeout, or ended by a signal
  std::string out;
  std::string err;
};

inline ProgramRun RunProgram(const std::string& program, const std::vector<std::string>& args,
                             const std::vector<std::string>& env = {},
                             std::chrono::milliseconds timeout = std::chrono::seconds(30)) {
  ChildProcess child;
  ProgramRun run;
  if (!child.Start(program, args, env)) {
    run.err = "cannot start " + program;
    return run;
  }
  run.status = child.Wait(timeout);
  run.out = child.Out();
  run.err = child.Err();
  return run;
}

// One child process with pipes on its standard input and output; killed (SIGKILL) and reaped
// on destruction if still running.
class HostProcess {
 public:
  // Starts program with args; extraEnv entries ("NAME=value") replace or add to the environment.
  // With mergeStderr its standard error comes through ReadLine too.
  bool Start(const std::string& program, const std::vector<std::string>& args = {},
             const std::vector<std::string>& extraEnv = {}, bool mergeStderr = false) {
    int toChild[2], fromChild[2];
    if (pipe2(toChild, O_CLOEXEC) != 0) return false;
    if (pipe2(fromChild, O_CLOEXEC) != 0) {
      close(toChild[0]);
      close(toChild[1]);
      return false;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, toChild[0], 0);
    posix_spawn_file_actions_adddup2(&actions, fromChild[1], 1);
    if (mergeStderr) posix_spawn_file_actions_adddup2(&actions, fromChild[1], 2);
    pid_ = SpawnChild(program, args, extraEnv, actions);
    posix_spawn_file_actions_destroy(&actions);
    close(toChild[0]);
    close(fromChild[1]);
    in_ = toChild[1];
    out_ = fromChild[0];
    return pid_ > 0;
  }

  ~HostProcess() {
    if (in_ >= 0) close(in_);
    if (out_ >= 0) close(out_);
    KillChild(pid_);
  }

  HostProcess() = default;
  HostProcess(const HostProcess&) = delete;
  HostProcess& operator=(const HostProcess&) = delete;

  pid_t Pid() const { return pid_; }

  void Write(const std::string& line) {
    const std::string text = line + "\n";
    [[maybe_unused]] const ssize_t n = write(in_, text.data(), text.size());
  }

  // The next line of output, or nullopt when none came within timeout.
  std::optional<std::string> ReadLine(
      std::chrono::milliseconds timeout = std::chrono::seconds(10)) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
      const auto newline = buffer_.find('\n');
      if (newline != std::string::npos) {
        std::string line = buffer_.substr(0, newline);
        buffer_.erase(0, newline + 1);
        return line;
      }
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
          deadline - std::chrono::steady_clock::now());
      if (left.count() <= 0) return std::nullopt;
      pollfd p{out_, POLLIN, 0};
      if (poll(&p, 1, static_cast<int>(left.count())) <= 0) return std::nullopt;
      char chunk[4096];
      const ssize_t n = read(out_, chunk, sizeof chunk);
      if (n <= 0) return std::nullopt;
      buffer_.append(chunk, static_cast<std::size_t>(n));
    }
  }

  // Everything it prints until it closes its output.
  std::string ReadAll(std::chrono::milliseconds timeout = std::chrono::seconds(10)) {
    std::string all;
    while (auto line = ReadLine(timeout)) all += *line + "\n";
    return all + buffer_;
  }

  // Waits for the child to end; its exit status, or -1.
  int Wait() {
    int status = 0;
    if (pid_ <= 0 || waitpid(pid_, &status, 0) != pid_) return -1;
    pid_ = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

 private:
  pid_t pid_ = -1;
  int in_ = -1;
  int out_ = -1;
  std::string buffer_;
};
