#include "Orvane/Effects/BlendModeTexture.h"

#include <QSGGeometryNode>
#include <QSGDynamicTexture>
#include <QSGMaterial>
#include <QSGMaterialShader>
#include <QSGTexture>
#include <QSGTextureProvider>

#include <cstring>

namespace {
class BlendMaterial final : public QSGMaterial {
public:
    explicit BlendMaterial(BlendModeTexture::Mode mode) : mode(mode)
    {
        setFlag(Blending);
        // The shaders are not built in the batchable form, so the node is never batched.
        setFlag(RequiresFullMatrix);
    }
    QSGMaterialType* type() const override
    {
        static QSGMaterialType types[3];
        return &types[int(mode)];
    }
    QSGMaterialShader* createShader(QSGRendererInterface::RenderMode) const override;
    int compare(const QSGMaterial* other) const override
    {
        const auto* o = static_cast<const BlendMaterial*>(other);
        if (mode != o->mode) return int(mode) - int(o->mode);
        return texture == o->texture ? 0 : (texture < o->texture ? -1 : 1);
    }
    BlendModeTexture::Mode mode;
    QSGTexture* texture = nullptr;
};

class BlendShader final : public QSGMaterialShader {
public:
    BlendShader()
    {
        setShaderFileName(VertexStage, QStringLiteral(":/Orvane/Effects/shaders/blendmodetexture.vert.qsb"));
        setShaderFileName(FragmentStage, QStringLiteral(":/Orvane/Effects/shaders/blendmodetexture.frag.qsb"));
        setFlag(UpdatesGraphicsPipelineState);
    }
    bool updateUniformData(RenderState& state, QSGMaterial*, QSGMaterial*) override
    {
        QByteArray* buffer = state.uniformData();
        if (state.isMatrixDirty()) std::memcpy(buffer->data(), state.combinedMatrix().constData(), 64);
        if (state.isOpacityDirty()) {
            const float opacity = state.opacity();
            std::memcpy(buffer->data() + 64, &opacity, 4);
        }
        return true;
    }
    void updateSampledImage(RenderState& state, int binding, QSGTexture** texture, QSGMaterial* material,
                            QSGMaterial*) override
    {
        if (binding != 1) return;
        *texture = static_cast<BlendMaterial*>(material)->texture;
        if (*texture) (*texture)->commitTextureOperations(state.rhi(), state.resourceUpdateBatch());
    }
    bool updateGraphicsPipelineState(RenderState&, GraphicsPipelineState* ps, QSGMaterial* material,
                                     QSGMaterial*) override
    {
        ps->blendEnable = true;
        switch (static_cast<BlendMaterial*>(material)->mode) {
        case BlendModeTexture::Mode::plusLighter:
            ps->srcColor = GraphicsPipelineState::One;
            ps->dstColor = GraphicsPipelineState::One;
            break;
        case BlendModeTexture::Mode::plusDarker:
            // Multiply on premultiplied colour: source × backdrop, plus the
            // backdrop where the source is transparent.
            ps->srcColor = GraphicsPipelineState::DstColor;
            ps->dstColor = GraphicsPipelineState::OneMinusSrcAlpha;
            break;
        case BlendModeTexture::Mode::sourceOver:
            ps->srcColor = GraphicsPipelineState::One;
            ps->dstColor = GraphicsPipelineState::OneMinusSrcAlpha;
            break;
        }
        return true;
    }
};

QSGMaterialShader* BlendMaterial::createShader(QSGRendererInterface::RenderMode) const { return new BlendShader; }
}

BlendModeTexture::BlendModeTexture(QQuickItem* parent) : QQuickItem(parent) { setFlag(ItemHasContents); }

void BlendModeTexture::setSource(QQuickItem* source)
{
    if (m_source == source) return;
    m_source = source;
    m_watchingProvider = false;
    emit sourceChanged();
    update();
}

void BlendModeTexture::setBlendMode(const QString& mode)
{
    if (m_blendMode == mode) return;
    m_blendMode = mode;
    emit blendModeChanged();
    update();
}

BlendModeTexture::Mode BlendModeTexture::modeNamed(const QString& name)
{
    if (name == QLatin1String("plusLighter")) return Mode::plusLighter;
    if (name == QLatin1String("plusDarker")) return Mode::plusDarker;
    return Mode::sourceOver;
}

QSGNode* BlendModeTexture::updatePaintNode(QSGNode* old, UpdatePaintNodeData*)
{
    QSGTextureProvider* provider = m_source && m_source->isTextureProvider() ? m_source->textureProvider() : nullptr;
    QSGTexture* texture = provider ? provider->texture() : nullptr;
    if (!texture || width() <= 0 || height() <= 0) {
        delete old;
        return nullptr;
    }
    if (!m_watchingProvider) {
        // A new frame of the source redraws this item. The provider signals on the render
        // thread: the notice goes to the window, which stops rendering before it goes, since
        // an item may be deleted between Qt's check of a receiver and its posting to it.
        connect(provider, &QSGTextureProvider::textureChanged, window(),
                [self = QPointer<BlendModeTexture>(this)] { if (self) self->update(); }, Qt::QueuedConnection);
        m_watchingProvider = true;
    }
    auto* node = static_cast<QSGGeometryNode*>(old);
    const Mode mode = modeNamed(m_blendMode);
    if (!node || static_cast<BlendMaterial*>(node->material())->mode != mode) {
        delete node;
        node = new QSGGeometryNode;
        node->setGeometry(new QSGGeometry(QSGGeometry::defaultAttributes_TexturedPoint2D(), 4));
        node->setFlag(QSGNode::OwnsGeometry);
        node->setMaterial(new BlendMaterial(mode));
        node->setFlag(QSGNode::OwnsMaterial);
    }
    // A layer renders its source only when its user asks; shader effects do it
    // in their node's preprocess, and this node must do the same.
    if (auto* dynamic = qobject_cast<QSGDynamicTexture*>(texture)) dynamic->updateTexture();
    auto* material = static_cast<BlendMaterial*>(node->material());
    material->texture = texture;
    QSGGeometry::updateTexturedRectGeometry(node->geometry(), boundingRect(), texture->normalizedTextureSubRect());
    node->markDirty(QSGNode::DirtyGeometry | QSGNode::DirtyMaterial);
    return node;
}
