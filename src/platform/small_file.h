// Reading a small input file whole, with a bound on its size: only a regular
// file is read, never more than the bound, and opening never waits (a FIFO
// or a device is refused, not read).
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>

enum class SmallFileRead {
    Read,
    Missing,   // no such file
    NotAFile,  // a folder, a FIFO, a device
    TooLarge,  // more bytes than the bound
    Failed,    // no permission, an I/O error
};

// The file's bytes in `bytes` when the result is Read; `error` gets the
// system's error number for Missing and Failed.
SmallFileRead ReadSmallFile(const std::filesystem::path& file, size_t max_bytes, std::string& bytes,
                            int* error = nullptr);
