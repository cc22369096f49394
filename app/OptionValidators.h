#pragma once

#include <string>

#include <CLI/CLI.hpp>

/// A finite decimal number in (low, high], or [low, high] when `lowIncluded`.
CLI::Validator numberIn(double low, bool lowIncluded, double high, const std::string& what);

/// Refuses an empty value: "--offline-geo ''" must not quietly mean "not given".
CLI::Validator nonEmpty();
