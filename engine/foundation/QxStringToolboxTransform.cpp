/*
 * Turns a transform expression into evaluated terms and, on request, into one matrix. The text is
 * split at "*", parseTerm reads each piece into a kind and up to three numbers, and
 * toTransformTerms evaluates these into a rotation, scale or translation vector. toTransform
 * multiplies the terms from left to right. Pieces that cannot be read travel through the same path
 * as identities, so no error is reported.
 */
#include "foundation/QxIProjectionXform.h"
#include "foundation/QxMatrix.h"
#include "foundation/QxStringToolbox.h"
#include "maths/QxAngles.h"

#include <cmath>
#include <cstdlib>

namespace QxStringToolbox {

namespace {

enum TermKind
{
    eUnknown,
    eRotateX,
    eRotateY,
    eRotateZ,
    eScale,
    eTranslate,
    eTranslateLatLongHeight,
    eIdentity
};

// One parsed term: its kind (eUnknown when the word or the argument count does not fit) and its numbers.
struct Term
{
    TermKind mKind = eUnknown;
    double mArgs[3] = {0.0, 0.0, 0.0};
};

// Arguments are the text between the first "(" and the next ")", or up to the end when none closes
// it; what follows the ")" is ignored. Empty arguments are dropped by split before the count is
// compared.
Term parseTerm(const std::string& text)
{
    std::vector<std::string> args;
    std::string::size_type open = text.find('(');
    if (open != std::string::npos) {
        std::string::size_type close = text.find(')', open + 1);
        std::string inside =
            text.substr(open + 1, close == std::string::npos ? std::string::npos : close - open - 1);
        args = split(inside, ",");
    }

    struct Word
    {
        const char* prefix;
        TermKind kind;
        size_t nbArgs;
    };
    // Each prefix includes its "(", so "translate(" does not match "translateUTM(" and at most one
    // entry fits a text. The UTM form shares the kind of the plain one, so its numbers are never
    // converted.
    static const Word words[] = {{"rotateX(", eRotateX, 1},
                                 {"rotateY(", eRotateY, 1},
                                 {"rotateZ(", eRotateZ, 1},
                                 {"scale(", eScale, 3},
                                 {"translate(", eTranslate, 3},
                                 {"translateUTM(", eTranslate, 3},
                                 {"translateLatLongHeight(", eTranslateLatLongHeight, 3}};
    Term term;
    if (startsWith(text, "identity")) {
        term.mKind = eIdentity;
        return term;
    }
    for (const Word& word : words) {
        if (!startsWith(text, word.prefix))
            continue;
        if (args.size() == word.nbArgs) {
            term.mKind = word.kind;
            for (size_t i = 0; i < args.size(); ++i)
                term.mArgs[i] = std::atof(args[i].c_str());
        }
        // The word has matched, so no other entry can; with a wrong argument count the term stays
        // eUnknown.
        break;
    }
    return term;
}

// Sine and cosine of an angle in degrees, the angle converted in double and rounded to float first.
void sinCos(double degrees, float& s, float& c)
{
    float radians = static_cast<float>(qxToRadians(degrees));
    s = std::sin(radians);
    c = std::cos(radians);
}

// The rotation of a term, in the 3x3 storage of QxMatrix (same indices as the 4x4 form, stride 3).
QxMatrix3f rotation(const Term& term)
{
    float s, c;
    sinCos(term.mArgs[0], s, c);
    // Only four entries are written below. The other five keep their default-constructed values,
    // so the result relies on a new matrix being the identity.
    QxMatrix3f r;
    switch (term.mKind) {
    case eRotateX:
        r[4] = c;
        r[5] = -s;
        r[7] = s;
        r[8] = c;
        break;
    case eRotateY:
        r[0] = c;
        r[2] = s;
        r[6] = -s;
        r[8] = c;
        break;
    default:
        r[0] = c;
        r[1] = -s;
        r[3] = s;
        r[4] = c;
        break;
    }
    return r;
}

// Works in double until the return, since narrowing before the conversion would lose precision:
// near 5,000,000 a float moves in steps of 0.5.
QxVec3f translation(const Term& term, const QxIProjectionXform* converter)
{
    double x = term.mArgs[0], y = term.mArgs[1], z = term.mArgs[2];
    if (term.mKind == eTranslateLatLongHeight && converter) {
        // Separate outputs keep x, y and z as written in the term when the conversion fails.
        double px, py, pz;
        if (converter->toXYZ(&px, &py, &pz, true, true, x, y, z)) {
            x = px;
            y = py;
            z = pz;
        }
    }
    return QxVec3f(static_cast<float>(x), static_cast<float>(y), static_cast<float>(z));
}

} // namespace

std::vector<TransformTerm> toTransformTerms(const std::string& text, const QxIProjectionXform* converter)
{
    std::vector<TransformTerm> terms;
    if (text.empty())
        return terms;
    for (const std::string& piece : split(text, "*")) {
        const Term term = parseTerm(piece);
        TransformTerm evaluated;
        switch (term.mKind) {
        case eRotateX:
        case eRotateY:
        case eRotateZ:
            evaluated.mKind = TransformTerm::eRotation;
            evaluated.mRotation = rotation(term);
            break;
        case eScale:
            evaluated.mKind = TransformTerm::eScale;
            evaluated.mVector = QxVec3f(static_cast<float>(term.mArgs[0]), static_cast<float>(term.mArgs[1]),
                                        static_cast<float>(term.mArgs[2]));
            break;
        case eTranslate:
        case eTranslateLatLongHeight:
            evaluated.mKind = TransformTerm::eTranslation;
            evaluated.mVector = translation(term, converter);
            break;
        // These terms are still appended, as identities, so the list has one entry per non-empty
        // piece of the text.
        case eUnknown:
        case eIdentity:
            break;
        }
        terms.push_back(evaluated);
    }
    return terms;
}

QxMatrix<4, 4, float> toTransform(const std::string& text, const QxIProjectionXform* converter)
{
    QxMatrix4f result;
    for (const TransformTerm& term : toTransformTerms(text, converter)) {
        QxMatrix4f t;
        switch (term.mKind) {
        case TransformTerm::eRotation:
            // The strides differ between the two storages: entry 3 of the 3x3 form goes to entry 4
            // of the 4x4 form. The remaining entries stay as constructed.
            for (int col = 0; col < 3; ++col)
                for (int row = 0; row < 3; ++row)
                    t[4 * col + row] = term.mRotation[3 * col + row];
            break;
        case TransformTerm::eScale:
            t = QxMatrix4f::scale(term.mVector[0], term.mVector[1], term.mVector[2]);
            break;
        case TransformTerm::eTranslation:
            t = QxMatrix4f::translation(term.mVector[0], term.mVector[1], term.mVector[2]);
            break;
        case TransformTerm::eIdentity:
            break;
        }
        // Multiplying on the right keeps the written order: "translate(1,0,0)*scale(2,2,2)" takes
        // the point (1,0,0) to (2,0,0) and then to (3,0,0).
        result = result * t;
    }
    return result;
}

} // namespace QxStringToolbox
