/*
 * Reads rendering techniques from XML into a map by name and hands them out as techniques or
 * instances. loadFile turns a path into a document for readTechniques, which calls loadFile again
 * for an include and readPass for the passes of other techniques. readPass fills a new state set
 * with states, program, constants and samplers, while reloadTechniques writes states and programs
 * into the sets that already exist. Nested loads share the call depth, the document count and the
 * list of paths being read, which together bound them.
 */
#include "renderer/QxRenderingTechniqueLibrary.h"

#include "application/loading/QxConfig.h"
#include "application/loading/QxFileAccess.h"
#include "buffers/QxDataBuffer.h"
#include "foundation/QxMatrix.h"
#include "foundation/QxStringToolbox.h"
#include "renderer/QxGraphicsProgram.h"
#include "renderer/QxRenderer.h"
#include "renderer/QxRenderingTechnique.h"
#include "renderer/QxRenderingTechniqueInstance.h"
#include "renderstates/QxAlphaState.h"
#include "renderstates/QxBlendState.h"
#include "renderstates/QxClearState.h"
#include "renderstates/QxColorMaskState.h"
#include "renderstates/QxCullState.h"
#include "renderstates/QxDepthState.h"
#include "renderstates/QxFogState.h"
#include "renderstates/QxLightState.h"
#include "renderstates/QxLightingState.h"
#include "renderstates/QxMaterialState.h"
#include "renderstates/QxStateSet.h"
#include "renderstates/QxStencilState.h"
#include "renderstates/QxWireState.h"
#include "shadervalues/QxShaderConstantTable.h"
#include "shadervalues/QxShaderParameters.h"
#include "shadervalues/QxShaderValue.h"
#include "textures/QxTextureSampler.h"
#include "xml/QxXmlDocument.h"
#include "xml/QxXmlNode.h"

#include <algorithm>
#include <iterator>

