#pragma once
// Shared by the fuzz targets. The readers under test take the path of a file, as the
// program gives them: each input is written to a scratch file of this process first.
#include <QString>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

/// This process's scratch folder, created at first use and removed at exit.
QString FuzzScratchDir();

/// The path of `name` in the scratch folder.
QString FuzzScratchPath(const QString& name);

/// Writes `size` bytes to `name` in the scratch folder and answers its path.
QString WriteFuzzInput(const uint8_t* data, size_t size, const QString& name);

/// A property every input must keep: when it does not, the run stops as on a crash, with
/// the input kept by the fuzzer.
#define FUZZ_CHECK(condition)                                                                  \
    do {                                                                                       \
        if (!(condition)) {                                                                    \
            std::fprintf(stderr, "%s:%d: property broken: %s\n", __FILE__, __LINE__, #condition); \
            std::abort();                                                                      \
        }                                                                                      \
    } while (0)
