/*
 * Decides, before the application starts, how Chromium renderers start. The sandbox counts as off
 * when its variable is set or the flags hold --no-sandbox, and only then is --no-zygote appended
 * to QTWEBENGINE_CHROMIUM_FLAGS.
 */
#include "app/EngineProcesses.h"

#include <QByteArrayList>

namespace {

constexpr char FlagsVariable[] = "QTWEBENGINE_CHROMIUM_FLAGS";
constexpr char NoZygote[] = "--no-zygote";

bool holdsFlag(const QByteArray &flags, const QByteArray &flag)
{
    // simplified() collapses runs of whitespace, so each flag is matched as a whole word;
    // "--no-sandbox=1" does not match.
    return flags.simplified().split(' ').contains(flag);
}

} // namespace

bool isEngineSandboxOff(const std::function<QString(const char *)> &variable)
{
    return !variable("QTWEBENGINE_DISABLE_SANDBOX").isEmpty()
        || holdsFlag(variable(FlagsVariable).toUtf8(), QByteArrayLiteral("--no-sandbox"));
}

QByteArray withRendererStart(const QByteArray &flags, bool sandboxOff)
{
    if (!sandboxOff || holdsFlag(flags, NoZygote))
        return flags;
    return withEngineFlags(flags, NoZygote);
}

QByteArray withEngineFlags(const QByteArray &flags, const QByteArray &added)
{
    const QByteArray kept = flags.trimmed();
    // Blank flags give just the added ones, e.g. "  " becomes "--no-zygote", with no leading
    // space.
    return kept.isEmpty() ? added : kept + ' ' + added;
}

void chooseRendererStart()
{
    const QByteArray flags = qgetenv(FlagsVariable);
    const QByteArray chosen =
        withRendererStart(flags, isEngineSandboxOff([](const char *name) { return qEnvironmentVariable(name); }));
    // The variable is rewritten only on a change.
    if (chosen != flags)
        qputenv(FlagsVariable, chosen);
}
