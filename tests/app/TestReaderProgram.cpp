/*
 * Runs the built reader as a separate process against the demo feed server, which starts once for
 * the whole class. initTestCase starts the server and takes its base address from the first line
 * the server prints. Later tests read the server's output to see which requests the reader made,
 * after draining it first with readAll. Each reader that writes files gets a copy of the program
 * in its own folder under one temporary directory, with its settings file beside it. Every run is
 * bounded by RunBoundMs.
 */
#include "support/ProcessTree.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

// Three minutes: this bounds each run and the wait for a renderer to ask for the cards' pictures.
constexpr int RunBoundMs = 180'000;

// status stays -1, with both outputs empty, when the process did not end normally within the
// bound.
struct Run
{
    int status = -1;
    QByteArray out;
    QByteArray err;
};

bool writeFile(const QString &path, const QByteArray &content)
{
    QFile file(path);
    // Fails when the file cannot be opened or when fewer bytes are written than given.
    return file.open(QIODevice::WriteOnly) && file.write(content) == content.size();
}

} // namespace

// The built reader program itself: its command line, and its pictures of the demo pages.
class TestReaderProgram : public QObject
{
    Q_OBJECT

private:
    // Holds the reader copies, their configuration folder and the saved pictures, and is removed
    // with the test object.
    QTemporaryDir m_dir;
    QProcess m_server;
    // The address the server printed, which ends in /reader/.
    QString m_baseUrl;

    // Runs `program` with `arguments`; without a display, the web engine's sandbox off.
    Run run(const QString &program, const QStringList &arguments, const QProcessEnvironment &environment)
    {
        QProcess process;
        process.setProcessEnvironment(environment);
        process.start(program, arguments);
        Run result;
        // A timeout or a crash leaves status at -1; the process is then killed and waited for, so
        // it never outlives the test.
        if (!process.waitForFinished(RunBoundMs) || process.exitStatus() != QProcess::NormalExit) {
            process.kill();
            process.waitForFinished();
            return result;
        }
        result.status = process.exitCode();
        result.out = process.readAllStandardOutput();
        result.err = process.readAllStandardError();
        return result;
    }

