/*
 * Builds text reports about the build options and the loading pipeline, and a small line batch
 * that shows a transform's axes. The text methods keep nothing: each call reads the viewer afresh
 * and appends formatted lines to a string. The axis batch is kept between calls and its six
 * vertices are rewritten each time, so callers share one batch and the last transform wins.
 */
#include "application/QxViewerDiagnostics.h"

#include "application/QxViewer.h"
#include "application/loading/QxConfig.h"
#include "application/loading/QxLoadQueue.h"
#include "archivemanager/QxArchiveManager.h"
#include "buffers/QxDataBuffer.h"
#include "foundation/QxStringToolbox.h"
#include "loadthreads/QxLoadThreadPool.h"
#include "renderer/QxGeometry.h"
#include "renderer/QxGraphicsBuffer.h"
#include "renderer/QxRenderBatch.h"
#include "renderer/QxRenderer.h"
#include "renderer/QxRenderingTechniqueInstance.h"
#include "renderer/QxRenderingTechniqueLibrary.h"
#include "renderer/QxVertexBuffer.h"
#include "renderer/QxVertexFormat.h"
#include "threads/QxThreadRole.h"
#include "transforms/QxTransform.h"

#include <cstring>

namespace QxEngine {

QxViewerDiagnostics::QxViewerDiagnostics(QxViewer& viewer) : mViewer(viewer) {}

QxViewerDiagnostics::~QxViewerDiagnostics() = default;

std::string QxViewerDiagnostics::getBuildInfoText() const
{
    std::string text = "Platform: iPhone\n"
                       "CompileOption: OGLES2\n"
                       "CompileOption: USING_TEXTURES\n"
                       "CompileOption: USE_PVRT_TEXTURES\n"
                       "CompileOption: TOUCHSCREEN_SUPPORT\n";
    // Without a configuration the text ends after the fixed lines; the two flags are left out, not
    // shown as 0.
    if (const QxConfig* config = mViewer.getConfig()) {
        const QxConfigFlags& flags = config->getFlags();
        text += QxStringToolbox::format("LARGE_MEMORY_FOOTPRINT: %d\n", int(flags.mLargeMemoryFootPrint));
        text += QxStringToolbox::format("TESMAR: %d\n", int(flags.mTesmar));
    }
    return text;
}

std::string QxViewerDiagnostics::getLoadingInfoText() const
{
    const QxScreenTransform screen = mViewer.getScreen();
    std::string text = QxStringToolbox::format("Screen: %d x %d\n", int(screen.mWidth), int(screen.mHeight));
    // The load queue, the load threads and the archive manager are used without a null test, so
    // the viewer must have all three by now.
    text += QxStringToolbox::format("LoadQueue: %d\n", int(mViewer.getLoadQueue()->size()));
    text += mViewer.getLoadThreads()->describeThreads();
    text += QxStringToolbox::format("LoadedQueue %d \n", int(mViewer.getArchiveManager()->getLoadedQueueSize()));
    return text;
}

QxRenderBatch* QxViewerDiagnostics::makeAxisBatch(const QxTransform& transform)
{
    QX_ASSERT_MAIN_THREAD();
    if (!mAxisBatch) {
        if (!mAxisTechnique && mViewer.getTechniques())
            mAxisTechnique = mViewer.getTechniques()->createInstance("sceneColoredWithTransform");
        ::QxRefPtr<QxVertexFormat> format(QxVertexFormat::fromString("P3fC4b"));
        ::QxRefPtr<QxVertexBuffer> vertices(new QxVertexBuffer(format.get(), 6, QxGraphicsBuffer::eUsageStatic));
        mAxisBatch =
            new QxRenderBatch(new QxGeometry(QxGeometry::eLines, vertices.get(), nullptr), mAxisTechnique.get());
    }
    // Fetched through the batch, because the local references above end with their block; first
    // and later calls then share one path.
    QxVertexBuffer* vertices = mAxisBatch->getGeometry()->getVertexBuffer();
    const QxVertexFormat* format = vertices->getFormat();
    const int stride = format->getStride();
    unsigned char* bytes = vertices->getData()->getData();
    static const float ends[6][3] = {{0, 0, 0}, {1, 0, 0}, {0, 0, 0}, {0, 1, 0}, {0, 0, 0}, {0, 0, 1}};
    static const unsigned char colours[3][4] = {{255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}};
    for (int i = 0; i < 6; ++i) {
        // The ends are transformed here, not at drawing: a move by (5, 0, 0) puts the red line
        // from (5, 0, 0) to (6, 0, 0).
        const QxVec3f point =
            QxTransform::transformPoint(transform.getMatrix(), QxVec3f(ends[i][0], ends[i][1], ends[i][2]));
        unsigned char* vertex = bytes + i * stride;
        const float position[3] = {point[0], point[1], point[2]};
        std::memcpy(vertex, position, sizeof(position));
        // The colour follows the 12 bytes of position. Vertices 2 and 3 both give i / 2 = 1, so
        // the whole second line is green.
        std::memcpy(vertex + sizeof(position), colours[i / 2], 4);
    }
    mViewer.getRenderer()->update(vertices);
    // The caller borrows the batch; mAxisBatch keeps the reference.
    return mAxisBatch.get();
}

} // namespace QxEngine
