#include "app/GraphicsPath.h"

#include "app/EngineProcesses.h"

#include <QDir>
#include <QQuickWindow>
#include <QSGRendererInterface>
#include <QStringList>

using namespace Qt::StringLiterals;

namespace {

// Variables through which a user picks how Qt draws: any of them set, and the reader leaves
// the choice to them.
constexpr const char *UserChoices[] = {"QT_XCB_GL_INTEGRATION", "QT_QUICK_BACKEND", "QSG_RHI_BACKEND", "QT_OPENGL"};
constexpr char EngineFlags[] = "QTWEBENGINE_CHROMIUM_FLAGS";
constexpr char SoftwareFlags[] = "--disable-gpu --disable-gpu-compositing";

// Whether the engine's flags say how it draws: a flag named by one of these words
// ("--use-gl=egl", "--disable-gpu", "--ignore-gpu-blocklist"). Other flags, such as the
// engine's logging, leave the choice to the reader.
bool choosesEngineDrawing(const QString &flags)
{
    static const QStringList DrawingWords = {u"gpu"_s, u"gl"_s, u"angle"_s, u"vulkan"_s, u"webgl"_s,
                                             u"rasterization"_s, u"rasterizer"_s, u"compositing"_s};
    for (const QString &flag : flags.split(u' ', Qt::SkipEmptyParts)) {
        if (!flag.startsWith(u"--"))
            continue;
        const QStringList words = flag.mid(2).section(u'=', 0, 0).split(u'-');
        for (const QString &word : words) {
            if (DrawingWords.contains(word))
                return true;
        }
    }
    return false;
}

bool hasRenderNode(const QString &deviceFolder)
{
    return !QDir(deviceFolder).entryList({QStringLiteral("renderD*")}, QDir::System | QDir::Files).isEmpty();
}

} // namespace

GraphicsPath chooseGraphicsPath(const std::function<QString(const char *)> &variable, const QString &deviceFolder)
{
#ifdef Q_OS_LINUX
    for (const char *name : UserChoices) {
        if (!variable(name).isEmpty())
            return GraphicsPath::Toolkit;
    }
    if (choosesEngineDrawing(variable(EngineFlags)))
        return GraphicsPath::Toolkit;
    return hasRenderNode(deviceFolder) ? GraphicsPath::Toolkit : GraphicsPath::Software;
#else
    // Elsewhere the system's own drivers draw, with or without a graphics card.
    Q_UNUSED(variable);
    Q_UNUSED(deviceFolder);
    return GraphicsPath::Toolkit;
#endif
}

void useGraphicsPath(GraphicsPath path)
{
    if (path != GraphicsPath::Software)
        return;
    // No OpenGL integration on X11, so not even the engine's GPU thread loads Mesa.
    qputenv("QT_XCB_GL_INTEGRATION", "none");
    QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    qputenv(EngineFlags, withSoftwareDrawing(qgetenv(EngineFlags)));
}

QByteArray withSoftwareDrawing(const QByteArray &flags)
{
    return withEngineFlags(flags, SoftwareFlags);
}