    // A display-less environment where a display would be needed: the X11 platform, no X server.
    static QProcessEnvironment withoutDisplay()
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.remove(u"DISPLAY"_s);
        environment.remove(u"WAYLAND_DISPLAY"_s);
        environment.insert(u"QT_QPA_PLATFORM"_s, u"xcb"_s);
        return environment;
    }

    // A copy of the reader in a folder of its own, so its files never land in the build.
    QString readerIn(const QString &name, const QByteArray &settings)
    {
        const QString folder = m_dir.filePath(name);
        if (!QDir().mkpath(folder))
            return {};
        const QString program = folder + u"/ZeltonReader"_s;
        // ZR_READER_EXE, like the other ZR_ macros, is a path given when the tests are built.
        if (!QFile::copy(QStringLiteral(ZR_READER_EXE), program))
            return {};
        // Empty settings mean no settings file at all.
        if (!settings.isEmpty() && !writeFile(folder + u"/Settings.ini"_s, settings))
            return {};
        return program;
    }

    // The offscreen platform needs no display, and XDG_CONFIG_HOME keeps the reader's user
    // configuration inside the temporary directory.
    QProcessEnvironment offscreen() const
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(u"QT_QPA_PLATFORM"_s, u"offscreen"_s);
        environment.insert(u"XDG_CONFIG_HOME"_s, m_dir.filePath(u"config"_s));
        return environment;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        // With port 0 the server takes a free port and reports it on its first line.
        m_server.start(QStringLiteral(ZR_FEED_SERVER), {u"--port"_s, u"0"_s, u"--root"_s, QStringLiteral(ZR_DEMO_ROOT)});
        QVERIFY(m_server.waitForStarted());
        // Waits up to 10 s for that line; the regular expression then captures the base address
        // from it.
        QTRY_VERIFY_WITH_TIMEOUT(m_server.canReadLine(), 10'000);
        const QString line = QString::fromUtf8(m_server.readLine()).trimmed();
        const auto match = QRegularExpression(u"^Listening on (http://127\\.0\\.0\\.1:\\d+/reader/)$"_s).match(line);
        QVERIFY2(match.hasMatch(), qPrintable(line));
        m_baseUrl = match.captured(1);
    }

    void cleanupTestCase()
    {
        m_server.kill();
        m_server.waitForFinished();
    }

    void shouldAnswerHelpAndVersionWithoutDisplay()
    {
        // Help and version run on the X11 platform with no X server, so they must be answered
        // without a display.
        const Run help = run(QStringLiteral(ZR_READER_EXE), {u"--help"_s}, withoutDisplay());
        QCOMPARE(help.status, 0);
        QVERIFY2(help.out.contains("--feed-base-url <") && help.out.contains("--screenshots <"), help.out.constData());
        QVERIFY2(help.err.isEmpty(), help.err.constData());

        const Run version = run(QStringLiteral(ZR_READER_EXE), {u"--version"_s}, withoutDisplay());
        QCOMPARE(version.status, 0);
        QCOMPARE(version.out, QByteArray("ZeltonReader 1.50\n"));
        QVERIFY2(version.err.isEmpty(), version.err.constData());
    }

    void shouldRefuseMistakesInOneLine_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::newRow("unknown option") << QStringList{u"--bogus"_s};
        // An address without /reader/ and one using ftp are both refused.
        QTest::newRow("feed address without /reader/") << QStringList{u"--feed-base-url"_s, u"http://127.0.0.1/"_s};
        QTest::newRow("ftp feed address") << QStringList{u"--feed-base-url=ftp://127.0.0.1/reader/"_s};
        QTest::newRow("stray argument") << QStringList{u"demo"_s};
    }

    void shouldRefuseMistakesInOneLine()
    {
        QFETCH(QStringList, arguments);
        const Run result = run(QStringLiteral(ZR_READER_EXE), arguments, withoutDisplay());
        // A mistake gives status 2 and nothing on standard output, plus exactly one line on
        // standard error that starts with the fixed prefix.
        QCOMPARE(result.status, 2);
        QVERIFY(result.out.isEmpty());
        QVERIFY2(result.err.startsWith("ZeltonReader: ") && result.err.endsWith('\n') && result.err.count('\n') == 1,
                 result.err.constData());
    }

    void shouldSavePicturesOfTheThreePages()
    {
        // The stored position 0,0 and outer size 600 x 420 are what the saved pictures are checked
        // against.
        const QString program = readerIn(u"demo"_s, "[ZELTON_INFO_READER]\nID=demo\nLeft=0\nTop=0\nWidth=600\nHeight=420\n");
        QVERIFY(!program.isEmpty());
        const QString folder = m_dir.filePath(u"pictures"_s);
        // Drains what the server printed so far, so only this run's requests are counted.
        m_server.readAll();

        const Run result = run(program, {u"--feed-base-url"_s, m_baseUrl, u"--screenshots"_s, folder}, offscreen());
        QVERIFY2(result.status == 0, result.err.constData());
        const QStringList names{u"news.png"_s, u"information.png"_s, u"contacts.png"_s};
        QStringList expected;
        for (const QString &name : names)
            expected << QDir(folder).filePath(name);
        // Each saved picture's path is printed on its own line, in the order of the three pages.
        QCOMPARE(QString::fromLocal8Bit(result.out).split(u'\n', Qt::SkipEmptyParts), expected);

        QList<QImage> pictures;
        for (const QString &path : expected) {
            QVERIFY2(QFileInfo(path).size() > 0, qPrintable(path));
            const QImage picture(path);
            // The window's client area: its stored outer 600 x 420 less the frame.
            QVERIFY2(picture.width() <= 600 && picture.width() > 560 && picture.height() <= 420
                         && picture.height() > 380,
                     qPrintable(QStringLiteral("%1x%2").arg(picture.width()).arg(picture.height())));
            pictures << picture;
        }
        // Three different images show that the reader went from page to page, rather than saving
        // one page three times.
        QVERIFY(pictures[0] != pictures[1] && pictures[1] != pictures[2] && pictures[0] != pictures[2]);

        // One feed per page and the cards' pictures: the pages came from the demo server.
        QByteArray requests;
        // The server's log can arrive after the reader exits, so it is gathered until three feed
        // requests with the demo ID have been seen.
        QTRY_COMPARE((requests += m_server.readAll()).count("GET /reader/xml.php?id=demo&"), 3);
        QVERIFY2(requests.contains("GET /reader/obrazky/"), requests.constData());
    }

    void shouldStartRendererWithoutZygoteWhenSandboxIsOff()
    {
        // As root the reader turns the engine's sandbox off itself; the tests run with it off.
        const QString program = readerIn(u"nozygote"_s, "[ZELTON_INFO_READER]\nID=demo\n");
        QVERIFY(!program.isEmpty());
        QProcessEnvironment environment = offscreen();
        // Turns the engine's sandbox off by variable, so the reader must start its renderer
        // without the zygote.
        environment.insert(u"QTWEBENGINE_DISABLE_SANDBOX"_s, u"1"_s);
        m_server.readAll();
        QProcess reader;
        reader.setProcessEnvironment(environment);
        reader.start(program, {u"--feed-base-url"_s, m_baseUrl});
        QVERIFY(reader.waitForStarted());
        // Kills the reader whichever way the test leaves, since nothing else ends it.
        const auto stop = qScopeGuard([&] {
            reader.kill();
            reader.waitForFinished();
        });

        // The page shows: its renderer asked for the cards' pictures.
        QByteArray requests;
        // Also stops waiting when the reader has exited, so an early crash shows its error output
        // instead of running into the timeout.
        QTRY_VERIFY_WITH_TIMEOUT((requests += m_server.readAll()).contains("GET /reader/obrazky/")
                                     || reader.state() == QProcess::NotRunning,
                                 RunBoundMs);
        QVERIFY2(reader.state() == QProcess::Running, reader.readAllStandardError().constData());
        QList<QByteArrayList> helpers;
        // Collects the arguments of every process below the reader.
        for (qint64 helper : descendants(reader.processId()))
            helpers << processArguments(helper);
        const auto ofType = [&](const QByteArray &type) {
            QList<QByteArrayList> found;
            for (const QByteArrayList &arguments : std::as_const(helpers)) {
                if (arguments.contains("--type=" + type))
                    found << arguments;
            }
            return found;
        };
        const QList<QByteArrayList> renderers = ofType("renderer");
        QByteArrayList commandLines;
        for (const QByteArrayList &arguments : std::as_const(helpers))
            commandLines << arguments.join(' ');
        // Expects exactly one renderer, started with --no-zygote, and no zygote process at all; on
        // failure every helper's command line is printed.
        QVERIFY2(renderers.size() == 1 && renderers.first().contains("--no-zygote") && ofType("zygote").isEmpty(),
                 commandLines.join('\n').constData());
    }

    void shouldEndWithReasonWhenNoPageShows_data()
    {
        QTest::addColumn<QByteArray>("settings");
        QTest::addColumn<QString>("feedBaseUrl");
        QTest::addColumn<QByteArray>("reason");

        // Without an ID the reader would ask for one; nobody is there to answer.
        QTest::newRow("no ID") << QByteArray() << m_baseUrl << QByteArray("Zadej ID organizace");
        // An ID the server does not know must end the reader with the connection failure as its
        // reason.
        QTest::newRow("unknown organization") << QByteArray("[ZELTON_INFO_READER]\nID=nobody\n") << m_baseUrl
                                              << QByteArray("Nelze se připojit");
    }

    void shouldEndWithReasonWhenNoPageShows()
    {
        QFETCH(QByteArray, settings);
        QFETCH(QString, feedBaseUrl);
        QFETCH(QByteArray, reason);

        // The row's tag names the reader's folder, so each row gets its own copy and its own
        // settings.
        const QString program = readerIn(QString::fromLatin1(QTest::currentDataTag()), settings);
        QVERIFY(!program.isEmpty());
        const QString folder = m_dir.filePath(u"none"_s);
        const Run result = run(program, {u"--feed-base-url"_s, feedBaseUrl, u"--screenshots"_s, folder}, offscreen());
        // Status 1, nothing printed on standard output and no picture saved.
        QCOMPARE(result.status, 1);
        QVERIFY2(result.err.endsWith('\n') && result.err.contains(reason), result.err.constData());
        const QList<QByteArray> lines = result.err.split('\n');
        // split leaves an empty item after the final newline, so the last real line sits at size -
        // 2.
        QVERIFY2(lines.at(lines.size() - 2).contains(reason), result.err.constData());
        QVERIFY(result.out.isEmpty());
        QVERIFY(!QFile::exists(QDir(folder).filePath(u"news.png"_s)));
    }
};

QTEST_GUILESS_MAIN(TestReaderProgram)

#include "TestReaderProgram.moc"
