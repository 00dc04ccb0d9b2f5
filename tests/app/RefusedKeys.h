#pragma once

#include "FileAccess.h"

#include <QFile>
#include <QString>

#include <gtest/gtest.h>

#include <ostream>
#include <sys/stat.h>
#include <unistd.h>

namespace test {

// Key files that others may have read or made, each made from a good key at `keyPath`, with what
// the store says of such a file after its name. A spoil that cannot be made here skips the test.
struct RefusedKeyCase
{
    const char* name;
    void (*spoil)(const QString& keyPath);
    const char* problem;
};

inline void PrintTo(const RefusedKeyCase& c, std::ostream* out)
{
    *out << c.name;
}

inline void Chmod(const QString& path, mode_t mode)
{
    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), mode), 0);
}

inline const RefusedKeyCase kRefusedKeyCases[] = {
    {"ReadableByOthers", [](const QString& path) { Chmod(path, 0644); },
     "can be read or changed by other users (mode 0644)"},
    {"ReadableByGroup", [](const QString& path) { Chmod(path, 0640); },
     "can be read or changed by other users (mode 0640)"},
    {"OfAnotherUser",
     [](const QString& path) {
         if (::geteuid() != 0) {
             GTEST_SKIP() << "only root can give a file to another user";
         }
         ASSERT_EQ(::chown(QFile::encodeName(path).constData(), kNobody, kNobody), 0);
     },
     "belongs to another user (uid 65534)"},
    {"Shorter", [](const QString& path) { ASSERT_TRUE(QFile::resize(path, 31)); },
     "is 31 bytes long, not 32"},
    {"Longer", [](const QString& path) { ASSERT_TRUE(QFile::resize(path, 33)); }, "is 33 bytes long, not 32"},
    {"Link",
     [](const QString& path) {
         ASSERT_TRUE(QFile::rename(path, path + QStringLiteral(".real")));
         ASSERT_TRUE(QFile::link(path + QStringLiteral(".real"), path));
     },
     "is a symbolic link"},
};

} // namespace test
