/*
 * Checks that NativeCursor::CreateFromImage builds a cursor from a picture file and gives a null
 * pointer for a file that is missing or holds no picture. The files are made in a temporary folder
 * that is removed with the test.
 */
#include "Platform/Qt/NativeCursor.h"
#include "Platform/Qt/NativeCursorImage.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace VARO;

namespace {

String NativeString(const QString& text)
{
    return String(text.toUtf8().constData());
}

TEST(NativeCursorTest, APictureFileBecomesACursorWithItsPixelsAndAnythingElseNone)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    // Only the last pixel of the 3 by 2 picture is opaque red and the rest is transparent, so
    // swapped axes or lost alpha would show in the checks below.
    QImage picture(3, 2, QImage::Format_ARGB32);
    picture.fill(QColor(0, 0, 0, 0));
    picture.setPixelColor(2, 1, QColor(255, 0, 0, 255));
    const QString pictureFile = folder.filePath("cursor.png");
    ASSERT_TRUE(picture.save(pictureFile, "PNG"));
    // A picture whose name does not tell its format is still read by its content.
    const QString unnamedFile = folder.filePath("cursor");
    ASSERT_TRUE(QFile::copy(pictureFile, unnamedFile));
    for (const QString& file : {pictureFile, unnamedFile})
    {
        const RefPointer<NativeCursor> cursor = NativeCursor::CreateFromImage(NativeString(file), Vector2(1.0f, 1.0f));
        ASSERT_TRUE(cursor) << file.toStdString();
        ASSERT_NE(cursor->GetImage(), nullptr);
        EXPECT_EQ(cursor->GetImage()->picture.size(), QSize(3, 2));
        EXPECT_EQ(cursor->GetImage()->picture.pixelColor(2, 1), QColor(255, 0, 0, 255));
        EXPECT_EQ(cursor->GetImage()->picture.pixelColor(0, 0).alpha(), 0);
    }

    // The name promises a PNG but the content is plain text, so a matching extension alone must
    // not produce a cursor.
    QFile text(folder.filePath("notes.png"));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("not a picture");
    // Closing writes out the buffered text before the file is read again.
    text.close();
    EXPECT_FALSE(NativeCursor::CreateFromImage(NativeString(text.fileName()), Vector2()));
    EXPECT_FALSE(NativeCursor::CreateFromImage(NativeString(folder.filePath("missing.png")), Vector2()));
}

} // namespace
