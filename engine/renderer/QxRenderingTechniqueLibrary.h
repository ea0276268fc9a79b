#pragma once

#include "foundation/QxRefPtr.h"

#include <map>
#include <string>
#include <vector>

class QxConfig;
class QxRenderer;
class QxRenderingTechnique;
class QxRenderingTechniqueInstance;
class QxResourceAccessHolder;
class QxShaderConstantTable;
class QxStateSet;
class QxXmlNode;

// The engine's rendering techniques by name, read from technique XML: each `technique` element with its
// `pass` elements (states, program, constants, samplers) becomes a technique whose passes are state sets;
// a later definition of a name replaces the earlier one. Owned by the viewer; filled at set-up (possibly on a
// load thread) and then only read on the main thread; no lock.
//
// Relative file names (includes, shader files) are taken under the configuration's resource path 3; without
// a configuration they are used as they are. Shader code comes from "internal://" resources or files under
// that folder only: a shader name that would leave it (absolute, "..", another URL scheme) or a shader file
// over 256 KiB gives the pass no program. Includes are files under that folder only: an include name that
// would leave it is an include that failed, and nothing is read. The constant table may be null: constant
// types are then value kinds only. The reader writes no message: the booleans are its only report.
class QxRenderingTechniqueLibrary
{
public:
    QxRenderingTechniqueLibrary();
    QxRenderingTechniqueLibrary(const QxRenderingTechniqueLibrary&) = delete;
    QxRenderingTechniqueLibrary& operator=(const QxRenderingTechniqueLibrary&) = delete;
    ~QxRenderingTechniqueLibrary();

    // Reads a techniques document (a local file, an "internal://" resource, ...). False when it cannot be
    // read or is not XML (nothing changes then), or when an include failed (the other techniques are kept).
    // The path is remembered for reloadTechniques, also when it fails; an include remembers its own.
    bool loadFile(const std::string& path, QxResourceAccessHolder* access, const QxConfig* config,
                  QxShaderConstantTable* constants);
    // Removes every technique, then loadFile.
    bool clearAndLoadFile(const std::string& path, QxResourceAccessHolder* access, const QxConfig* config,
                          QxShaderConstantTable* constants);
    // Reads the `technique` children of the node. False only when an include failed: a file that cannot be
    // read or parsed, or that is already being read (an include cycle), includes nested deeper than
    // mscMaxIncludeDepth, or an include past the mscMaxDocuments documents that an outermost call (of
    // loadFile, clearAndLoadFile or readTechniques) may read with all its includes.
    bool readTechniques(const QxXmlNode& node, QxResourceAccessHolder* access, const QxConfig* config,
                        QxShaderConstantTable* constants);
    // Applies `state` elements (a node set, stepped here) to the set's own states, creating those it lacks. A
    // light whose index is outside 0 to 5 is skipped.
    void readStates(QxStateSet* stateSet, QxXmlNode states);
    // Re-reads the remembered file to update the techniques already in the library in place: their pass
    // states and programs (every instance sees the change at its next draw). Techniques not in the library
    // are skipped; constants, samplers and includes are not read. False when the file cannot be read or
    // parsed, or when a technique of the file has more passes than the library's technique (the passes it
    // has are still updated).
    bool reloadTechniques(QxResourceAccessHolder* access, const QxConfig* config,
                          QxShaderConstantTable* constants);

    // The technique of that exact name, or null.
    QxRenderingTechnique* find(const std::string& name) const;
    // The technique of that name; when missing, a new one with a single pass whose state set the caller gives
    // before any instance of it is made.
    QxRenderingTechnique* getOrCreateTechnique(const std::string& name);
    // A new instance (count 0, for a QxRefPtr to take) of the named technique, or of the first technique
    // (getTechnique(0)) when no technique bears the name; null only when the library is empty.
    QxRenderingTechniqueInstance* createInstance(const std::string& name) const;

    int getNbTechniques() const { return static_cast<int>(mTechniques.size()); }
    // In name order; null outside 0 to getNbTechniques() - 1.
    QxRenderingTechnique* getTechnique(int index) const;
    const std::string& getFilePath() const { return mFilePath; }

    // Enables every pass set of every technique on the renderer, which realises each on first use.
    void realiseStateSets(QxRenderer* renderer) const;

    static constexpr int mscMaxIncludeDepth = 16;
    // Without it, files that include the same files again and again (each of a chain including the next one
    // twice, say) are read a number of times that grows exponentially with the depth.
    static constexpr int mscMaxDocuments = 64;

private:
    QxRefPtr<QxStateSet> readPass(const QxXmlNode& pass, QxResourceAccessHolder* access, const QxConfig* config,
                                  QxShaderConstantTable* constants);

    std::string mFilePath;
    std::map<std::string, QxRefPtr<QxRenderingTechnique>> mTechniques;
    // The normalised paths of the documents being read, outermost first.
    std::vector<std::string> mReading;
    // The calls of loadFile and readTechniques in progress, and the documents asked for since the outermost
    // one began.
    int mCallDepth = 0;
    int mDocumentsRead = 0;
};
