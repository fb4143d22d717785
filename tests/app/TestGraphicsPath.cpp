/*
 * Checks chooseGraphicsPath, which chooses between software drawing and the toolkit's own path
 * from a device folder and the environment, and withSoftwareDrawing, which adds the engine's
 * software flags to the user's. On Linux each row builds its device folder inside a temporary
 * directory and sets at most one variable. On other systems a single row expects the toolkit path.
 */
#include "app/GraphicsPath.h"

#include <QFile>
#include <QHash>
#include <QTemporaryDir>
#include <QtTest>

using namespace Qt::StringLiterals;

// The reader draws without OpenGL only where there is no graphics device and the user has not
// told Qt or the engine how to draw.
class TestGraphicsPath : public QObject
{
    Q_OBJECT

private slots:
    void shouldDrawInSoftwareOnlyWithoutDeviceOrUsersChoice_data()
    {
        QTest::addColumn<QStringList>("devices");       // files in the device folder; "-" for no folder
        QTest::addColumn<QString>("variable");          // a variable the user set, if any
        QTest::addColumn<QString>("value");
        QTest::addColumn<int>("expected");
        // The enum goes through the table as an int, so the column needs no type of its own.
        const int software = int(GraphicsPath::Software);
        const int toolkit = int(GraphicsPath::Toolkit);
#ifdef Q_OS_LINUX
        const QString flags = u"QTWEBENGINE_CHROMIUM_FLAGS"_s;
        QTest::newRow("no device folder") << QStringList{u"-"_s} << QString() << QString() << software;
        QTest::newRow("empty device folder") << QStringList{} << QString() << QString() << software;
        // Only a render node counts as a device, so a display card node alone still gives software
        // drawing.
        QTest::newRow("a display card without render node") << QStringList{u"card0"_s} << QString() << QString() << software;
        QTest::newRow("render node") << QStringList{u"card0"_s, u"renderD128"_s} << QString() << QString() << toolkit;
        QTest::newRow("user chose the X11 GL integration") << QStringList{} << u"QT_XCB_GL_INTEGRATION"_s << u"xcb_glx"_s << toolkit;
        QTest::newRow("user chose the scene graph") << QStringList{} << u"QT_QUICK_BACKEND"_s << u"software"_s << toolkit;
        QTest::newRow("engine told not to use the GPU") << QStringList{} << flags << u"--disable-gpu"_s << toolkit;
        // Any of these engine flags counts as the user's choice, even when it follows a log flag.
        QTest::newRow("engine told which GL") << QStringList{} << flags << u"--log-level=3 --use-gl=egl"_s << toolkit;
        QTest::newRow("engine told to ignore its GPU list") << QStringList{} << flags << u"--ignore-gpu-blocklist"_s << toolkit;
        // The demo script quiets the engine's log; that says nothing of how it draws.
        QTest::newRow("engine's log flags only") << QStringList{} << flags << u"--log-level=3 --disable-logging"_s << software;
        // The letters gl inside --single-process do not count: a flag must name a drawing choice,
        // not merely contain the letters.
        QTest::newRow("a flag whose name only holds the letters gl") << QStringList{} << flags << u"--single-process"_s << software;
        // --disable-logging by itself would give software drawing, so here the render node alone
        // decides.
        QTest::newRow("engine flags on a machine with a device") << QStringList{u"renderD128"_s} << flags << u"--disable-logging"_s << toolkit;
#else
        QTest::newRow("the system draws") << QStringList{} << QString() << QString() << toolkit;
        Q_UNUSED(software);
#endif
    }

    void shouldDrawInSoftwareOnlyWithoutDeviceOrUsersChoice()
    {
        QFETCH(QStringList, devices);
        QFETCH(QString, variable);
        QFETCH(QString, value);
        QFETCH(int, expected);
        QTemporaryDir dir;
        QString folder = dir.filePath(u"dri"_s);
        // The row "-" means no folder at all, which is a different case from an empty folder.
        if (devices != QStringList{u"-"_s}) {
            QVERIFY(QDir().mkdir(folder));
            for (const QString &name : devices) {
                // Opening for writing creates an empty file, and only its name matters.
                QFile device(folder + u'/' + name);
                QVERIFY(device.open(QIODevice::WriteOnly));
            }
        }
        // Every name except the row's one variable reads as unset.
        const auto environment = [&](const char *name) {
            return QLatin1String(name) == variable ? value : QString();
        };
        QCOMPARE(int(chooseGraphicsPath(environment, folder)), expected);
    }

    void shouldKeepUsersEngineFlagsOnSoftwarePath()
    {
        // The two GPU flags go after the user's flags, which keep their order and lose only their
        // outer blanks.
        QCOMPARE(withSoftwareDrawing(QByteArray()), QByteArray("--disable-gpu --disable-gpu-compositing"));
        QCOMPARE(withSoftwareDrawing(" --log-level=3 --disable-logging "),
                 QByteArray("--log-level=3 --disable-logging --disable-gpu --disable-gpu-compositing"));
    }
};

QTEST_GUILESS_MAIN(TestGraphicsPath)
#include "TestGraphicsPath.moc"
