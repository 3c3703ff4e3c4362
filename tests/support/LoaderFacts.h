// What the loader tests compare with, from the platform they run on: the loader's own text
// for a missing file, whether a library is mapped, where code was loaded from.
#pragma once

#include <string>

// The platform's loader text for a library file that is not there, as DeviceLibrary reports
// it after "Cannot load the device library <file>: ".
std::string MissingLibraryReason(const std::string& file);
// An absolute path of a library file that does not exist.
std::string MissingLibraryPath();
// True when the library at path (or of that bare file name) is mapped into this process.
bool LibraryIsMapped(const std::string& path);
// Keeps the mapped library of that file name mapped until the process ends; false when it is
// not mapped.
bool KeepMapped(const std::string& file);
// The path of the file the code at address was loaded from, "" when unknown.
std::string FileOf(const void* address);
// The path of this test program's own directory.
std::string ExecutableDirectory();
// The platform's separator between a directory and a file name.
char PathSeparator();
