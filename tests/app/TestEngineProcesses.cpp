/*
 * Checks, row by row, that withRendererStart adds --no-zygote to the engine's flags only when the
 * sandbox is off, whether isEngineSandboxOff learns that from the variable or from a --no-sandbox
 * flag. Each row's two variables are read through a lambda over a hash, not from the process
 * environment, so the real environment never changes the result.
 */
#include "app/EngineProcesses.h"

#include <QHash>
#include <QtTest>

using namespace Qt::StringLiterals;

// Renderers start without the engine's zygotes only where the engine runs without its sandbox.
class TestEngineProcesses : public QObject
{
    Q_OBJECT

private slots:
    void shouldStartRenderersDirectlyOnlyWithoutSandbox_data()
    {
        QTest::addColumn<QString>("disableSandbox");  // QTWEBENGINE_DISABLE_SANDBOX
        QTest::addColumn<QByteArray>("flags");        // QTWEBENGINE_CHROMIUM_FLAGS
        QTest::addColumn<QByteArray>("expected");

        QTest::newRow("sandbox on") << QString() << QByteArray() << QByteArray();
        QTest::newRow("sandbox on, flags kept") << QString() << QByteArray("--disable-gpu")
                                                << QByteArray("--disable-gpu");
        // A flag that only begins with --no-sandbox leaves the sandbox on, so a flag counts only
        // when the whole word matches.
        QTest::newRow("sandbox on, a flag that only looks like it")
            << QString() << QByteArray("--no-sandbox-for-test") << QByteArray("--no-sandbox-for-test");
        QTest::newRow("sandbox off by variable") << u"1"_s << QByteArray() << QByteArray("--no-zygote");
        // The blanks around the flags are trimmed, but the double space between them stays as
        // given, and --no-zygote follows after one space.
        QTest::newRow("sandbox off, other flags kept")
            << u"1"_s << QByteArray(" --disable-gpu  --disable-gpu-compositing ")
            << QByteArray("--disable-gpu  --disable-gpu-compositing --no-zygote");
        QTest::newRow("sandbox off by flag") << QString() << QByteArray("--disable-gpu --no-sandbox")
                                             << QByteArray("--disable-gpu --no-sandbox --no-zygote");
        // A --no-zygote the user already gave is kept where it is and not added a second time.
        QTest::newRow("user asked for it already") << u"1"_s << QByteArray("--no-zygote --disable-gpu")
                                                   << QByteArray("--no-zygote --disable-gpu");
    }

    void shouldStartRenderersDirectlyOnlyWithoutSandbox()
    {
        QFETCH(QString, disableSandbox);
        QFETCH(QByteArray, flags);
        QFETCH(QByteArray, expected);
        const QHash<QString, QString> variables{{u"QTWEBENGINE_DISABLE_SANDBOX"_s, disableSandbox},
                                                {u"QTWEBENGINE_CHROMIUM_FLAGS"_s, QString::fromUtf8(flags)}};
        // Names missing from the hash give an empty QString, so they read as unset variables.
        const bool sandboxOff =
            isEngineSandboxOff([&](const char *name) { return variables.value(QLatin1String(name)); });
        QCOMPARE(withRendererStart(flags, sandboxOff), expected);
    }
};

QTEST_GUILESS_MAIN(TestEngineProcesses)
#include "TestEngineProcesses.moc"
