// A look at a database file from outside the store: statements run on a
// connection of their own, so that what they see is what reached the file.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace qxtest {

using Rows = std::vector<std::vector<std::string>>;

// Every row of `sql` as text (NULL as "<null>"); fails the test when the
// statement fails.
Rows Query(const std::filesystem::path& file, const std::string& sql);
// The single value of a one-row, one-column query.
std::string QueryValue(const std::filesystem::path& file, const std::string& sql);
int Count(const std::filesystem::path& file, const std::string& table);
// Runs statements, creating the file if needed.
void Exec(const std::filesystem::path& file, const std::string& sql);
// Every row of every table, in key order: two dumps compare equal when the
// data is the same.
std::string Dump(const std::filesystem::path& file);

// Compares file contents without printing kilobytes of binary on a mismatch.
::testing::AssertionResult SameBytes(const std::string& actual, const std::string& expected);

}  // namespace qxtest
