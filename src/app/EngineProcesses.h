#pragma once

#include <QByteArray>
#include <QString>

#include <functional>

// Whether the web engine will run without its sandbox: QTWEBENGINE_DISABLE_SANDBOX is set (the
// reader sets it itself when it runs as root) or the engine's flags hold --no-sandbox.
// `variable` gives a variable's value.
bool isEngineSandboxOff(const std::function<QString(const char *)> &variable);

// The engine's flags `flags` with the reader's choice of how renderers start. With the
// sandbox on, Chromium starts every renderer from its zygote processes, which the sandbox
// needs, and the flags stay as they are. With the sandbox off the zygotes only cost: two
// processes that hold about 10 MiB, and a quarter of a second before the window can show. The
// renderer is then started straight from the reader's process (--no-zygote, which the engine
// accepts only without a sandbox).
QByteArray withRendererStart(const QByteArray &flags, bool sandboxOff);

// The engine's flags `flags` with `added` after them; the flags given stay.
QByteArray withEngineFlags(const QByteArray &flags, const QByteArray &added);

// Sets QTWEBENGINE_CHROMIUM_FLAGS for the renderer start above; must run before the
// application object is made, and after every other change to the engine's variables.
void chooseRendererStart();
