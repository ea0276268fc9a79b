/*
 * Keeps a marker's text and attributes in step with the label that shows them. Text and attribute
 * changes go through one layout helper, which asks the label manager first and requests a frame
 * only on success; the new value is stored after that. Colour is not stored at all: it is written
 * to and read back from the label's shader values, just as the scale is kept by the manager.
 */
#include "objects/QxTextMarkerVisual.h"

#include "bounds/QxBoundingBox.h"
#include "labels/QxTextLabelManager.h"
#include "objects/QxTextColorVisitor.h"
#include "objects/QxTextMarkerDescriptor.h"
#include "objects/QxVisual.h"
#include "renderer/QxModel.h"
#include "renderer/QxRenderBatch.h"
#include "renderer/QxRenderingTechniqueInstance.h"
#include "renderstates/QxStateSet.h"
#include "shadervalues/QxShaderParameters.h"
#include "shadervalues/QxShaderValue.h"
#include "threads/QxThreadRole.h"

QxTextMarkerVisual::QxTextMarkerVisual(QxEngine::QxSceneHost* viewer, QxTextLabelManager* labels,
                                       QxSpatial* textNode, const std::string& text, std::uint32_t attributes)
    : QxNodeOwner(viewer), mLabels(labels), mTextNode(textNode), mText(text), mTextAttributes(attributes)
{}

QxTextMarkerVisual::~QxTextMarkerVisual()
{
    // Drops this object's reference to the label ahead of the other members; the label lives on if
    // something else still holds it.
    mTextNode = nullptr;
}

bool QxTextMarkerVisual::layOut(const std::string& text, std::uint32_t attributes)
{
    // Only the outline bit reaches the label. With outline as bit 0, attributes 1 and 3 lay out
    // the same label, though the stored values differ.
    const bool outline = (attributes & Qx3DModule::QxTextMarkerDescriptor::eOutline) != 0;
    if (!mLabels || !mLabels->setText(mTextNode.get(), text, outline))
        return false;
    requestRedraw();
    return true;
}

bool QxTextMarkerVisual::setText(const std::string& text)
{
    QX_ASSERT_MAIN_THREAD();
    // The layout comes before the assignment, so a refused text never shows up in getText and a
    // later refreshText still uses the last accepted one.
    if (!layOut(text, mTextAttributes))
        return false;
    mText = text;
    return true;
}

bool QxTextMarkerVisual::setTextAttributes(std::uint32_t attributes)
{
    QX_ASSERT_MAIN_THREAD();
    if (!layOut(mText, attributes))
        return false;
    mTextAttributes = attributes;
    return true;
}

bool QxTextMarkerVisual::refreshText()
{
    return layOut(mText, mTextAttributes);
}

QxEngine::QxColor QxTextMarkerVisual::getColor() const
{
    // Opaque white is the answer whenever a step of the lookup below finds nothing.
    QxEngine::QxColor color{1.0f, 1.0f, 1.0f, 1.0f};
    QxVisual* visual = mTextNode ? mTextNode->asVisual() : nullptr;
    QxModel* model = visual ? visual->getModel() : nullptr;
    if (!model || model->getRenderBatches().empty() || !model->getRenderBatches().front())
        return color;
    // The first batch speaks for the whole label, because setColor writes the same colour to every
    // batch that declares the value.
    QxRenderingTechniqueInstance* technique = model->getRenderBatches().front()->getTechnique();
    QxStateSet* pass = technique && technique->getNbPasses() > 0 ? technique->getPassStateSet(0) : nullptr;
    QxShaderParameters* parameters = pass ? pass->getShaderParameters() : nullptr;
    const QxShaderValue* value =
        parameters ? parameters->getValue(parameters->getValueIndex("uUniformColor")) : nullptr;
    // At least three floats are read below, so other kinds are turned away. A three-float value of
    // 0.2, 0.4, 0.6 is returned with the alpha of 1 set above.
    if (!value || (value->getKind() != QxShaderValue::eCT_Float3 && value->getKind() != QxShaderValue::eCT_Float4))
        return color;
    const float* rgba = value->getFloats();
    color.mRed = rgba[0];
    color.mGreen = rgba[1];
    color.mBlue = rgba[2];
    // The alpha it is drawn with, when the value has one.
    if (value->getKind() == QxShaderValue::eCT_Float4)
        color.mAlpha = rgba[3];
    return color;
}

void QxTextMarkerVisual::setColor(const QxEngine::QxColor& color)
{
    QX_ASSERT_MAIN_THREAD();
    if (mTextNode) {
        QxTextColorVisitor visitor(color);
        mTextNode->accept(visitor);
    }
    requestRedraw();
}

float QxTextMarkerVisual::getScale() const
{
    return mLabels ? mLabels->getScale(mTextNode.get()) : -1.0f;
}

void QxTextMarkerVisual::setScale(float scale)
{
    QX_ASSERT_MAIN_THREAD();
    if (mLabels)
        mLabels->setScale(mTextNode.get(), scale);
    requestRedraw();
}

QxBoundingBox QxTextMarkerVisual::getLocalBounds() const
{
    return mLabels ? mLabels->getLocalBounds(mTextNode.get()) : QxBoundingBox();
}
