// A rack file written for one test into the temporary directory, under a name no other test
// uses, and removed after it.
#pragma once

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>

class TempRackFile {
 public:
  // stem names the test's kind of rack in the file name ("analog", "control").
  TempRackFile(const std::string& stem, const std::string& text) {
    static std::atomic<int> made{0};
    path_ = std::filesystem::temp_directory_path() /
            ("corvala-" + stem + "-rack-" + std::to_string(made.fetch_add(1)) + "-" +
             std::to_string(std::chrono::steady_clock::now().time_since_epoch().count()) + ".json");
    std::ofstream(path_) << text;
  }
  TempRackFile(const TempRackFile&) = delete;
  TempRackFile& operator=(const TempRackFile&) = delete;
  ~TempRackFile() {
    std::error_code ignored;
    std::filesystem::remove(path_, ignored);
  }
  std::string Path() const { return path_.string(); }

 private:
  std::filesystem::path path_;
};
