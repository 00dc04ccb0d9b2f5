#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QList>
#include <QString>

#include <string>

namespace test {

// One committed input of a fuzz target.
struct Seed
{
    std::string name;
    QByteArray bytes;
};

// The seeds in `directory`, in the order of their names.
inline QList<Seed> ReadSeeds(const QString& directory)
{
    QList<Seed> seeds;
    const QDir dir(directory);
    for (const QString& name : dir.entryList(QDir::Files, QDir::Name)) {
        QFile file(dir.filePath(name));
        if (file.open(QIODevice::ReadOnly)) {
            seeds.append({name.toStdString(), file.readAll()});
        }
    }
    return seeds;
}

} // namespace test
