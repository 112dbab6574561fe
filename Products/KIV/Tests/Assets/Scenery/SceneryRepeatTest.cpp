#include <QByteArray>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

QByteArray ReadAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A second build paints the same bytes: nothing depends on the time, the machine's random
// numbers or the order of a hash.
TEST(SceneryRepeatTest, EveryBuildWritesTheSameBytes)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    QProcess tool;
    tool.start(KIVMAKER_SCENERYIMAGES, {folder.path()});
    ASSERT_TRUE(tool.waitForFinished(600000));
    ASSERT_EQ(tool.exitCode(), 0) << tool.readAllStandardError().constData();
    int compared = 0;
    QDirIterator files(folder.path(), QDir::Files, QDirIterator::Subdirectories);
    while (files.hasNext())
    {
        const QString path = files.next();
        const QString relative = path.mid(folder.path().size());
        SCOPED_TRACE(relative.toStdString());
        const QByteArray shipped = ReadAll(KIVMAKER_ASSETS + relative);
        ASSERT_FALSE(shipped.isEmpty());
        EXPECT_TRUE(ReadAll(path) == shipped);
        ++compared;
    }
    // The faces of three backgrounds and the terrain's two pictures.
    EXPECT_EQ(compared, 3 * 6 + 2);
}

} // namespace
