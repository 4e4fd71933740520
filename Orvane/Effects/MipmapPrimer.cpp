#include "Orvane/Effects/MipmapPrimer.h"

#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QQuickWindow>
#include <QRunnable>
#include <QSGRendererInterface>

#include <memory>

namespace {
// Runs on the render thread with the window's context current.
class PrimeJob final : public QRunnable {
public:
    void run() override
    {
        QOpenGLContext* context = QOpenGLContext::currentContext();
        if (!context) return;
        QOpenGLFunctions* gl = context->functions();
        // The scene graph binds what it draws with itself; what was bound is put back all the same.
        GLint bound = 0;
        gl->glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
        GLuint texture = 0;
        gl->glGenTextures(1, &texture);
        gl->glBindTexture(GL_TEXTURE_2D, texture);
        // The layers' own format, and sides that are no powers of two as theirs seldom
        // are: the driver builds its code for each such kind of texture.
        const quint32 pixels[5 * 3] = {};
        gl->glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 5, 3, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
        gl->glGenerateMipmap(GL_TEXTURE_2D);
        gl->glBindTexture(GL_TEXTURE_2D, GLuint(bound));
        gl->glDeleteTextures(1, &texture);
    }
};
}   // namespace

void primeMipmapGeneration(QQuickWindow* window)
{
    // Whether the current context was primed; a lost scene graph takes its context along.
    auto primed = std::make_shared<bool>(false);
    QObject::connect(window, &QQuickWindow::sceneGraphInvalidated, window, [primed] { *primed = false; });
    // Swaps are told on the render thread; the job is posted from the main thread, which
    // does not wait for it, and it runs once the render thread has no frame to draw.
    QObject::connect(window, &QQuickWindow::frameSwapped, window, [window, primed] {
        if (*primed || window->rendererInterface()->graphicsApi() != QSGRendererInterface::OpenGL) return;
        *primed = true;
        window->scheduleRenderJob(new PrimeJob, QQuickWindow::NoStage);
    }, Qt::QueuedConnection);
}