namespace {

// The index getResourcePath takes for the folder that shader files and included technique files
// are read from.
constexpr int mscShaderFolder = 3;

// An absent attribute and an empty one both give the default.
std::string attribute(const QxXmlNode& node, const std::string& name, const std::string& defaultValue = "")
{
    std::string value;
    node.getString("@" + name, value, defaultValue);
    return value;
}

// There is no default to give here: an absent attribute reaches toBool as an empty text.
bool flag(const QxXmlNode& node, const std::string& name)
{
    return QxStringToolbox::toBool(attribute(node, name));
}

// XPath number; text that is not a number gives the default.
float number(const QxXmlNode& node, const std::string& name, float defaultValue)
{
    float value = defaultValue;
    node.getFloat("@" + name, value, defaultValue);
    return value;
}

// The default is a text as well, so it goes through the same parsing as a value from the file.
QxVec4f color(const QxXmlNode& node, const std::string& name, const char* defaultValue)
{
    return QxStringToolbox::toVec4(attribute(node, name, defaultValue));
}

uint32_t hexadecimal(const QxXmlNode& node, const std::string& name)
{
    return static_cast<uint32_t>(QxStringToolbox::parseHex(attribute(node, name), 16));
}

// Asks XPath for the number of matching children: for "pass" the query is count(pass). The callers
// need the number before they read the elements, to size what will hold them.
int count(const QxXmlNode& node, const std::string& children)
{
    double n = 0.0;
    node.getDouble("count(" + children + ")", n, 0.0);
    return static_cast<int>(n);
}

// The name is appended without a separator, so the folder path has to end in its own slash. With
// no config the name is returned as it is.
std::string inShaderFolder(const QxConfig* config, const std::string& name)
{
    return (config ? config->getResourcePath(mscShaderFolder) : std::string()) + name;
}

// Longest shader file taken, in bytes: shader texts are a few kilobytes; a larger file is not one.
constexpr size_t scMaxShaderFileSize = 256 * 1024;

// Whether a shader or include name stays inside the shader folder: relative, without ".." and without a
// scheme.
bool staysInFolder(const std::string& name)
{
    if (name.empty() || name.front() == '/' || name.find("://") != std::string::npos)
        return false;
    // Takes the name one segment at a time and refuses one that is exactly "..". The name "a/../b"
    // has the segments "a", ".." and "b" and is refused, while "a..b/c" passes. For the last
    // segment find gives npos, which min replaces by the name's length; start then becomes one
    // more than the length and the loop ends.
    size_t start = 0;
    while (start <= name.size()) {
        const size_t end = std::min(name.find('/', start), name.size());
        if (name.compare(start, end - start, "..") == 0)
            return false;
        start = end + 1;
    }
    return true;
}

// Built-in shaders are named by their "internal://" URL; other names are files under the shader folder, so
// that shader code comes only from the engine and from the bundle. A name that would leave the folder gives
// "" (nothing is read).
std::string shaderPath(const QxConfig* config, const std::string& name)
{
    // This test has to come first, because staysInFolder refuses a name with "://" in it.
    if (QxStringToolbox::startsWith(name, "internal://"))
        return name;
    return staysInFolder(name) ? inShaderFolder(config, name) : std::string();
}

// The file's bytes, after the text of the program's first `preamble` element and a line break when it has
// one. False (source untouched) when there is no path or the file cannot be read or is longer than
// scMaxShaderFileSize.
bool readSource(const std::string& path, QxResourceAccessHolder* access, const QxXmlNode& program,
                const std::string& preamble, std::string& source)
{
    QxDataBuffer buffer;
    if (path.empty() || !QxEngine::loadResource(path, &buffer, access, false) ||
        buffer.getSize() > scMaxShaderFileSize)
        return false;
    // The length goes along with the pointer, so the buffer's text needs no terminating zero.
    std::string bytes(reinterpret_cast<const char*>(buffer.getData()), buffer.getSize());
    if (program.exists(preamble)) {
        std::string text;
        // Takes the first text node of the first preamble element; text that follows a child
        // element or a comment inside it is not used.
        program.getString(preamble + "[1]/text()[1]", text, "");
        source = text + "\n" + bytes;
    } else {
        source = std::move(bytes);
    }
    return true;
}

// A new constant's value text: "identity" (the default) and "zero" for the scalar and matrix kinds, numbers
// for the scalar and vector kinds. Integer and two-component kinds are never parsed. The version moves
// whenever something is written.
void applyValueText(QxShaderValue& value, const std::string& text)
{
    const bool zero = text == "zero";
    const bool identity = text == "identity";
    switch (value.getKind()) {
    case QxShaderValue::eCT_Float1: {
        // The text "zero" gives 0, "identity" gives 1, and other text is parsed, so "0.5" gives
        // 0.5.
        const float f = zero ? 0.0f : identity ? 1.0f : static_cast<float>(QxStringToolbox::toFloat(text));
        value.setFloats(&f, 1);
        break;
    }
    // A matrix knows the two words and nothing else: given numbers, it stays as it was constructed
    // and its version does not move.
    case QxShaderValue::eCT_Float3x3:
        // No numbers are written for "zero": the value is new and its first content stands. The
        // version still moves, as it does for "identity".
        if (zero) {
            value.incrementVersion();
        } else if (identity) {
            const float m[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
            value.setFloats(m, 9);
        }
        break;
    case QxShaderValue::eCT_Float4x4:
        if (zero)
            value.incrementVersion();
        else if (identity)
            value.setFloats(QxMatrix4f().data(), 16);
        break;
    case QxShaderValue::eCT_Float3:
        // Either word leaves a vector as constructed, with its version unmoved. A vector constant
        // without a value attribute comes here too, because its text is then "identity".
        if (!zero && !identity)
            value.setFloats(QxStringToolbox::toVec3(text).data(), 3);
        break;
    case QxShaderValue::eCT_Float4:
        if (!zero && !identity)
            value.setFloats(QxStringToolbox::toVec4(text).data(), 4);
        break;
    default:
        break;
    }
}

// Reads one light element into the slot its index names, and makes the light when the slot is
// empty. An absent index reads as 0, and an index outside 0 to mscMaxLights - 1 drops the element.
// The properties below are written whether or not their attributes are present, so on a reload an
// attribute taken out of the file goes back to its default and does not keep the old value.
void readLight(QxStateSet& stateSet, const QxXmlNode& state)
{
    int index = 0;
    state.getInt("@index", index, 0);
    if (index < 0 || index >= QxLightingState::mscMaxLights)
        return;
    QxLightingState* lighting = stateSet.editLightingState();
    QxLightState* light = lighting->getLight(index);
    if (!light) {
        QxRefPtr<QxLightState> created = new QxLightState();
        // The lighting state must take a reference of its own here: "created" gives up its
        // reference at the end of this block, and the light is still written to after it.
        lighting->setLight(index, created.get());
        light = created.get();
    }
    light->setEnabled(flag(state, "enabled"));
    light->setIndex(index);
    light->setAmbient(color(state, "ambient", "0.0,0.0,0.0,1.0"));
    light->setEmission(color(state, "emission", "0.0,0.0,0.0,1.0"));
    light->setDiffuse(color(state, "diffuse", "1.0,1.0,1.0,1.0"));
    light->setSpecular(color(state, "specular", "1.0,1.0,1.0,1.0"));
    light->setPosition(color(state, "position", "0.0,0.0,1.0,0.0"));
    light->setDirection(QxStringToolbox::toVec3(attribute(state, "spotDirection", "0.0,0.0,-1.0")));
    light->setConstAtt(number(state, "constantAttenuation", 1.0f));
    light->setLinAtt(number(state, "linearAttenuation", 0.0f));
    light->setQuadAtt(number(state, "quadraticAttenuation", 0.0f));
    light->setExponent(number(state, "spotExponent", 0.0f));
    light->setCutoff(number(state, "spotCutoff", 180.0f));
}

// A call of loadFile or readTechniques in progress: the outermost one starts the count of documents read.
class CallScope
{
public:
    CallScope(int& depth, int& documentsRead) : mDepth(depth)
    {
        // The count restarts when the depth leaves 0. An include runs loadFile, readTechniques and
        // loadFile again, which takes the depth to 3 without a restart, so the count covers the
        // whole tree of includes. The next separate load starts again from 0.
        if (mDepth++ == 0)
            documentsRead = 0;
    }
    // Done in the destructor so that the early returns of loadFile bring the depth back too. A
    // depth left above 0 would keep later loads from restarting the count.
    ~CallScope() { --mDepth; }
    CallScope(const CallScope&) = delete;
    CallScope& operator=(const CallScope&) = delete;

private:
    int& mDepth;
};

} // namespace

QxRenderingTechniqueLibrary::QxRenderingTechniqueLibrary() = default;

QxRenderingTechniqueLibrary::~QxRenderingTechniqueLibrary() = default;

bool QxRenderingTechniqueLibrary::loadFile(const std::string& path, QxResourceAccessHolder* access,
                                           const QxConfig* config, QxShaderConstantTable* constants)
{
    mFilePath = path;
    const CallScope call(mCallDepth, mDocumentsRead);
    // Normalized so that two spellings of one path are recognised as the same file in mReading.
    const std::string key = QxEngine::normalizePath(path);
    // Three bounds apply before anything is read: how deep includes nest, whether this file is
    // already being read, and how many documents the outermost call has taken. A file that
    // includes itself finds its own key in mReading, so the inner load returns false and does not
    // recurse. mReading holds files in progress and not finished ones, so including a file twice
    // in a row is allowed.
    if (mReading.size() >= static_cast<size_t>(mscMaxIncludeDepth) ||
        std::find(mReading.begin(), mReading.end(), key) != mReading.end() || mDocumentsRead >= mscMaxDocuments)
        return false;
    // Counted before the load, so files that are missing or are not valid XML use up the allowance
    // as well.
    ++mDocumentsRead;
    QxDataBuffer buffer;
    if (!QxEngine::loadResource(path, &buffer, access, false))
        return false;
    QxXmlDocument document(buffer);
    if (!document.isValid())
        return false;
    // The key goes in after the last early return, so those returns have nothing to undo. It must
    // be in before readTechniques, which is where a nested loadFile looks for it.
    mReading.push_back(key);
    const bool result = readTechniques(document, access, config, constants);
    mReading.pop_back();
    return result;
}

bool QxRenderingTechniqueLibrary::clearAndLoadFile(const std::string& path, QxResourceAccessHolder* access,
                                                   const QxConfig* config, QxShaderConstantTable* constants)
{
    // The old techniques go before the new file is tried, so a load that fails does not bring them
    // back. Techniques that instances still hold live on through those references.
    mTechniques.clear();
    return loadFile(path, access, config, constants);
}

bool QxRenderingTechniqueLibrary::readTechniques(const QxXmlNode& node, QxResourceAccessHolder* access,
                                                 const QxConfig* config, QxShaderConstantTable* constants)
{
    const CallScope call(mCallDepth, mDocumentsRead);
    bool result = true;
    QxXmlNode technique = node.select("technique");
    while (technique.hasNext()) {
        technique.next();
        const std::string fileName = attribute(technique, "filename");
        // An element with a filename is an include and nothing more: its own name and passes are
        // not read. In the expression below loadFile stands before the old result, so an earlier
        // failure does not keep a later include from loading. One failed include makes the final
        // result false, but the loop goes on.
        if (!fileName.empty()) {
            // Includes are confined like shader files: a name that leaves the folder is an include that
            // fails, so that no other XML file is read as techniques.
            result = staysInFolder(fileName) &&
                     loadFile(inShaderFolder(config, fileName), access, config, constants) && result;
            continue;
        }
        const std::string name = attribute(technique, "name");
        // The passes are counted first because a technique's pass count cannot change once it is
        // made.
        QxRefPtr<QxRenderingTechnique> read = new QxRenderingTechnique(count(technique, "pass"), name);
        QxXmlNode pass = technique.select("pass");
        for (int p = 0; p < read->getNbPasses() && pass.hasNext(); ++p) {
            pass.next();
            read->setPassStateSet(p, readPass(pass, access, config, constants).get());
        }
        // A later definition of a name takes the place of an earlier one, whether it comes from
        // this document or from an include. Document order therefore decides which one stays.
        mTechniques[name] = read;
    }
    return result;
}

// Builds the state set of one pass in a fixed order: default states, the file's states, program,
// constants, samplers. Trouble in here does not reach the result of readTechniques, which speaks
// for includes: a program that cannot be read leaves the pass without one, and a constant whose
// type is not recognised leaves its slot unset.
QxRefPtr<QxStateSet> QxRenderingTechniqueLibrary::readPass(const QxXmlNode& pass, QxResourceAccessHolder* access,
                                                           const QxConfig* config,
                                                           QxShaderConstantTable* constants)
{
    QxRefPtr<QxStateSet> stateSet = new QxStateSet();
    // Every pass holds all eleven kinds of its own, with the class defaults until its elements say otherwise.
    stateSet->editAlphaState();
    stateSet->editBlendState();
    stateSet->editCullState();
    stateSet->editClearState();
    stateSet->editColorMaskState();
    stateSet->editDepthState();
    stateSet->editFogState();
    stateSet->editLightingState();
    stateSet->editMaterialState();
    stateSet->editStencilState();
    stateSet->editWireState();
    // Sized by the same element names that the loops below select, so their indices stay in range.
    // Two samplers and three constants give units 0 to 1 and slots 0 to 2.
    QxRefPtr<QxShaderParameters> parameters =
        new QxShaderParameters(count(pass, "sampler"), count(pass, "constant"));
    stateSet->setShaderParameters(parameters.get());

    readStates(stateSet.get(), pass.select("state"));

    // Only the first program element counts, even when its files cannot be read.
    QxXmlNode program = pass.select("program[1]");
    if (program.hasNext()) {
        program.next();
        QxRefPtr<QxGraphicsProgram> read = new QxGraphicsProgram();
        // Both sources must be read before the program is attached, and the fragment file is not
        // tried when the vertex file fails.
        if (readSource(shaderPath(config, attribute(program, "vertex")), access, program, "vertexPreamble",
                       read->getVertexSource()) &&
            readSource(shaderPath(config, attribute(program, "fragment")), access, program, "fragmentPreamble",
                       read->getFragmentSource()))
            stateSet->setProgram(read.get());
    }

    QxXmlNode constant = pass.select("constant");
    // The index moves on in the loop header, so "continue" still advances it and a slot number
    // equals the element's position. If the second of three constants is skipped, the third still
    // goes to slot 2.
    for (int i = 0; constant.hasNext(); ++i) {
        constant.next();
        const std::string name = attribute(constant, "name");
        // The type is either the name of an engine constant or a value kind. The table is asked
        // first, so an engine constant wins over a kind of the same name, and its value attribute
        // is then not read.
        const std::string type = attribute(constant, "type", "eCT_Float1");
        // An engine constant is shared, not copied: the pass sees every refresh of it.
        if (constants && constants->hasConstant(type)) {
            if (QxShaderValue* shared = constants->getConstant(type))
                parameters->setValue(i, name, shared);
            continue;
        }
        const int kind = QxShaderValue::parseType(type);
        if (kind == QxShaderValue::eCT_None)
            continue;
        QxRefPtr<QxShaderValue> value = new QxShaderValue(kind);
        applyValueText(*value, attribute(constant, "value", "identity"));
        parameters->setValue(i, name, value.get());
    }

    QxXmlNode sampler = pass.select("sampler");
    // The position among the sampler elements is the texture unit: the first gets unit 0, the
    // second unit 1.
    for (int unit = 0; sampler.hasNext(); ++unit) {
        sampler.next();
        QxRefPtr<QxTextureSampler> read = new QxTextureSampler();
        read->setType(QxTextureSampler::parseType(attribute(sampler, "type", "eST_2D")));
        read->setFilter(QxTextureSampler::parseFilter(attribute(sampler, "filter")));
        read->setMode(QxTextureSampler::parseMode(attribute(sampler, "mode", "eSM_Modulate")));
        for (int axis = 0; axis < 3; ++axis) {
            // The three axes read coordinate0, coordinate1 and coordinate2. An axis whose text
            // parses to eSC_None keeps the clamp the sampler was made with.
            const int clamp =
                QxTextureSampler::parseClamp(attribute(sampler, "coordinate" + std::to_string(axis)));
            if (clamp != QxTextureSampler::eSC_None)
                read->setClamp(axis, clamp);
        }
        parameters->setSampler(unit, attribute(sampler, "name"), read.get());
    }
    return stateSet;
}

// Writes state elements into a set, chosen by their names; readPass and reloadTechniques share it.
// Names not listed here are ignored. A kind with no element is not touched, so it keeps the class
// defaults on a first load and its earlier values on a reload. An element that is present writes
// its properties in full, with defaults for absent attributes, and of two "blend" elements the
// later one decides.
void QxRenderingTechniqueLibrary::readStates(QxStateSet* stateSet, QxXmlNode states)
{
    while (states.hasNext()) {
        states.next();
        const QxXmlNode& state = states;
        const std::string name = attribute(state, "name");
        const bool enabled = flag(state, "enabled");
        if (name == "alpha") {
            QxAlphaState* alpha = stateSet->editAlphaState();
            alpha->setEnabled(enabled);
            alpha->setCompareFunc(QxAlphaState::parseCompareFunc(attribute(state, "function")));
            alpha->setReference(number(state, "reference", 0.0f));
        } else if (name == "blend") {
            QxBlendState* blend = stateSet->editBlendState();
            blend->setEnabled(enabled);
            blend->setSrcBlend(QxBlendState::parseSrcBlend(attribute(state, "src")));
            blend->setDstBlend(QxBlendState::parseDstBlend(attribute(state, "dst")));
        } else if (name == "colorMask") {
            QxColorMaskState* mask = stateSet->editColorMaskState();
            mask->setEnabled(enabled);
            mask->setRedMask(flag(state, "redMask"));
            mask->setGreenMask(flag(state, "greenMask"));
            mask->setBlueMask(flag(state, "blueMask"));
            mask->setAlphaMask(flag(state, "alphaMask"));
        } else if (name == "cull") {
            QxCullState* cull = stateSet->editCullState();
            cull->setEnabled(enabled);
            cull->setCounterClockwise(flag(state, "ccw"));
        } else if (name == "depth") {
            QxDepthState* depth = stateSet->editDepthState();
            depth->setEnabled(enabled);
            depth->setFunction(QxDepthState::parseCompareFunc(attribute(state, "function")));
            depth->setWritable(flag(state, "isWritable"));
        } else if (name == "fog") {
            QxFogState* fog = stateSet->editFogState();
            fog->setEnabled(enabled);
            fog->setMode(QxFogState::parseFogMode(attribute(state, "mode")));
            fog->setStart(number(state, "start", 1.0f));
            fog->setEnd(number(state, "end", 1.0f));
            fog->setDensity(number(state, "density", 1.0f));
            fog->setColor(color(state, "color", "1.0,1.0,1.0,1.0"));
        } else if (name == "material") {
            // A material has no switch of its own, so the "enabled" read above goes unused here.
            QxMaterialState* material = stateSet->editMaterialState();
            material->setAmbient(color(state, "ambient", "0.2,0.2,0.2,1.0"));
            material->setDiffuse(color(state, "diffuse", "0.8,0.8,0.8,1.0"));
            material->setSpecular(color(state, "specular", "0.0,0.0,0.0,1.0"));
            material->setEmission(color(state, "emission", "0.0,0.0,0.0,1.0"));
            material->setShininess(number(state, "shininess", 0.0f));
        } else if (name == "lighting") {
            // This element and the "light" elements write to different parts of the same lighting
            // state, so they may come in any order.
            QxLightingState* lighting = stateSet->editLightingState();
            lighting->setAmbientIntensity(color(state, "ambientIntensity", "0.2,0.2,0.2,1.0"));
            lighting->setEnabled(enabled);
        } else if (name == "light") {
            readLight(*stateSet, state);
        } else if (name == "stencil") {
            QxStencilState* stencil = stateSet->editStencilState();
            stencil->setEnabled(enabled);
            stencil->setFunction(QxStencilState::parseCompareFunc(attribute(state, "function")));
            // The reference and both masks are written in base 16 in the file: "10" means 16 and
            // "ff" means 255.
            stencil->setReference(static_cast<int>(hexadecimal(state, "reference")));
            stencil->setMask(hexadecimal(state, "mask"));
            stencil->setWriteMask(hexadecimal(state, "writeMask"));
            stencil->setOnFail(QxStencilState::parseStencilOp(attribute(state, "onFail")));
            stencil->setOnZFail(QxStencilState::parseStencilOp(attribute(state, "onZFail")));
            stencil->setOnZPass(QxStencilState::parseStencilOp(attribute(state, "onZPass")));
        } else if (name == "wire") {
            stateSet->editWireState()->setEnabled(enabled);
        }
    }
}

// Rereads states and programs into the pass sets the library already has, so that the techniques,
// and the instances built over them, stay the same objects. Constants and samplers are not read
// again and keep what readPass gave them, which is why the constant table goes unused.
bool QxRenderingTechniqueLibrary::reloadTechniques(QxResourceAccessHolder* access, const QxConfig* config,
                                                   QxShaderConstantTable*)
{
    QxDataBuffer buffer;
    if (!QxEngine::loadResource(mFilePath, &buffer, access, false))
        return false;
    QxXmlDocument document(buffer);
    if (!document.isValid())
        return false;
    bool result = true;
    QxXmlNode technique = document.select("technique");
    while (technique.hasNext()) {
        technique.next();
        QxRenderingTechnique* existing = find(attribute(technique, "name"));
        // Techniques the library does not know are passed over and not added, and includes are not
        // followed.
        if (!existing || !attribute(technique, "filename").empty())
            continue;
        QxXmlNode pass = technique.select("pass");
        // With two passes in the technique and three in the file, passes 0 and 1 are reread, then
        // p = 2 makes the result false and ends this technique; the next technique is still read.
        // When the file has fewer passes, the remaining sets stay as they were and the result is
        // not affected.
        for (int p = 0; pass.hasNext(); ++p) {
            pass.next();
            // New passes would need new instances: the reload reports the mismatch instead.
            if (p >= existing->getNbPasses()) {
                result = false;
                break;
            }
            QxStateSet* stateSet = existing->getPassStateSet(p);
            // A technique made by getOrCreateTechnique has a pass without a set until a caller
            // gives it one.
            if (!stateSet)
                continue;
            readStates(stateSet, pass.select("state"));
            QxXmlNode program = pass.select("program[1]");
            if (!program.hasNext())
                continue;
            program.next();
            // A source whose file is missing stays empty; the pass takes the new program all the same.
            QxRefPtr<QxGraphicsProgram> reread = new QxGraphicsProgram();
            readSource(shaderPath(config, attribute(program, "vertex")), access, program, "vertexPreamble",
                       reread->getVertexSource());
            readSource(shaderPath(config, attribute(program, "fragment")), access, program, "fragmentPreamble",
                       reread->getFragmentSource());
            stateSet->setProgram(reread.get());
        }
    }
    return result;
}

// The pointer is borrowed: the library keeps its reference, and a caller that must outlast a clear
// or a redefinition needs its own.
QxRenderingTechnique* QxRenderingTechniqueLibrary::find(const std::string& name) const
{
    auto found = mTechniques.find(name);
    return found != mTechniques.end() ? found->second.get() : nullptr;
}

QxRenderingTechnique* QxRenderingTechniqueLibrary::getOrCreateTechnique(const std::string& name)
{
    // Indexing the map adds an empty reference for an unknown name, and the assignment below fills
    // that same entry. The new technique has one pass and no state set in it yet.
    QxRefPtr<QxRenderingTechnique>& technique = mTechniques[name];
    if (!technique)
        technique = new QxRenderingTechnique(1, name);
    return technique.get();
}

QxRenderingTechniqueInstance* QxRenderingTechniqueLibrary::createInstance(const std::string& name) const
{
    QxRenderingTechnique* technique = find(name);
    // An unknown name falls back to the first technique in the map, so null comes back just when
    // the library is empty. A caller that has to know whether the name exists should ask find.
    if (!technique && !mTechniques.empty())
        technique = mTechniques.begin()->second.get();
    return technique ? technique->createInstance() : nullptr;
}

QxRenderingTechnique* QxRenderingTechniqueLibrary::getTechnique(int index) const
{
    if (index < 0 || index >= getNbTechniques())
        return nullptr;
    // The index follows the map's own order and not the order of the file, so adding a technique
    // can shift the ones after it. The walk starts at the beginning on each call.
    return std::next(mTechniques.begin(), index)->second.get();
}

// Hands the pass sets to the renderer's enable, technique by technique, and leaves out passes
// without a set. The renderer must not be null.
void QxRenderingTechniqueLibrary::realiseStateSets(QxRenderer* renderer) const
{
    for (const auto& [name, technique] : mTechniques)
        for (int p = 0; p < technique->getNbPasses(); ++p)
            if (const QxStateSet* stateSet = technique->getPassStateSet(p))
                renderer->enable(stateSet);
}
